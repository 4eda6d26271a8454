// Every level's replay, played headless from the level's first frame, must
// reach the level's goal (the last level's: the credits). A change to a
// level or to the game that breaks its replay fails here.
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include "../tools/level_check.h"
#include "test_support.h"

namespace zt {
namespace {

std::string replay_path(const std::string& level) { return test::test_dir() + "/replays/levels_" + level + ".txt"; }

TEST(LevelsReplay, EachLevelsReplayReachesItsGoal) {
  for (const std::string& level : levels::level_names()) {
    std::string err;
    auto script = levels::load_script(replay_path(level), err);
    EXPECT_TRUE(script) << level << ": " << err;
    if (!script) continue;
    const levels::ReplayResult r = levels::run_replay(level, *script, 12000);
    EXPECT_TRUE(r.reached) << level << ": " << r.note << " (furthest x " << r.furthest_x << ")";
    EXPECT_EQ(r.deaths, 0) << level;
    std::cout << "[ replay   ] " << level << ": goal in " << r.frames << " frames, " << r.deaths << " deaths\n";
  }
}

// The same test must notice a replay that no longer wins: without its last
// jump the first level's replay ends in the last pit.
TEST(LevelsReplay, AReplayMissingAJumpDoesNotReachTheGoal) {
  std::string err;
  auto script = levels::load_script(replay_path("level_one"), err);
  ASSERT_TRUE(script) << err;
  auto& ev = script->events;
  auto last_up = std::find_if(ev.rbegin(), ev.rend(),
                              [](const ScriptEvent& e) { return e.key == K_UP && e.type == ScriptEvent::Press; });
  ASSERT_NE(last_up, ev.rend());
  ev.erase(std::next(last_up).base());
  const levels::ReplayResult r = levels::run_replay("level_one", *script, 3000);
  EXPECT_FALSE(r.reached);
  EXPECT_GE(r.deaths, 1);
}

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The game itself, through its command line, plays the last level's replay
// into the credits: the final goal sends it there, not the next-scene key.
TEST(LevelsReplay, TheGameCommandLinePlaysTheLastLevelIntoTheCredits) {
  test::TempDir dir;
  const std::string cmd = std::string(ZANTREL_BIN) + " --headless --seed 7 --scene level_eight --frames 4000" +
                          " --save-dir " + dir.str() + " --input " + replay_path("level_eight") + " --trace " +
                          dir.file("trace.jsonl") + " > " + dir.file("out.txt") + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(dir.file("out.txt"));
  bool malrus = false, summoned = false, credits = false;
  std::istringstream lines(slurp(dir.file("trace.jsonl")));
  for (std::string l; std::getline(lines, l);) {
    if (l.empty()) continue;
    const auto e = nlohmann::json::parse(l);
    if (e["event"] == "create" && e["kind"] == "text_eight") summoned = true;
    if (e["event"] == "create" && e["kind"] == "malrus") malrus = true;
    if (e["event"] == "scene" && e["to"] == "rm_credits") {
      credits = true;
      EXPECT_EQ(e["how"], "goto");
      EXPECT_EQ(e["from"], "level_eight");
    }
  }
  EXPECT_TRUE(summoned);
  EXPECT_TRUE(malrus);
  EXPECT_TRUE(credits);
}

// The whole journey, one replay from start-up: the front end, the story and
// level_one to its goal, through the game's command line.
TEST(LevelsReplay, TheJourneyRunsFromStartUpThroughTheStoryToLevelOnesGoal) {
  test::TempDir dir;
  const std::string cmd = std::string(ZANTREL_BIN) + " --headless --seed 7 --frames 4200 --save-dir " + dir.str() +
                          " --input " + test::test_dir() + "/replays/levels_journey.txt --trace " +
                          dir.file("trace.jsonl") + " > " + dir.file("out.txt") + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(dir.file("out.txt"));
  std::vector<std::string> scenes;
  int ghosts = 0;
  bool won = false;
  std::istringstream lines(slurp(dir.file("trace.jsonl")));
  for (std::string l; std::getline(lines, l);) {
    if (l.empty()) continue;
    const auto e = nlohmann::json::parse(l);
    if (e["event"] == "scene") scenes.push_back(e["to"].get<std::string>());
    if (e["event"] == "create" && e["kind"] == "player_die") ++ghosts;
    if (e["event"] == "create" && e["kind"] == "player_win") won = true;
  }
  const std::vector<std::string> expected = {"room_start",      "room_notify", "room_logo",     "room_presents",
                                             "room_title_screen", "room_namebox", "rm_choose_color", "room_loading",
                                             "room_intro",      "room_story_one", "level_one"};
  EXPECT_EQ(scenes, expected);
  EXPECT_TRUE(won);
  EXPECT_EQ(ghosts, 1) << "only the goal's own ghost: no death on the way";
}

}  // namespace
}  // namespace zt
