// The runner's development layout played as level_one (its layout setting
// the level number to 2) by a recorded input script: the level is won,
// `next` is pressed on the win screen, and level two is entered from the
// level select.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "progression/unlock.h"
#include "runtime/files.h"
#include "runtime/input.h"
#include "test_support.h"

namespace zt {
namespace {

TEST(ProgressionReplay, WinLevelOnePressNextAndEnterLevelTwo) {
  test::TestWorld t;
  // The development layout, under level_one's name and with what level_one's
  // layout sets as it starts (the unlock index 2, 50 frames a second): it
  // takes level_one's place in the scene list.
  auto layout = nlohmann::json::parse(read_file(test::test_dir() + "/fixtures/player_dev_level.tmj").value_or("{}"));
  ASSERT_TRUE(layout.contains("properties")) << "no development layout";
  for (auto& p : layout["properties"])
    if (p["name"] == "name") p["value"] = "level_one";
  layout["properties"].push_back({{"name", "which"}, {"type", "int"}, {"value", 2}});
  layout["properties"].push_back({{"name", "frame_rate"}, {"type", "float"}, {"value", 50}});
  t.add_scene_json(layout.dump(), "level_one");

  std::string err;
  auto script = parse_input_script(
      read_file(test::test_dir() + "/replays/progression_level_one_to_two.txt").value_or(""), err);
  ASSERT_TRUE(script) << err;
  // As the command line runs it: the start-up scene, then straight to the level.
  t.w.rng.reseed(7);
  t.w.set_script(std::move(*script));
  t.boot();
  t.w.goto_scene("level_one");
  t.run(1380);

  // The events that matter here, in order, one line each.
  std::vector<std::string> seen;
  int64_t goal = -1, shown = -1;
  for (const auto& l : t.w.trace.lines()) {
    const auto e = nlohmann::json::parse(l);
    const int64_t f = e["frame"].get<int64_t>();
    if (e["event"] == "create" && e["kind"] == "player_win") goal = f;
    if (e["event"] == "create" && e["kind"] == "deaths_count") shown = f;
    if (e["event"] == "scene" && e["how"] == "goto" && f > 730) seen.push_back("scene " + e["to"].get<std::string>());
    if (e["event"] == "ini" && e["section"] == "Unlocked")
      seen.push_back("ini " + e["key"].get<std::string>() + "=" + e["value"].get<std::string>());
  }
  ASSERT_GE(goal, 0) << "the level was not won";
  EXPECT_EQ(shown, goal + 91);
  const std::vector<std::string> expected = {
      "ini Level Two:=" + std::string(marker_of(2)),
      "scene room_level_choose",
      "scene level_two",
  };
  EXPECT_EQ(seen, expected);
  EXPECT_NE(t.save.read("Save.ini").find("Level Two:=" + std::string(marker_of(2))), std::string::npos);
}

}  // namespace
}  // namespace zt
