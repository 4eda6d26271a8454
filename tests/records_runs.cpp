// Runs kept to be seen again: every attempt recorded through the game's own
// command line, replayed in a world of its own, best times kept on disk.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include "progression/runs.h"
#include "runtime/files.h"
#include "runtime/ini.h"
#include "runtime/random.h"
#include "state/game.h"
#include "state/controls.h"
#include "test_support.h"
#include "../tools/level_check.h"

namespace zt {
namespace {

std::string game(const test::TempDir& save, const std::string& args) {
  return std::string(ZANTREL_BIN) + " --headless --save-dir " + save.str() + " " + args + " > " +
         save.file("out.txt") + " 2>&1";
}

std::string level_one_replay() { return test::test_dir() + "/replays/levels_level_one.txt"; }

// level_one's replay with a pause: Escape at frame 500, Z sixty frames later,
// the rest of the input moved on by the pause.
std::string paused_script() {
  std::string err;
  auto s = parse_input_script(read_file(level_one_replay()).value_or(""), err);
  auto pause = parse_input_script("500 press escape\n501 release escape\n560 press z\n561 release z\n", err);
  std::vector<ScriptEvent> all = pause->events;
  for (ScriptEvent e : s->events) {
    if (e.frame >= 501) e.frame += 60;
    all.push_back(e);
  }
  std::stable_sort(all.begin(), all.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  std::string out;
  for (const ScriptEvent& e : all) out += format_script_event(e) + "\n";
  return out;
}

nlohmann::json read_json(const std::string& path) { return nlohmann::json::parse(read_file(path).value_or("{}")); }

// A level entered the way a player enters it (start-up, title, story) is
// recorded from its first frame; the record, replayed in a fresh world of its
// own, reaches the goal in the same frame with the same deaths.
TEST(RunRecords, ARunEnteredThroughTheStoryReplaysToItsGoalInAWorldOfItsOwn) {
  test::TempDir save;
  ASSERT_EQ(std::system(game(save, "--seed 7 --frames 4200 --input " + test::test_dir() +
                                       "/replays/levels_journey.txt").c_str()), 0)
      << save.read("out.txt");
  std::string err;
  auto best = load_run_file(level_records_dir(save.str(), "level_one") + "/best.run", &err);
  ASSERT_TRUE(best) << err;
  ASSERT_TRUE(best->won());
  EXPECT_EQ(best->deaths, 0);
  EXPECT_EQ(best->goal, 1125) << "level_check's count for this input";
  EXPECT_LT(best->time_frames(), best->goal) << "the time leaves the help dialogue out";

  RunReplay replay(*best);
  ASSERT_TRUE(replay.ok()) << replay.error();
  ASSERT_TRUE(replay.run_to_goal());
  EXPECT_EQ(replay.reached_at(), best->frames);

  const auto times = load_best_times(save.str());
  ASSERT_TRUE(times.count("level_one"));
  EXPECT_EQ(times.at("level_one").frames, best->time_frames());
  EXPECT_EQ(times.at("level_one").deaths, 0);
}

// A copy of a level under its listed name (played with --scene-file) keeps
// records of its own, under its layout's hash: the real level's best time
// and best run stay as they were, and the copy's run, recorded on another
// layout, is refused when replayed on the real one.
TEST(RunRecords, ACopiedLevelKeepsItsOwnRecordsAndItsRunsPlayOnlyOnIt) {
  test::TempDir save;
  // level_one, with one more wall far out of the way: another layout, the same play.
  auto map = nlohmann::json::parse(read_file(test::test_dir() + "/../assets/scenes/level_one.tmj").value_or("{}"));
  for (auto& layer : map["layers"])
    if (layer["type"] == "objectgroup") {
      layer["objects"].push_back(nlohmann::json{{"id", 99999}, {"type", "wall"}, {"x", -2000}, {"y", -2000},
                                                {"width", 32}, {"height", 32}});
      break;
    }
  save.write("copy.tmj", map.dump());
  ASSERT_EQ(std::system(game(save, "--seed 7 --frames 1300 --scene-file " + save.file("copy.tmj") + " --input " +
                                       level_one_replay()).c_str()), 0)
      << save.read("out.txt");
  EXPECT_FALSE(file_exists(level_records_dir(save.str(), "level_one") + "/best.run"));
  EXPECT_FALSE(load_best_times(save.str()).count("level_one"));
  std::string copy_key;
  for (const auto& [key, t] : load_best_times(save.str()))
    if (key.rfind("level_one-", 0) == 0) copy_key = key;
  ASSERT_FALSE(copy_key.empty()) << "the copy's time is kept under its own key";
  const std::string run = level_records_dir(save.str(), copy_key) + "/best.run";
  ASSERT_TRUE(file_exists(run));

  // On the real level: refused with the reason. On the copy: played.
  EXPECT_EQ(WEXITSTATUS(std::system(game(save, "--replay " + run).c_str())), 2);
  EXPECT_NE(save.read("out.txt").find("recorded on another layout of level_one"), std::string::npos)
      << save.read("out.txt");
  auto rec = load_run_file(run);
  ASSERT_TRUE(rec);
  RunReplay on_real(*rec);
  EXPECT_FALSE(on_real.ok());
  EXPECT_EQ(std::system(game(save, "--replay " + run + " --scene-file " + save.file("copy.tmj")).c_str()), 0)
      << save.read("out.txt");
}

// A replay's world (a ghost, a proof, the viewer) is made from the scene
// layouts the game already loaded and keeps its save area in memory: with
// the data folder gone after the game's start, a run with a pause in it (a
// snapshot saved and loaded) still replays to its goal, and no scratch folder
// is left in the temporary folder.
TEST(RunRecords, AReplaysWorldReusesTheLoadedLayoutsAndTouchesNoFile) {
  namespace fs = std::filesystem;
  auto scratch_folders = [] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
      n += e.path().filename().string().rfind("zantrel-replay-", 0) == 0;
    return n;
  };
  const int scratch_before = scratch_folders();
  test::TempDir data;
  fs::copy(test::test_dir() + "/../assets/scenes", data.file("scenes"));
  RunRecord r;
  {
    test::TestWorld t;  // the game as it starts: every layout read once
    GameSetup s;
    s.save_dir = t.save.str();
    s.asset_dir = data.str();
    std::string err;
    World w;
    ASSERT_TRUE(setup_game(w, s, err)) << err;
    r.scene = "level_one";
    r.hash = level_hash(*w.scene_def("level_one"));
  }
  fs::remove_all(data.file("scenes"));
  const Random seeded(7);
  r.rng = {seeded.state[0], seeded.state[1]};
  GameState fresh;
  r.state = game_state_numbers(fresh);
  std::string err;
  auto script = parse_input_script(paused_script(), err);
  ASSERT_TRUE(script) << err;
  r.events = script->events;
  r.frames = 2000;
  RunReplay replay(r);
  ASSERT_TRUE(replay.ok()) << replay.error();
  EXPECT_TRUE(replay.world().saves_in_memory());
  ASSERT_TRUE(replay.run_to_goal());
  EXPECT_EQ(scratch_folders(), scratch_before);
}

// A run with a pause in it is one record; --replay plays it to the very same
// world as the live run (only the run's own frame number differs, by the
// frames spent in the pause scene).
TEST(RunRecords, ARunWithAPauseReplaysToTheSameDump) {
  test::TempDir save;
  save.write("paused.txt", paused_script());
  ASSERT_EQ(std::system(game(save, "--seed 7 --scene level_one --frames 1260 --input " + save.file("paused.txt") +
                                       " --dump " + save.file("live.json")).c_str()), 0)
      << save.read("out.txt");
  const std::string record = level_records_dir(save.str(), "level_one") + "/last-1.run";
  ASSERT_TRUE(file_exists(record));
  test::TempDir other;
  ASSERT_EQ(std::system(game(other, "--replay " + record + " --frames 1201 --dump " + other.file("replay.json")).c_str()),
            0)
      << other.read("out.txt");
  nlohmann::json live = read_json(save.file("live.json")), replay = read_json(other.file("replay.json"));
  EXPECT_EQ(live["frame"], 1260);
  EXPECT_EQ(replay["frame"], 1201);
  live.erase("frame");
  replay.erase("frame");
  EXPECT_EQ(live, replay);
  EXPECT_GT(live["entities"].size(), 100u);
}

// The best time and fewest deaths stay across runs of the game; a slower run
// keeps them, and a damaged times file is set aside, not read or overwritten.
TEST(RunRecords, BestTimesAreKeptAcrossRestartsAndADamagedFileIsSetAside) {
  test::TempDir save;
  const std::string win = game(save, "--seed 7 --scene level_one --frames 1300 --input " + level_one_replay());
  ASSERT_EQ(std::system(win.c_str()), 0) << save.read("out.txt");
  // The frame in which the replay reaches the goal, as level_check counts it.
  std::string err;
  const auto script = levels::load_script(level_one_replay(), err);
  ASSERT_TRUE(script) << err;
  const levels::ReplayResult won = levels::run_replay("level_one", *script, 1300);
  ASSERT_TRUE(won.reached);
  const int64_t goal = won.frames;
  const int64_t time = load_best_times(save.str())["level_one"].frames;
  EXPECT_LT(time, goal) << "the time leaves the help dialogue out";
  EXPECT_TRUE(update_best_time(save.str(), "level_one", time, 50, 2) == false) << "neither faster nor fewer deaths";
  EXPECT_TRUE(update_best_time(save.str(), "level_two", 900, 60, 3));
  ASSERT_EQ(std::system(win.c_str()), 0);
  auto times = load_best_times(save.str());
  EXPECT_EQ(times["level_one"].frames, time);
  EXPECT_EQ(times["level_one"].deaths, 0);
  EXPECT_EQ(times["level_two"].frames, 900);
  EXPECT_DOUBLE_EQ(times["level_two"].frame_rate, 60);

  // A best run that does not read as a record is set aside, and the next win
  // is kept in its place.
  const std::string best = level_records_dir(save.str(), "level_one") + "/best.run";
  write_file_atomic(best, "# zantrel run 1\n# scene level_one\nnonsense\n");
  ASSERT_EQ(std::system(win.c_str()), 0);
  EXPECT_EQ(read_file(best + ".damaged").value_or(""), "# zantrel run 1\n# scene level_one\nnonsense\n");
  EXPECT_TRUE(load_run_file(best));

  const std::string path = records_dir(save.str()) + "/times.ini";
  write_file_atomic(path, "[level_one]\nframes=12\nthis is no ini line\n");
  EXPECT_TRUE(load_best_times(save.str()).empty());
  EXPECT_EQ(read_file(path + ".damaged").value_or(""), "[level_one]\nframes=12\nthis is no ini line\n");
  EXPECT_FALSE(file_exists(path));
}

// A records folder (or a level's folder in it) swapped for a link to a folder
// elsewhere, or a plain file in its place: a won level writes nothing through
// it, says so in one line, and the game plays on to the end of its run.
TEST(RunRecords, AWinWritesNothingThroughALinkedRecordsFolder) {
  struct Case {
    const char* link;  // made a link to the outside folder ("" : records is a plain file)
  } cases[] = {{"records"}, {"records/level_one"}, {""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.link ? c.link : "records a plain file");
    test::TempDir save, outside;
    if (*c.link) {
      std::filesystem::create_directories(save.path / c.link);
      std::filesystem::remove(save.path / c.link);
      std::filesystem::create_symlink(outside.path, save.path / c.link);
    } else {
      save.write("records", "a file of the player's");
    }
    const std::string win = game(save, "--seed 7 --scene level_one --frames 1300 --dump " + save.file("d.json") +
                                           " --input " + level_one_replay());
    ASSERT_EQ(std::system(win.c_str()), 0) << save.read("out.txt");
    EXPECT_TRUE(std::filesystem::is_empty(outside.path)) << "written through the link";
    const std::string out = save.read("out.txt");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find(*c.link ? "it is a link, which the game does not follow" : "records: it is not a folder"),
              std::string::npos)
        << out;
    EXPECT_EQ(read_json(save.file("d.json")).value("frame", 0), 1300) << "the game played on";
    if (!*c.link) {
      EXPECT_EQ(save.read("records"), "a file of the player's");
    }
  }
}

// Racing the ghost of the best run shows it (the picture differs) and leaves
// the play itself exactly as it is without it.
TEST(RunRecords, TheGhostIsDrawnAndChangesNothingInPlay) {
  test::TempDir save;
  ASSERT_EQ(std::system(game(save, "--seed 7 --scene level_one --frames 1200 --input " + level_one_replay()).c_str()), 0);
  ASSERT_TRUE(file_exists(level_records_dir(save.str(), "level_one") + "/best.run"));
  // The byte a little behind its best run: jumps 25 frames late.
  std::string err, late;
  const auto script = parse_input_script(read_file(level_one_replay()).value_or(""), err);
  ASSERT_TRUE(script) << err;
  for (ScriptEvent e : script->events) {
    if (e.frame >= 200) e.frame += 25;
    late += format_script_event(e) + "\n";
  }
  save.write("late.txt", late);
  auto run = [&](bool ghost, const std::string& tag) {
    ASSERT_TRUE(set_ghost_enabled(save.str(), ghost));
    ASSERT_EQ(std::system(game(save, "--seed 7 --scene level_one --frames 250 --input " + save.file("late.txt") +
                                         " --dump " + save.file(tag + ".json") + " --screenshot " +
                                         save.file(tag + ".png")).c_str()), 0)
        << save.read("out.txt");
  };
  run(false, "alone");
  run(true, "ghost");
  EXPECT_EQ(read_json(save.file("alone.json")), read_json(save.file("ghost.json")));
  EXPECT_NE(save.read("alone.png"), save.read("ghost.png")) << "the ghost is drawn";
}

// A run played with the jump rebound replays with that binding, in its own
// world: the controls of the game that replays it stay as they are.
TEST(RunRecords, ARunReplaysWithTheControlsItWasPlayedWith) {
  test::TempDir save;
  save.write("controls.ini", "[keys]\njump=k\n");
  std::string err, script;
  const auto replay = parse_input_script(read_file(level_one_replay()).value_or(""), err);
  ASSERT_TRUE(replay) << err;
  for (ScriptEvent e : replay->events) {
    if (e.key == K_UP) e.key = K_K;
    script += format_script_event(e) + "\n";
  }
  save.write("k.txt", script);
  ASSERT_EQ(std::system(game(save, "--seed 7 --scene level_one --frames 1200 --input " + save.file("k.txt")).c_str()), 0)
      << save.read("out.txt");
  auto best = load_run_file(level_records_dir(save.str(), "level_one") + "/best.run", &err);
  ASSERT_TRUE(best) << err << " (the run with K for jump reached the goal)";
  const Controls before = C();
  RunReplay again(*best);
  ASSERT_TRUE(again.run_to_goal());
  EXPECT_EQ(again.reached_at(), best->goal);
  for (int i = 0; i < kActions; ++i) EXPECT_EQ(C().bind[static_cast<size_t>(i)].key, before.bind[static_cast<size_t>(i)].key);
  best->controls.clear();  // with the default jump key, K does nothing
  RunReplay plain(*best);
  EXPECT_FALSE(plain.run_to_goal());
}

// Records that are not what the game writes are refused with a reason.
TEST(RunRecords, MalformedRecordsAreRefused) {
  RunRecord r;
  r.scene = "level_one";
  r.hash = "0123456789abcdef";
  r.rng = {1, 2};
  r.frames = 10;
  r.goal = 10;
  r.play = 7;
  ScriptEvent e;
  e.frame = 3;
  e.key = K_UP;
  r.events.push_back(e);
  const std::string good = format_run(r);
  std::string err;
  auto back = parse_run(good, err);
  ASSERT_TRUE(back) << err;
  EXPECT_EQ(format_run(*back), good);

  auto swap = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const std::pair<std::string, std::string> bad[] = {
      {swap("# zantrel run 1", "# zantrel run 2"), "newer version"},
      {swap("# seed 0000000000000001 0000000000000002", "# seed 0 0"), "bad seed"},
      {swap("# hash 0123456789abcdef", "# hash xyz"), "bad hash"},
      {swap("# frames 10", "# frames -4"), "bad frame count"},
      {swap("# goal 10", "# goal 11"), "goal after the end"},
      {swap("# play 7", "# play 11"), "play time longer than the run"},
      {swap("# goal 10\n", ""), "play time without a goal"},
      {swap("3 press up", "3 press nothing"), "nothing"},
      {swap("3 press up", "99 press up"), "after the end"},
      {"3 press up\n", "not a run record"},
  };
  for (const auto& [text, why] : bad) {
    err.clear();
    EXPECT_FALSE(parse_run(text, err)) << why;
    EXPECT_NE(err.find(why), std::string::npos) << err;
  }
  // A record from before the play time was kept reads as it did: its time is its goal.
  auto old = parse_run(swap("# play 7\n", ""), err);
  ASSERT_TRUE(old) << err;
  EXPECT_EQ(old->time_frames(), 10);
  EXPECT_EQ(back->time_frames(), 7);
}

// A level's time counts frames of play: the help dialogue of level one read
// for ten seconds longer gives the same time (on the win screen, in the times
// file and in the best run), while the run itself is that much longer.
TEST(RunRecords, ATimeCountsPlayNotTheFramesADialogueRuns) {
  std::string err;
  const auto replay = parse_input_script(read_file(level_one_replay()).value_or(""), err);
  ASSERT_TRUE(replay) << err;
  constexpr int64_t kReading = 500;  // more frames on the help's first page
  struct Run {
    int64_t time = -1, goal = -1;
    std::string line;
  } runs[2];
  for (int slow = 0; slow < 2; ++slow) {
    test::TestWorld t;
    install_run_records(t.w);
    t.w.rng.reseed(7);
    t.boot();
    t.w.goto_scene("level_one");
    t.run(1);
    std::string script;
    for (ScriptEvent e : replay->events) {
      if (slow && e.frame > 81) e.frame += kReading;  // the help's second Enter and all after it
      script += format_script_event(e) + "\n";
    }
    t.script(script);
    ASSERT_TRUE(t.run_until([&] { return t.w.exists("win_title"); }, 2000)) << "slow " << slow;
    t.run(60);  // the time line fades in with the deaths panel
    t.w.draw_frame();
    for (const DrawCmd& d : t.w.overlay_draw_list().cmds)
      if (d.type == DrawCmd::Text && d.text.rfind("Time ", 0) == 0) runs[slow].line = d.text;
    for (const DrawCmd& d : t.w.scene_draw_list().cmds)
      if (d.type == DrawCmd::Text && d.text.rfind("Time ", 0) == 0) runs[slow].line = d.text;
    runs[slow].time = load_best_times(t.save.str()).at("level_one").frames;
    auto best = load_run_file(level_records_dir(t.save.str(), "level_one") + "/best.run");
    ASSERT_TRUE(best);
    EXPECT_EQ(best->time_frames(), runs[slow].time);
    runs[slow].goal = best->goal;
  }
  EXPECT_EQ(runs[1].goal, runs[0].goal + kReading);
  EXPECT_EQ(runs[1].time, runs[0].time);
  EXPECT_LT(runs[0].time, runs[0].goal) << "the help's frames are left out";
  EXPECT_FALSE(runs[0].line.empty());
  EXPECT_EQ(runs[1].line, runs[0].line);
}

// level_two sets 60 frames a second as it starts, after a title that ran at
// 50: its time is counted at 60, as it was played, on the win screen and in
// the times file the level select reads.
TEST(RunRecords, ALevelsTimeIsCountedAtTheRateItRunsAt) {
  test::TempDir save;
  const std::string replay = test::test_dir() + "/replays/levels_level_two.txt";
  ASSERT_EQ(std::system(game(save, "--seed 7 --scene level_two --frames 1300 --input " + replay).c_str()), 0)
      << save.read("out.txt");
  const auto times = load_best_times(save.str());
  ASSERT_TRUE(times.count("level_two"));
  EXPECT_DOUBLE_EQ(times.at("level_two").frame_rate, 60);
  // The record keeps the rate the run began with, which its replay starts from.
  auto rec = load_run_file(level_records_dir(save.str(), "level_two") + "/best.run");
  ASSERT_TRUE(rec);
  EXPECT_DOUBLE_EQ(rec->frame_rate, 50);
  EXPECT_EQ(rec->time_frames(), times.at("level_two").frames);
}

// A record's GameState numbers come from a file: each enters held to its
// field's range, so a colour or shape far out of range cannot reach a cast.
TEST(RunRecords, GameStateNumbersOfARecordAreHeldToTheirRanges) {
  GameState g;
  set_game_state_numbers(g, {{"c2", 9223372036854775808.0}, {"c1", -5}, {"shape", 1e300}, {"size", -1e308},
                             {"LC", 7}, {"deaths", 1e300}, {"BG", 0x123456}});
  EXPECT_EQ(g.c2, kColourRange.hi);
  EXPECT_EQ(g.c1, 0);
  EXPECT_GE(g.shape, kShapeRange.lo);
  EXPECT_LE(g.shape, kShapeRange.hi);
  EXPECT_GE(g.size, kSizeRange.lo);
  EXPECT_EQ(g.LC, 3);
  EXPECT_EQ(g.deaths, kAnyNumber.hi);
  EXPECT_EQ(g.BG, 0x123456) << "a number in range is kept as it is";
}

// Escape on the win screen and back: the screen comes back with its time.
TEST(RunRecords, TheWinScreenKeepsItsTimeThroughAPause) {
  test::TestWorld t;
  install_run_records(t.w);
  t.w.rng.reseed(7);
  t.boot();
  t.w.goto_scene("level_one");
  t.run(1);
  t.script(read_file(level_one_replay()).value_or("") + "1100 tap escape\n1150 tap z\n");
  auto time_line = [&] {
    t.w.draw_frame();
    for (const DrawList* l : {&t.w.scene_draw_list(), &t.w.overlay_draw_list()})
      for (const DrawCmd& d : l->cmds)
        if (d.type == DrawCmd::Text && d.text.rfind("Time ", 0) == 0) return d.text;
    return std::string();
  };
  t.run(1090);
  ASSERT_TRUE(t.w.exists("win_title")) << "the replay won";
  const std::string shown = time_line();
  ASSERT_FALSE(shown.empty());
  const int64_t kept = load_best_times(t.save.str()).at("level_one").frames;
  t.run(20);
  ASSERT_EQ(t.w.scene_name(), "rm_paused");
  t.run(50);
  ASSERT_EQ(t.w.scene_name(), "level_one");
  EXPECT_EQ(time_line(), shown);
  EXPECT_EQ(load_best_times(t.save.str()).at("level_one").frames, kept) << "the win is kept as it was";
}

}  // namespace
}  // namespace zt
