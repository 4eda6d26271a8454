// Every menu by keyboard and pad: a focus that the arrows, the d-pad and the
// stick move, Enter, Space and the south button press and Escape or the east
// button back out with; Continue on the title for a returning player.
#include <gtest/gtest.h>
#include "../tools/level_check.h"
#include "state/menu_focus.h"
#include "test_support.h"

namespace zt {
namespace {

using test::TestWorld;

void unlock_up_to(TestWorld& t, int last) {
  static const char* keys[] = {"Level Two:", "Level Three:", "Level Four:"};
  static const char* markers[] = {"Zt2-Amber-Gate", "Zt3-Cobalt-Gate", "Zt4-Ember-Gate"};
  std::string ini = "[Unlocked]\n";
  for (int level = 2; level <= last; ++level)
    ini += std::string(keys[level - 2]) + "=" + markers[level - 2] + "\n";
  t.save.write("Save.ini", ini);
}

bool reaches(TestWorld& t, const std::string& scene, int limit) {
  return t.run_until([&] { return t.w.scene_name() == scene; }, limit);
}

const std::string& focused_kind(TestWorld& t) {
  static const std::string none;
  Entity* e = t.w.find(menu_focus_id(t.w));
  return e ? e->kind_name() : none;
}

// The walk the title offers a returning player, with keys alone: Space at
// the prompt, Enter on PLAY, Enter on CONTINUE, two steps right in the level
// select and Enter on level three.
TEST(MenuFocus, KeysAloneWalkFromTheTitleThroughTheLevelSelectIntoLevelThree) {
  TestWorld t;
  unlock_up_to(t, 3);
  t.start("room_title_screen");
  t.run(30);
  t.tap(K_SPACE);
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "title_play"; }, 300));
  t.run(10);
  t.tap(K_ENTER);
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "title_continue"; }, 300));
  t.tap(K_ENTER);
  ASSERT_TRUE(reaches(t, "room_level_choose", 200));
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "level_one_button"; }, 50));
  t.tap(K_RIGHT);
  t.run(2);
  EXPECT_EQ(focused_kind(t), "level_two_button");
  t.tap(K_RIGHT);
  t.run(2);
  EXPECT_EQ(focused_kind(t), "level_three_button");
  t.tap(K_ENTER);
  EXPECT_TRUE(reaches(t, "level_three", 5));
  EXPECT_EQ(t.scene_changes(), (std::vector<std::string>{"room_title_screen", "room_level_choose", "level_three"}));
}

// The same walk with the pad alone: south at the prompt and on each button,
// the d-pad to step; and east backs out of the level select to the title.
TEST(MenuFocus, PadAloneWalksTheSameWayAndBacksOut) {
  TestWorld t;
  unlock_up_to(t, 2);
  t.start("room_title_screen");
  t.run(30);
  t.script("0 pad a down\n1 pad a up");
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "title_play"; }, 300));
  t.run(10);
  t.script("0 pad a down\n1 pad a up");
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "title_continue"; }, 300));
  t.script("0 pad a down\n1 pad a up");
  ASSERT_TRUE(reaches(t, "room_level_choose", 200));
  t.run(20);
  t.script("0 pad b down\n1 pad b up");
  EXPECT_TRUE(reaches(t, "room_title_screen", 5));
}

// With nothing unlocked the start panel holds no Continue; the level select
// is still left by Escape, and Escape on the start panel flies back to the
// main panel (its back arrow).
TEST(MenuFocus, NoContinueOnAFreshSaveAndEscapeBacksOut) {
  TestWorld t;
  t.start("room_title_screen");
  EXPECT_FALSE(t.w.exists("title_continue"));
  t.run(30);
  t.tap(K_SPACE);
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "title_play"; }, 300));
  t.run(10);
  t.tap(K_ENTER);
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "title_press_new"; }, 300));
  t.run(60);  // the camera comes to rest on the panel
  t.tap(K_DOWN);
  t.run(2);
  EXPECT_EQ(focused_kind(t), "title_load_press");
  t.tap(K_ESCAPE);
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "title_play"; }, 300));
  EXPECT_EQ(t.w.scene_name(), "room_title_screen");

  TestWorld s;
  s.start("room_level_choose");
  s.run(20);
  s.tap(K_ESCAPE);
  EXPECT_TRUE(reaches(s, "room_title_screen", 5));
}

// The pointer keeps working as it did, and pointing at a button moves the
// focus onto it; the keys then step on from there.
TEST(MenuFocus, ThePointerMovesTheFocus) {
  TestWorld t;
  t.start("room_level_choose");
  t.run(20);
  ASSERT_EQ(focused_kind(t), "level_one_button");
  const Entity* five = t.first("level_five_button");
  t.script("0 pointer " + std::to_string(five->x) + " " + std::to_string(five->y));
  t.run(1);
  EXPECT_EQ(focused_kind(t), "level_five_button");
  t.tap(K_DOWN);
  t.run(1);
  EXPECT_EQ(focused_kind(t), "level_eight_button");
  t.tap(K_UP);
  t.run(1);
  t.tap(K_UP);
  t.run(1);
  EXPECT_EQ(focused_kind(t), "level_two_button");
  t.tap(K_UP);  // the back button lies too far to the side: the focus stays
  t.run(1);
  EXPECT_EQ(focused_kind(t), "level_two_button");
  t.tap(K_LEFT);
  t.run(1);
  t.tap(K_UP);
  t.run(1);
  EXPECT_EQ(focused_kind(t), "level_select_back");
}

// Pause: the pad's east button resumes; Escape stays inert there as it
// always was; down and Enter reach the quit button.
TEST(MenuFocus, PauseByPad) {
  for (const char* way : {"east", "down enter"}) {
    TestWorld t;
    t.start("level_one");
    t.run(5);
    t.script("0 pad start down\n1 pad start up");
    ASSERT_TRUE(reaches(t, "rm_paused", 3));
    t.run(20);
    t.tap(K_ESCAPE);
    t.run(2);
    ASSERT_EQ(t.w.scene_name(), "rm_paused");
    if (std::string(way) == "east") {
      t.script("0 pad b down\n1 pad b up");
      EXPECT_TRUE(reaches(t, "level_one", 3)) << way;
    } else {
      ASSERT_EQ(focused_kind(t), "object164");
      t.tap(K_DOWN);
      t.run(1);
      EXPECT_EQ(focused_kind(t), "object163");
      t.tap(K_ENTER);
      EXPECT_TRUE(reaches(t, "room_title_screen", 3)) << way;
    }
  }
}

// The win screen by keys: level one's replay to its goal, then Enter on
// the first focus (NEXT) unlocks level two and opens the level select.
TEST(MenuFocus, TheWinScreenByKeys) {
  std::string err;
  auto script = levels::load_script(test::test_dir() + "/replays/levels_level_one.txt", err);
  ASSERT_TRUE(script) << err;
  TestWorld t;
  t.w.set_script(std::move(*script));
  t.start("level_one");
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "next"; }, 3000));
  t.run(30);
  t.tap(K_ENTER);
  EXPECT_TRUE(reaches(t, "room_level_choose", 5));
  EXPECT_NE(t.save.read("Save.ini").find("Level Two:=Zt2-Amber-Gate"), std::string::npos);
}

// Customisation by pad: the south button presses the focused colour button,
// Start moves on as Enter does.
TEST(MenuFocus, CustomisationByPad) {
  TestWorld t;
  t.start("rm_choose_color");
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "c1_button"; }, 100));
  const double c1 = G().c1;
  t.script("0 pad a down\n1 pad a up");
  t.run(2);
  EXPECT_NE(G().c1, c1);
  t.script("0 pad start down\n1 pad start up");
  EXPECT_TRUE(reaches(t, "room_loading", 5));
}

// Rating by pad: V from a level opens it, the south button rates (as Y
// does), the east button goes back to the level (as Escape does).
TEST(MenuFocus, RatingByPad) {
  TestWorld t;
  t.start("level_one");
  t.run(5);
  t.tap(K_V);
  ASSERT_TRUE(reaches(t, "rate", 3));
  t.run(5);
  EXPECT_EQ(focused_kind(t), "rate_back");
  t.script("0 pad a down\n1 pad a up");
  t.run(2);
  EXPECT_DOUBLE_EQ(G().voto, 1);
  EXPECT_NE(t.save.read("score.ini").find("highscore=1"), std::string::npos);
  t.script("0 pad b down\n1 pad b up");
  EXPECT_TRUE(reaches(t, "level_one", 3));
}

}  // namespace
}  // namespace zt
