// The development level won through the command line: the win screen, `next`,
// and level two entered from the level select.
#include <gtest/gtest.h>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include "progression/unlock.h"
#include "runtime/files.h"
#include "test_support.h"

namespace zt {
namespace {

TEST(ProgressionReplay, WinLevelOnePressNextAndEnterLevelTwo) {
  test::TempDir dir;
  const std::string cmd = std::string(ZANTREL_BIN) + " --headless --seed 7 --scene level_one --frames 1380" +
                          " --save-dir " + dir.str() + " --input " + test::test_dir() +
                          "/replays/progression_level_one_to_two.txt --trace " + dir.file("trace.jsonl") +
                          " > " + dir.file("out.txt") + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << dir.read("out.txt");

  // The events that matter here, in order, as one line each.
  std::vector<std::string> seen;
  int64_t goal = -1, shown = -1;
  std::istringstream lines(dir.read("trace.jsonl"));
  for (std::string l; std::getline(lines, l);) {
    if (l.empty()) continue;
    const auto e = nlohmann::json::parse(l);
    const int64_t f = e["frame"].get<int64_t>();
    if (e["event"] == "create" && e["kind"] == "player_win") goal = f;
    if (e["event"] == "create" && e["kind"] == "deaths_count") shown = f;
    if (e["event"] == "scene" && f > 730) seen.push_back("scene " + e["to"].get<std::string>());
    if (e["event"] == "ini" && e["section"] == "Unlocked")
      seen.push_back("ini " + e["key"].get<std::string>() + "=" + e["value"].get<std::string>());
  }
  ASSERT_GE(goal, 0) << "the development level was not won";
  EXPECT_EQ(shown, goal + 91);
  const std::vector<std::string> expected = {
      "ini Level Two:=" + std::string(marker_of(2)),
      "scene room_level_choose",
      "scene level_two",
  };
  EXPECT_EQ(seen, expected);
  EXPECT_NE(dir.read("Save.ini").find("Level Two:=" + std::string(marker_of(2))), std::string::npos);
}

}  // namespace
}  // namespace zt
