// The level controller's keys and the pause scene: pause and resume through
// the snapshot, quit, the rating key, the background; and the replay of the
// development level driven through the game's own command line.
#include <gtest/gtest.h>
#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include "player_support.h"

namespace zt {
namespace {

using test::RunnerWorld;
using test::TempDir;
using test::TestWorld;

struct Level : TestWorld {
  Level() {
    add_fixture("player_respawn.tmj");
    start("player_respawn");
  }
  // Kind, position and look of every entity, for before/after comparisons.
  std::vector<std::string> positions() {
    std::vector<std::string> out;
    for (Entity* e : w.entities()) {
      std::ostringstream s;
      s.precision(17);
      s << e->id << ' ' << e->kind_name() << ' ' << e->x << ' ' << e->y << ' ' << e->vel_y << ' '
        << e->alpha << ' ' << e->scale_x << ' ' << e->active;
      out.push_back(s.str());
    }
    return out;
  }
};

TEST(PlayerPause, EscapeThenZResumesAtTheFrameOfTheSave) {
  Level t;
  G().player_name = "ada byte";
  // Mid-run, with the first spike half revealed.
  ASSERT_TRUE(t.run_until([&] { return t.count("player") == 1; }, 200));
  t.run(100);
  const auto before = t.positions();
  const double deaths = G().deaths;
  const int64_t scene_frame = t.w.scene_frame;
  const double view_x = t.w.view.x;
  const auto path = static_cast<player*>(t.first("player"))->time_path;
  ASSERT_FALSE(path.empty());
  t.tap(K_ESCAPE);
  t.run(1);
  ASSERT_EQ(t.w.scene_name(), "rm_paused");
  EXPECT_TRUE(t.w.save_file_exists(profile_file_stem("ada byte") + ".bin"));  // the profile name made safe
  EXPECT_EQ(t.count("player"), 0);
  t.run(30);
  t.tap(K_ESCAPE);  // Escape in the pause scene does nothing
  t.run(2);
  EXPECT_EQ(t.w.scene_name(), "rm_paused");
  t.tap(K_Z);
  t.run(1);
  ASSERT_EQ(t.w.scene_name(), "player_respawn");
  EXPECT_EQ(t.positions(), before);
  EXPECT_EQ(t.w.scene_frame, scene_frame);
  EXPECT_DOUBLE_EQ(t.w.view.x, view_x);
  EXPECT_DOUBLE_EQ(G().deaths, deaths);
  EXPECT_EQ(static_cast<player*>(t.first("player"))->time_path, path);  // the rewind still reaches back
  // And play goes on from there.
  const double x = t.first("player")->x;
  t.run(1);
  EXPECT_DOUBLE_EQ(t.first("player")->x, x + 4);
}

// A profile name that is a safe file name keeps "<name>.bin" as it is; a
// pause kept under the earlier, hashed name of the same profile still resumes.
TEST(PlayerPause, ASafeNameKeepsItsOwnFileAndAnEarlierHashedOneStillResumes) {
  Level t;
  G().player_name = "Ann Lee";
  ASSERT_TRUE(t.run_until([&] { return t.count("player") == 1; }, 200));
  t.run(50);
  const auto before = t.positions();
  t.tap(K_ESCAPE);
  t.run(1);
  ASSERT_EQ(t.w.scene_name(), "rm_paused");
  ASSERT_TRUE(t.w.save_file_exists("Ann Lee.bin"));
  // As an earlier version would have left it.
  const std::string earlier = earlier_profile_file_stem("Ann Lee") + ".bin";
  ASSERT_NE(earlier, "Ann Lee.bin");
  std::filesystem::rename(t.save.file("Ann Lee.bin"), t.save.file(earlier));
  t.tap(K_Z);
  t.run(1);
  ASSERT_EQ(t.w.scene_name(), "player_respawn");
  EXPECT_EQ(t.positions(), before);
}

// What the game asks the machine to play, and from where.
struct SoundLog : Platform {
  struct Play { std::string name; bool loop; double from; int64_t frame; };
  World* w = nullptr;
  std::vector<Play> plays;
  void sound_play(int s, bool loop) override { sound_play_from(s, loop, 0); }
  void sound_play_from(int s, bool loop, double from) override {
    plays.push_back({sound_def(s)->name, loop, from, w->frame_count});
  }
};

// A resumed level's sounds go on where they were when the pause snapshot was
// taken: the keeper's track, a loop within its first round and a loop many
// rounds on; and the keeper's next track starts only when the resumed one
// has played out.
TEST(PlayerPause, ResumedSoundsGoOnWhereTheyWere) {
  TestWorld t;
  SoundLog log;
  log.w = &t.w;
  Platform* const own = t.w.platform;
  t.w.platform = &log;
  G().player_name = "ada";
  t.w.goto_scene("level_one");
  t.run(2);
  t.w.create("music_player", 0, 0);  // as the title's Space start leaves it
  t.w.sound_play("track_c", true);     // as the title's pointer start leaves it
  t.run(1);
  t.w.sound_play("snd_talk", true);
  t.run(150);
  const double fps = t.w.frame_rate;
  const int64_t paused_at = t.w.frame_count;
  t.tap(K_ESCAPE);
  t.run(1);
  ASSERT_EQ(t.w.scene_name(), "rm_paused");
  t.run(80);
  const size_t before_resume = log.plays.size();
  t.tap(K_Z);
  t.run(1);
  ASSERT_EQ(t.w.scene_name(), "level_one");
  const std::string track = sound_by_number(static_cast<int>(G().Music))->name;
  std::map<std::string, double> started;  // when each was started before the pause
  for (size_t i = 0; i < before_resume; ++i) started[log.plays[i].name] = static_cast<double>(log.plays[i].frame);
  int resumed = 0;
  for (size_t i = before_resume; i < log.plays.size(); ++i) {
    const SoundLog::Play& p = log.plays[i];
    SCOPED_TRACE(p.name);
    ASSERT_TRUE(started.count(p.name));
    const double length = std::ceil(sound_def(sound_index(p.name))->seconds * fps - 1e-9);
    const double at = std::fmod(static_cast<double>(paused_at) - started[p.name], length);
    EXPECT_NEAR(p.from * fps, at, 1.0) << "within a frame of where it was";
    ++resumed;
  }
  EXPECT_EQ(resumed, 3);
  // snd_talk looped many rounds; track_c and the keeper's track are well in.
  for (const std::string& name : {track, std::string("track_c")}) {
    for (size_t i = before_resume; i < log.plays.size(); ++i) {
      if (log.plays[i].name != name) continue;
      EXPECT_GT(log.plays[i].from, 2.0) << name;
    }
  }

  // The keeper's next track waits until the resumed one has played out.
  const double length = std::ceil(sound_def(sound_index(track))->seconds * fps - 1e-9);
  const double left = length - std::fmod(static_cast<double>(paused_at) - started[track], length);
  const int64_t resume_frame = t.w.frame_count - 1;
  const size_t after_resume = log.plays.size();
  auto next_track = [&]() -> const SoundLog::Play* {
    for (size_t i = after_resume; i < log.plays.size(); ++i)
      if (sound_def(sound_index(log.plays[i].name))->music) return &log.plays[i];
    return nullptr;
  };
  ASSERT_TRUE(t.run_until([&] { return next_track() != nullptr; }, static_cast<int>(left) + 400));
  const SoundLog::Play& next = *next_track();
  EXPECT_NEAR(static_cast<double>(next.frame - resume_frame), left, 2.0) << next.name;
  t.w.platform = own;
}

TEST(PlayerPause, ResumeButtonLoadsTheSnapshotAndQuitGoesToTheTitle) {
  Level t;
  ASSERT_TRUE(t.run_until([&] { return t.count("player") == 1; }, 200));
  t.tap(K_ESCAPE);
  t.run(2);
  ASSERT_EQ(t.w.scene_name(), "rm_paused");
  Entity* resume = t.first("object164");
  ASSERT_NE(resume, nullptr);
  t.script("0 click " + std::to_string(resume->x) + " " + std::to_string(resume->y));
  t.run(1);
  EXPECT_EQ(t.w.scene_name(), "player_respawn");

  t.tap(K_ESCAPE);
  t.run(2);
  ASSERT_EQ(t.w.scene_name(), "rm_paused");
  t.w.create("music_player", 0, 0);
  t.tap(K_X);
  t.run(1);
  EXPECT_EQ(t.w.scene_name(), "room_title_screen");
  EXPECT_EQ(t.count("go"), 0);
}

// The pause snapshot is the profile name followed by ".bin": with no name yet
// (a level opened straight from the command line) that is ".bin" itself; a
// name from the name box keeps its "byte".
TEST(PlayerPause, SnapshotFileIsTheProfileNameAndBin) {
  const std::pair<const char*, const char*> cases[] = {{"", ".bin"}, {"Zqbyte", "Zqbyte.bin"}, {"Zq", "Zq.bin"}};
  for (const auto& [name, file] : cases) {
    Level t;
    G().player_name = name;
    ASSERT_TRUE(t.run_until([&] { return t.count("player") == 1; }, 200)) << name;
    t.tap(K_ESCAPE);
    t.run(1);
    ASSERT_EQ(t.w.scene_name(), "rm_paused") << name;
    std::vector<std::string> saved;
    for (const auto& e : t.events("snapshot")) saved.push_back(e["action"].get<std::string>() + " " + e["file"].get<std::string>());
    EXPECT_EQ(saved, std::vector<std::string>{std::string("save ") + file}) << name;
    EXPECT_TRUE(t.w.save_file_exists(file)) << name;
    t.tap(K_Z);
    t.run(1);
    EXPECT_EQ(t.w.scene_name(), "player_respawn") << name;
  }
}

TEST(PlayerPause, ResumeWithoutASnapshotStaysInThePauseScene) {
  TestWorld t;
  t.start("rm_paused");
  t.tap(K_Z);
  t.run(2);
  EXPECT_EQ(t.w.scene_name(), "rm_paused");
}

TEST(PlayerLevelKeys, RatingKeyOnlyUntilRated) {
  for (double voto : {0.0, 1.0}) {
    Level t;
    G().voto = voto;
    t.run(3);
    t.tap(K_V);
    t.run(1);
    EXPECT_EQ(t.w.scene_name(), voto == 0 ? "rate" : "player_respawn") << voto;
  }
}

TEST(PlayerLevelKeys, BackgroundFollowsTheChosenColourFromTheFirstFrame) {
  Level t;
  G().BG = 128;
  t.run(1);
  EXPECT_EQ(t.w.background, 128);
}

// The colour of each frame the machine is given to show, and the scene it
// belongs to.
struct FrameLog : Platform {
  std::vector<std::pair<std::string, Colour>> frames;
  void render(const FrameInfo& f) override { frames.emplace_back(f.world->scene_name(), f.background); }
};

// The first frame shown of a level already has the chosen background,
// whichever way the level was entered: R, N, the level select, the start-up
// scene going straight there.
TEST(PlayerLevelKeys, TheFirstFrameShownOfALevelHasTheChosenBackground) {
  struct Route { const char* what; const char* from; const char* to; std::string input; };
  const Route routes[] = {
      {"R restarts", "level_one", "level_one", "0 tap r"},
      {"N goes on", "level_one", "level_two", "0 tap n"},
      {"a level button", "room_level_choose", "level_one", ""},
      {"the story's end", "room_story_one", "level_one",
       "48 tap enter\n98 tap enter\n108 tap enter\n118 tap enter\n128 tap enter\n138 tap enter\n148 tap enter\n"
       "158 tap enter\n168 tap enter\n178 tap enter"},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE(r.what);
    TestWorld t;
    FrameLog log;
    Platform* const own = t.w.platform;
    t.w.platform = &log;
    G().BG = 128;
    t.w.goto_scene(r.from);
    t.run(2);
    if (std::string(r.from).rfind("level_", 0) == 0) {
      ASSERT_TRUE(t.run_until([&] { return t.count("player") == 1; }, 300));
    }
    if (std::string(r.from) == "room_level_choose") {
      Entity* b = t.first("level_one_button");
      ASSERT_NE(b, nullptr);
      const Entity::Box box = b->box();
      t.script("0 click " + std::to_string((box.l + box.r) / 2) + " " + std::to_string((box.t + box.b) / 2));
    } else if (!r.input.empty()) {
      t.script(r.input);
    }
    log.frames.clear();
    t.run(2);
    ASSERT_TRUE(t.run_until([&] { return t.w.scene_name() == r.to && t.w.scene_frame > 3; }, 600));
    auto first = std::find_if(log.frames.begin(), log.frames.end(), [&](const auto& f) { return f.first == r.to; });
    if (std::string(r.from) == r.to) first = log.frames.begin();  // a restart: every frame shown counts
    ASSERT_NE(first, log.frames.end());
    for (auto f = first; f != log.frames.end(); ++f) EXPECT_EQ(f->second, 128) << f->first;
    t.w.platform = own;
  }
}

// ---- The replay of the development level, through the command line ----------------

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(PlayerReplay, DevelopmentLevelFromMarkerToGoal) {
  TempDir dir;
  const std::string cmd = std::string(ZANTREL_BIN) + " --headless --seed 7 --scene-file " +
                          test::test_dir() + "/fixtures/player_dev_level.tmj --frames 1200 --save-dir " +
                          dir.str() + " --input " + test::test_dir() + "/replays/player_dev_level.txt --dump " +
                          dir.file("dump.json") +
                          " --trace " + dir.file("trace.jsonl") + " > " + dir.file("out.txt") + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(dir.file("out.txt"));

  std::vector<nlohmann::json> trace;
  std::istringstream lines(slurp(dir.file("trace.jsonl")));
  for (std::string l; std::getline(lines, l);)
    if (!l.empty()) trace.push_back(nlohmann::json::parse(l));
  auto first_frame = [&](auto pred) -> int64_t {
    for (const auto& e : trace)
      if (pred(e)) return e["frame"].get<int64_t>();
    return -1;
  };
  auto created = [](const char* kind) { return [kind](const nlohmann::json& e) { return e["event"] == "create" && e["kind"] == kind; }; };
  auto destroyed = [](const char* kind) { return [kind](const nlohmann::json& e) { return e["event"] == "destroy" && e["kind"] == kind; }; };
  auto sound = [](const char* name) { return [name](const nlohmann::json& e) { return e["event"] == "sound" && e["name"] == name && e["action"] != "stop"; }; };
  auto scene = [](const char* to, const char* how) {
    return [to, how](const nlohmann::json& e) { return e["event"] == "scene" && e["to"] == to && e["how"] == how; };
  };

  const int64_t landed = first_frame(destroyed("player_start"));
  const int64_t checkpoint = first_frame(destroyed("checkpoint"));
  const int64_t died = first_frame(created("player_die"));
  const int64_t respawned = [&] {
    int n = 0;
    for (const auto& e : trace)
      if (e["event"] == "create" && e["kind"] == "player" && ++n == 2) return e["frame"].get<int64_t>();
    return int64_t{-1};
  }();
  const int64_t rewound = first_frame(sound("snd_time_travel"));
  const int64_t paused = first_frame(scene("rm_paused", "goto"));
  const int64_t resumed = first_frame([](const nlohmann::json& e) { return e["event"] == "scene" && e["how"] == "load"; });
  const int64_t won = first_frame(created("player_win"));

  // Jumps show as survival: the level's first spike and its gap lie before the
  // checkpoint and the goal, and only one death is counted.
  EXPECT_GT(landed, 0);
  EXPECT_GT(checkpoint, landed);
  EXPECT_GT(died, checkpoint);
  EXPECT_GT(respawned, died);
  EXPECT_GT(rewound, respawned);
  EXPECT_GT(paused, rewound);
  EXPECT_GT(resumed, paused);
  EXPECT_GT(won, resumed);

  // The dump after the last frame: one death counted, no byte left running.
  const auto dump = nlohmann::json::parse(slurp(dir.file("dump.json")));
  EXPECT_EQ(dump["state"]["deaths"], 1);
  int bodies = 0, runners = 0;
  for (const auto& e : dump["entities"]) {
    bodies += e["kind"] == "dead_bodies";
    runners += e["kind"] == "player";
  }
  EXPECT_GE(bodies, 1);
  EXPECT_EQ(runners, 0);
}

}  // namespace
}  // namespace zt

namespace zt {
namespace {

// The sprite draws of a frame, by sprite name.
std::vector<const DrawCmd*> sprite_draws(test::TestWorld& t, const std::string& prefix) {
  t.w.draw_frame();
  std::vector<const DrawCmd*> out;
  for (const DrawCmd& d : t.w.scene_draw_list().cmds)
    if (d.type == DrawCmd::Sprite)
      if (const SpriteDef* s = sprite_def(d.sprite); s && s->name.rfind(prefix, 0) == 0) out.push_back(&d);
  return out;
}

// Each level wears its own tiles; the backdrop covers the whole view, past
// the level's ends as well; a stretched wall is drawn as whole tiles.
TEST(LevelLook, OwnTilesBackdropEverywhereAndWholeTiles) {
  std::set<std::string> tiles;
  for (const char* level : {"level_one", "level_two", "level_three", "level_four", "level_five", "level_six",
                            "level_seven", "level_eight"}) {
    SCOPED_TRACE(level);
    test::TestWorld t;
    t.start(level);
    t.run(3);
    const auto walls = sprite_draws(t, "spr_wall_");
    ASSERT_FALSE(walls.empty());
    tiles.insert(sprite_def(walls.front()->sprite)->name);
    // The view far left of the level's start and far right of its end.
    for (double x : {-900.0, t.w.scene_width() + 500}) {
      t.w.view.x = x;
      double covered_l = 1e18, covered_r = -1e18, covered_t = 1e18, covered_b = -1e18;
      for (const DrawCmd* d : sprite_draws(t, "spr_bd_far_")) {
        const SpriteDef* s = sprite_def(d->sprite);
        covered_l = std::min(covered_l, d->x), covered_t = std::min(covered_t, d->y);
        covered_r = std::max(covered_r, d->x + s->width * d->scale_x);
        covered_b = std::max(covered_b, d->y + s->height * d->scale_y);
      }
      EXPECT_LE(covered_l, t.w.view.x);
      EXPECT_GE(covered_r, t.w.view.x + t.w.view.width);
      EXPECT_LE(covered_t, t.w.view.y);
      EXPECT_GE(covered_b, t.w.view.y + t.w.view.height);
      EXPECT_FALSE(sprite_draws(t, "spr_bd_mid_").empty());
    }
  }
  EXPECT_EQ(tiles.size(), 8u) << "every level its own tile";

  test::TestWorld t;
  t.add_empty_scene("fx_tall");
  t.start("fx_tall");
  Entity* pillar = t.w.create("wall", 64, 32);
  pillar->scale_y = 12;
  const auto draws = sprite_draws(t, "spr_wall");
  ASSERT_EQ(draws.size(), 12u);
  for (size_t i = 0; i < draws.size(); ++i) {
    EXPECT_DOUBLE_EQ(draws[i]->scale_y, 1);
    EXPECT_DOUBLE_EQ(draws[i]->y, 32 + 32.0 * static_cast<double>(i));
  }
}

}  // namespace
}  // namespace zt
