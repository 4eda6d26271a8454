// Background music: the track cycle and its Save.ini writes, the persistent
// music_player, F5, and the options panel's music button.
#include <set>
#include "runtime/ini.h"
#include "services/music.h"
#include "services_support.h"

namespace zt::test {
namespace {

class ServicesMusic : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    tw->add_empty_scene("svc_a");
    tw->add_empty_scene("svc_b");
    tw->start("svc_a");
  }
  // The stored track, or -1 when Save.ini has none.
  double stored_track() {
    return IniFile::parse(tw->save.read("Save.ini")).read_number("Music", "track", -1);
  }
  bool any_track_playing() {
    for (int n : {23, 24, 25, snd_unity_number(), snd_timelapse_number(), snd_Wolm_number()})
      if (tw->w.sound_playing(n)) return true;
    return false;
  }
  std::vector<std::string> sound_events(const std::string& action) {
    std::vector<std::string> out;
    for (auto& e : tw->events("sound"))
      if (e["action"] == action) out.push_back(e["name"].get<std::string>());
    return out;
  }
};

TEST_F(ServicesMusic, CycleStepsThroughFiveTracksAndWritesEachStep) {
  const double unity = snd_unity_number(), timelapse = snd_timelapse_number(),
               wolm = snd_Wolm_number();
  struct Case { double before, after; bool written; };
  const Case cases[] = {
      {24, 23, true},  {23, unity, true}, {unity, timelapse, true}, {timelapse, wolm, true},
      {wolm, 24, true},
      {25, 25, false},  // track_c is never held in the cycle
      {0, 0, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(tw->save.file("Save.ini"));
    G().Music = c.before;
    music_step(tw->w);
    EXPECT_EQ(G().Music, c.after) << "from " << c.before;
    EXPECT_EQ(stored_track(), c.written ? c.after : -1) << "from " << c.before;
  }
  // The five tracks are distinct, so five steps come back to the start.
  G().Music = 24;
  for (int i = 0; i < 5; ++i) music_step(tw->w);
  EXPECT_EQ(G().Music, 24);
}

TEST_F(ServicesMusic, PlayerStartsADefaultTrackWheneverTheCurrentOneIsSilent) {
  tw->w.create("music_player", 0, 0);
  int picks[2] = {0, 0};
  const int rounds = 400;
  for (int i = 0; i < rounds; ++i) {
    G().Music = 25;  // silent: nothing plays
    tw->w.sound_stop_all();
    tw->run(1);
    ASSERT_TRUE(G().Music == 23 || G().Music == 24) << G().Music;
    EXPECT_TRUE(tw->w.sound_playing(static_cast<int>(G().Music)));
    ++picks[G().Music == 24 ? 1 : 0];
  }
  EXPECT_GT(picks[0], rounds * 0.4);
  EXPECT_GT(picks[1], rounds * 0.4);
  // While the track plays nothing new starts.
  const size_t plays = sound_events("play").size();
  tw->run(20);
  EXPECT_EQ(sound_events("play").size(), plays);
}

// The title scene, its Space start made: the stored track plays and the
// keeper takes over.
class ServicesMusicTitle : public ServicesMusic {
 protected:
  void title_start(bool with_space = true) {
    tw->w.goto_scene("room_title_screen");
    ASSERT_TRUE(tw->run_until([&] { return tw->count("press_title") == 1; }, 50));
    if (with_space) tw->tap(K_SPACE);
    else tw->script("0 click 320 240");
    tw->run(2);
  }
  // The most background tracks heard at once since the test began, from
  // the trace of plays and stops (no track is long enough to end by itself
  // within these tests unless a test waits for it).
  int most_tracks_heard_together() {
    std::multiset<std::string> on;
    size_t most = 0;
    for (auto& e : tw->events("sound")) {
      const std::string name = e["name"].get<std::string>();
      const SoundDef* d = sound_def(sound_index(name));
      if (e["action"] == "stop_all") {
        on.clear();
      } else if (e["action"] == "stop") {
        on.erase(name);
      } else if (d && d->music) {
        on.insert(name);
      }
      most = std::max(most, on.size());
    }
    return static_cast<int>(most);
  }
  int tracks_playing() {
    int n = 0;
    for (const std::string& name : tw->w.sounds_playing()) n += sound_def(sound_index(name))->music;
    return n;
  }
  // Frames until the track now held in `Music` has ended, with room to spare.
  int track_frames() {
    const SoundDef* d = sound_by_number(static_cast<int>(G().Music));
    return d ? static_cast<int>(d->seconds * tw->w.frame_rate * 1.1) + 10 : 0;
  }
};

// Back on the title by any route with the keeper alive, a new Space start
// makes no second keeper: one F5 steps the track once and one track plays.
TEST_F(ServicesMusicTitle, OneKeeperWhateverRouteLedBackToTheTitle) {
  title_start();
  ASSERT_EQ(tw->count("music_player"), 1);
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    tw->w.goto_scene("rm_level_creator_one");
    tw->run(3);
    tw->tap(K_X);  // the editor's way back to the title
    tw->run(2);
    ASSERT_EQ(tw->w.scene_name(), "room_title_screen");
    title_start();
    EXPECT_EQ(tw->count("music_player"), 1);
    const double before = G().Music;
    tw->tap(K_F5);
    tw->run(2);
    EXPECT_EQ(G().Music, *music_next(before)) << "one step for one F5";
    EXPECT_EQ(stored_track(), G().Music);
  }
  EXPECT_EQ(most_tracks_heard_together(), 1);
}

// F5 and the music button step through the whole cycle, each step written
// and heard at once in place of the track before; five steps come back to
// the start; when the chosen track ends the keeper plays a default one.
TEST_F(ServicesMusicTitle, EachStepPlaysTheChosenTrackInPlaceOfTheOld) {
  title_start();
  ASSERT_EQ(tw->count("music_choose"), 1);  // the options panel's, on the title
  const double start = G().Music;
  double music = start;
  for (int i = 0; i < 10; ++i) {
    const bool button = i % 2 == 1;
    SCOPED_TRACE(button ? "music button" : "F5");
    if (button) tw->script("0 click 2200 848");
    else tw->tap(K_F5);
    tw->run(2);
    music = *music_next(music);
    ASSERT_EQ(G().Music, music);
    EXPECT_EQ(stored_track(), music);
    EXPECT_TRUE(tw->w.sound_playing(static_cast<int>(music)));
    EXPECT_EQ(tracks_playing(), 1);
    if (i == 4) {
      EXPECT_EQ(G().Music, start) << "five steps come back";
    }
  }
  EXPECT_EQ(most_tracks_heard_together(), 1);
  EXPECT_EQ(tw->count("music_player"), 1);
  // Step on to a track the keeper never picks by itself, and let it end.
  while (feq(G().Music, 23) || feq(G().Music, 24)) {
    tw->tap(K_F5);
    tw->run(2);
  }
  const double chosen = G().Music;
  ASSERT_TRUE(tw->run_until([&] { return !feq(G().Music, chosen); }, track_frames()));
  EXPECT_TRUE(feq(G().Music, 23) || feq(G().Music, 24));
  EXPECT_TRUE(tw->w.sound_playing(static_cast<int>(G().Music)));
}

// The pointer start makes no keeper; the music button then still plays the
// chosen track, and the music goes on after it ends.
TEST_F(ServicesMusicTitle, TheMusicButtonAfterAPointerStartIsNeverSilent) {
  title_start(false);
  ASSERT_EQ(tw->count("music_player"), 0);
  ASSERT_EQ(tracks_playing(), 1);
  ASSERT_EQ(tw->count("music_choose"), 1);
  tw->script("0 click 2200 848");
  tw->run(2);
  EXPECT_EQ(G().Music, snd_unity_number());
  EXPECT_TRUE(tw->w.sound_playing(snd_unity_number()));
  EXPECT_EQ(tracks_playing(), 1);
  EXPECT_EQ(tw->count("music_player"), 1);
  ASSERT_TRUE(tw->run_until([&] { return !tw->w.sound_playing(snd_unity_number()); }, track_frames()));
  tw->run(1);
  EXPECT_EQ(tracks_playing(), 1) << "a default track follows";
}

// The title seen a second time, with the music of its first start still
// going: whichever way each start is made, one track plays, never two over
// each other; a Space start hands the music to the one keeper.
TEST_F(ServicesMusicTitle, ARevisitedTitleStartsNoSecondTrack) {
  const struct {
    bool first_space, second_space;
    int keepers;
  } cases[] = {{true, true, 1}, {true, false, 1}, {false, false, 0}, {false, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first_space ? "space" : "pointer") + " then " +
                 (c.second_space ? "space" : "pointer"));
    SetUp();
    title_start(c.first_space);
    ASSERT_EQ(tracks_playing(), 1);
    tw->w.goto_scene("room_level_choose");
    tw->run(3);
    title_start(c.second_space);
    tw->run(5);
    EXPECT_EQ(tracks_playing(), 1);
    EXPECT_EQ(most_tracks_heard_together(), 1);
    EXPECT_EQ(tw->count("music_player"), c.keepers);
  }
}

TEST_F(ServicesMusic, PlayerLivesAcrossScenesUntilPauseQuitOrCredits) {
  tw->w.create("music_player", 0, 0);
  tw->w.goto_scene("svc_b");
  tw->run(2);
  EXPECT_EQ(tw->w.scene_name(), "svc_b");
  EXPECT_EQ(tw->count("music_player"), 1);

  // The pause scene's quit.
  tw->w.goto_scene("rm_paused");
  tw->run(2);
  ASSERT_EQ(tw->count("music_player"), 1);
  if (!tw->first("paused")) tw->w.create("paused", 0, 0);
  tw->tap(K_X);
  tw->run(2);
  EXPECT_EQ(tw->w.scene_name(), "room_title_screen");
  EXPECT_EQ(tw->count("music_player"), 0);

  // The final credits leaving their scene.
  tw->w.goto_scene("svc_a");
  tw->run(1);
  tw->w.create("music_player", 0, 0);
  tw->w.create("credits_final", 0, 0);
  EXPECT_TRUE(tw->run_until([&] { return tw->w.scene_name() == "room_title_screen"; }, 2000));
  EXPECT_EQ(tw->count("music_player"), 0);
}

}  // namespace
}  // namespace zt::test
