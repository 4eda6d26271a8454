// Background music: the track cycle and its Save.ini writes, the persistent
// music_player, F5, and the options panel's music button.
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
    music_step();
    EXPECT_EQ(G().Music, c.after) << "from " << c.before;
    EXPECT_EQ(stored_track(), c.written ? c.after : -1) << "from " << c.before;
  }
  // The five tracks are distinct, so five steps come back to the start.
  G().Music = 24;
  for (int i = 0; i < 5; ++i) music_step();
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

TEST_F(ServicesMusic, F5StepsTheStoredTrackAndStopsNothing) {
  tw->w.create("music_player", 0, 0);
  tw->run(1);  // a default track is playing now
  const double before = G().Music;
  const std::string playing = tw->w.sounds_playing().at(0);

  tw->tap(K_F5);
  tw->run(2);
  EXPECT_EQ(stored_track(), *music_next(before));
  // The stepped track is not the one that plays: the player finds it silent
  // and starts a default track at once, while the old one goes on.
  EXPECT_TRUE(G().Music == 23 || G().Music == 24);
  EXPECT_TRUE(tw->w.sound_playing(static_cast<int>(G().Music)));
  EXPECT_TRUE(tw->w.sound_playing(playing));
  EXPECT_TRUE(sound_events("stop").empty());

  const double second = G().Music;
  tw->tap(K_F5);
  tw->run(2);
  EXPECT_EQ(stored_track(), *music_next(second));
}

TEST_F(ServicesMusic, ButtonSilencesAndOnlyAPlayerRestartsTheMusic) {
  tw->w.create("music_choose", 200, 200);
  G().Music = 23;
  tw->w.sound_play("track_a");
  tw->script("0 click 200 200");
  tw->run(1);
  EXPECT_FALSE(any_track_playing());
  EXPECT_EQ(stored_track(), snd_unity_number());
  tw->run(30);  // no music_player: the game stays silent
  EXPECT_FALSE(any_track_playing());

  tw->w.create("music_player", 0, 0);
  tw->run(1);
  ASSERT_TRUE(any_track_playing());
  const size_t stops = sound_events("stop_all").size();
  tw->script("0 click 200 200");
  tw->run(1);
  // Silenced in the input phase, refilled by the player in the frame phase.
  EXPECT_EQ(sound_events("stop_all").size(), stops + 1);
  EXPECT_TRUE(tw->w.sound_playing(static_cast<int>(G().Music)));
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
