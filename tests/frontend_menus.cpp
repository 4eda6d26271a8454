// Every menu by keyboard and pad: a focus that the arrows, the d-pad and the
// stick show and move, Enter, Space and the south button press and Escape or
// the east button back out with, once shown; Continue on the title for a
// returning player.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include "../tools/level_check.h"
#include "frontend/options.h"
#include "progression/win.h"
#include "progression_support.h"
#include "runtime/ini.h"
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
// the prompt, an arrow to show the focus, Enter on PLAY, Enter on CONTINUE,
// in the level select an arrow to show the focus, two steps right and Enter
// on level three.
TEST(MenuFocus, KeysAloneWalkFromTheTitleThroughTheLevelSelectIntoLevelThree) {
  TestWorld t;
  unlock_up_to(t, 3);
  t.start("room_title_screen");
  t.run(30);
  t.tap(K_SPACE);
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "title_play"; }, 300));
  t.run(10);
  EXPECT_FALSE(menu_focus_shown(t.w));
  t.tap(K_DOWN);  // shows the focus where it rests
  t.run(1);
  EXPECT_EQ(focused_kind(t), "title_play");
  EXPECT_TRUE(menu_focus_shown(t.w));
  t.tap(K_ENTER);
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "title_continue"; }, 300));
  t.tap(K_ENTER);
  ASSERT_TRUE(reaches(t, "room_level_choose", 200));
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "level_one_button"; }, 50));
  EXPECT_FALSE(menu_focus_shown(t.w)) << "a new screen starts with the focus hidden";
  t.tap(K_RIGHT);
  t.run(2);
  EXPECT_EQ(focused_kind(t), "level_one_button");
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

// The same walk with the pad alone: the stick shows the focus on the prompt,
// south presses it and then each button; east backs out of the level select
// to the title once the stick has shown the focus there.
TEST(MenuFocus, PadAloneWalksTheSameWayAndBacksOut) {
  TestWorld t;
  unlock_up_to(t, 2);
  t.start("room_title_screen");
  t.run(30);
  t.script("0 pad stick down down\n1 pad stick down up");
  t.run(2);
  t.script("0 pad a down\n1 pad a up");
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "title_play"; }, 300));
  t.run(10);
  t.script("0 pad a down\n1 pad a up");
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "title_continue"; }, 300));
  t.script("0 pad a down\n1 pad a up");
  ASSERT_TRUE(reaches(t, "room_level_choose", 200));
  t.run(20);
  t.script("0 pad stick down down\n1 pad stick down up");
  t.run(2);
  t.script("0 pad b down\n1 pad b up");
  EXPECT_TRUE(reaches(t, "room_title_screen", 5));
}

// With nothing unlocked the start panel holds no Continue; Escape on the
// start panel flies back to the main panel (its back arrow); the level
// select is left by Escape once an arrow has shown the focus.
TEST(MenuFocus, NoContinueOnAFreshSaveAndEscapeBacksOut) {
  TestWorld t;
  t.start("room_title_screen");
  EXPECT_FALSE(t.w.exists("title_continue"));
  t.run(30);
  t.tap(K_SPACE);
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "title_play"; }, 300));
  t.run(10);
  t.tap(K_UP);
  t.run(1);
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
  s.tap(K_LEFT);
  s.run(1);
  s.tap(K_ESCAPE);
  EXPECT_TRUE(reaches(s, "room_title_screen", 5));
}

// The pointer keeps working as it did, and pointing at a button moves the
// focus onto it (hidden); the keys then show it there and step on.
TEST(MenuFocus, ThePointerMovesTheFocus) {
  TestWorld t;
  t.start("room_level_choose");
  t.run(20);
  ASSERT_EQ(focused_kind(t), "level_one_button");
  const Entity* five = t.first("level_five_button");
  t.script("0 pointer " + std::to_string(five->x) + " " + std::to_string(five->y));
  t.run(1);
  EXPECT_EQ(focused_kind(t), "level_five_button");
  EXPECT_FALSE(menu_focus_shown(t.w));
  t.tap(K_DOWN);
  t.run(1);
  EXPECT_EQ(focused_kind(t), "level_five_button");
  EXPECT_TRUE(menu_focus_shown(t.w));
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
  // Moving the pointer again hides the focus: Enter then presses nothing.
  t.script("0 pointer " + std::to_string(five->x) + " " + std::to_string(five->y + 1));
  t.run(1);
  EXPECT_FALSE(menu_focus_shown(t.w));
  t.tap(K_ENTER);
  t.run(2);
  EXPECT_EQ(t.w.scene_name(), "room_level_choose");
}

// Pause: once the stick or an arrow shows the focus, the pad's east button
// resumes; Escape stays inert there as it always was; down and Enter reach
// the quit button.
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
      t.script("0 pad stick up down\n1 pad stick up up");
      t.run(2);
      t.script("0 pad b down\n1 pad b up");
      EXPECT_TRUE(reaches(t, "level_one", 3)) << way;
    } else {
      ASSERT_EQ(focused_kind(t), "object164");
      t.tap(K_DOWN);
      t.run(1);
      ASSERT_EQ(focused_kind(t), "object164");
      t.tap(K_DOWN);
      t.run(1);
      EXPECT_EQ(focused_kind(t), "object163");
      t.tap(K_ENTER);
      EXPECT_TRUE(reaches(t, "room_title_screen", 3)) << way;
    }
  }
}

// Level one played by its replay up to the win screen, its buttons shown.
void win_level_one(TestWorld& t) {
  std::string err;
  auto script = levels::load_script(test::test_dir() + "/replays/levels_level_one.txt", err);
  ASSERT_TRUE(script) << err;
  t.w.set_script(std::move(*script));
  t.start("level_one");
  ASSERT_TRUE(t.run_until([&] { return t.w.exists("win_follow"); }, 3000));
  EXPECT_FALSE(menu_focus_shown(t.w)) << "the arrows ran the byte all the way";
  ASSERT_TRUE(t.run_until([&] { return t.w.exists("next"); }, 40));
  t.run(70);  // the buttons have faded in
}

// The win screen's buttons take the focus like any screen's once the level
// is won: an arrow or the d-pad shows it on NEXT, Enter, Space or the south
// button presses it, and left then Enter reaches MENU.
TEST(MenuFocus, TheWinScreenByKeysOrPad) {
  const struct {
    const char* show;
    const char* press;
    const char* scene;
  } cases[] = {
      {"0 tap down", "0 tap enter", "room_level_choose"},
      {"0 tap right", "0 tap space", "room_level_choose"},
      {"0 pad dpad_up down\n1 pad dpad_up up", "0 pad a down\n1 pad a up", "room_level_choose"},
      {"0 pad stick left down\n1 pad stick left up\n3 pad stick left down\n4 pad stick left up",
       "0 pad a down\n1 pad a up", "room_title_screen"},
      {"0 tap left\n2 tap left", "0 tap enter", "room_title_screen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.show) + " / " + c.press);
    TestWorld t;
    win_level_one(t);
    t.script(c.show);
    t.run(6);
    ASSERT_TRUE(menu_focus_shown(t.w));
    EXPECT_EQ(focused_kind(t), std::string(c.scene) == "room_level_choose" ? "next" : "win_menu");
    t.script(c.press);
    EXPECT_TRUE(reaches(t, c.scene, 4));
    EXPECT_EQ(test::unlock_writes(t).size(), 1u) << "one write, whichever button";
    EXPECT_EQ(IniFile::parse(t.save.read("Save.ini")).read_text("Unlocked", "Level Two:", ""), "Zt2-Amber-Gate");
  }
}

// A won level stays won however the win screen is left: MENU, Escape then X
// in the pause scene, R, closing the game. The marker is written once, and
// not again when Save.ini holds it already.
TEST(MenuFocus, AWonLevelStaysWonHoweverTheWinScreenIsLeft) {
  enum Way { Menu, PauseQuit, PauseResumeMenu, Restart, Close, AlreadyUnlocked };
  for (Way way : {Menu, PauseQuit, PauseResumeMenu, Restart, Close, AlreadyUnlocked}) {
    SCOPED_TRACE(way);
    TestWorld t;
    if (way == AlreadyUnlocked) unlock_up_to(t, 2);
    win_level_one(t);
    if (way == Menu || way == AlreadyUnlocked) {
      test::click_on(t, *t.first("win_menu"));
      ASSERT_TRUE(reaches(t, "room_title_screen", 3));
    } else if (way == PauseQuit || way == PauseResumeMenu) {
      t.tap(K_ESCAPE);
      ASSERT_TRUE(reaches(t, "rm_paused", 3));
      t.run(10);
      if (way == PauseResumeMenu) {
        t.tap(K_Z);
        ASSERT_TRUE(reaches(t, "level_one", 3));
        t.run(2);
        test::click_on(t, *t.first("win_menu"));
      } else {
        t.tap(K_X);
      }
      ASSERT_TRUE(reaches(t, "room_title_screen", 3));
    } else if (way == Restart) {
      t.tap(K_R);
      t.run(3);
      EXPECT_FALSE(t.w.exists("win_follow"));
    } else {
      keep_won_level(t.w);  // what the game does as its window closes
    }
    EXPECT_EQ(test::unlock_writes(t).size(), way == AlreadyUnlocked ? 0u : 1u);
    EXPECT_EQ(IniFile::parse(t.save.read("Save.ini")).read_text("Unlocked", "Level Two:", ""), "Zt2-Amber-Gate");
  }
}

// Keys the focus has not been shown for keep the meaning they have without
// it, which on these screens is none: Enter at the title's start prompt,
// on the main panel and on the options grid, Enter in the level select and
// the pause scene, Escape on the main panel (which has no way back), the
// pad's south button; and no focus frame is drawn.
TEST(MenuFocus, UnshownFocusLeavesEveryKeyItsOwnMeaning) {
  enum Where { Prompt, MainPanel, Options, LevelSelect, Pause };
  const struct {
    Where where;
    const char* input;
  } cases[] = {
      {Prompt, "0 tap enter"},          {Prompt, "0 pad a down\n1 pad a up"},
      {MainPanel, "0 tap enter"},       {MainPanel, "0 pad a down\n1 pad a up"},
      {MainPanel, "0 tap escape"},      {Options, "0 tap enter"},
      {Options, "0 pad a down\n1 pad a up"}, {LevelSelect, "0 tap enter"},
      {LevelSelect, "0 pad a down\n1 pad a up"}, {Pause, "0 tap enter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.where) + ": " + c.input);
    TestWorld t;
    std::string scene = "room_title_screen";
    if (c.where == Prompt || c.where == MainPanel) {
      t.start("room_title_screen");
      t.run(30);
      if (c.where == MainPanel) {
        t.tap(K_SPACE);
        ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "title_play"; }, 300));
        t.run(30);
      }
    } else if (c.where == Options) {
      t.add_empty_scene("fx_options", 2560, 1600);
      t.start("fx_options");
      t.w.view.x = 1824;
      t.w.view.y = 544;
      create_options_grid(t.w);
      t.run(40);
      scene = "fx_options";
    } else if (c.where == LevelSelect) {
      t.start("room_level_choose");
      t.run(20);
      scene = "room_level_choose";
    } else {
      t.start("level_one");
      t.run(5);
      t.tap(K_ESCAPE);
      ASSERT_TRUE(reaches(t, "rm_paused", 3));
      t.run(20);
      scene = "rm_paused";
    }
    ASSERT_NE(menu_focus_id(t.w), 0);
    const std::string kind = focused_kind(t);
    const size_t sounds = t.events("sound").size();
    t.script(c.input);
    t.run(5);
    EXPECT_EQ(t.w.scene_name(), scene);
    EXPECT_EQ(focused_kind(t), kind) << "the focused button is still there";
    EXPECT_EQ(t.events("sound").size(), sounds) << "no press sound, no music";
    EXPECT_FALSE(t.w.fullscreen());
    EXPECT_FALSE(menu_focus_shown(t.w));
  }
}

// Escape and the pad's east button go back at once, focus shown or not, on
// every screen with a way back: the level select and the options panel to
// the title, the pause scene (east only) to the level, the name box to the
// title with nothing typed kept, the customisation to the name box with the
// look chosen there put back, the level-name box to the level slots.
TEST(MenuFocus, AWayBackEverywhereAtOnce) {
  enum Where { LevelSelect, Options, Pause, NameBox, Customise, LevelName };
  const struct {
    Where where;
    const char* input;
  } cases[] = {
      {LevelSelect, "0 tap escape"}, {LevelSelect, "0 pad b down\n1 pad b up"},
      {Options, "0 tap escape"},     {Options, "0 pad b down\n1 pad b up"},
      {Pause, "0 pad b down\n1 pad b up"},
      {NameBox, "0 tap escape"},     {NameBox, "0 pad b down\n1 pad b up"},
      {Customise, "0 tap escape"},   {Customise, "0 pad b down\n1 pad b up"},
      {LevelName, "0 tap escape"},   {LevelName, "0 pad b down\n1 pad b up"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.where) + ": " + c.input);
    TestWorld t;
    t.save.write("Save.ini", "[Player]\nName=Ann\n[Color]\nChoosen=255\n");
    if (c.where == LevelSelect) {
      t.start("room_level_choose");
      t.run(20);
    } else if (c.where == Options) {
      t.start("room_title_screen");
      t.run(30);
      t.tap(K_SPACE);
      ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "title_play"; }, 300));
      t.run(30);
      test::click_on(t, *t.first("title_Options"));
      ASSERT_TRUE(t.run_until([&] { return t.w.exists("arrow_back_2"); }, 300));
      t.run(60);
    } else if (c.where == Pause) {
      t.start("level_one");
      t.run(5);
      t.tap(K_ESCAPE);
      ASSERT_TRUE(reaches(t, "rm_paused", 3));
      t.run(20);
    } else if (c.where == NameBox) {
      t.start("room_namebox");
      t.run(5);
      t.script("0 type \"Zq\"");
      t.run(2);
    } else if (c.where == LevelName) {
      G().LC = 1;  // naming the first slot's level
      t.start("room_level_name");
      t.run(5);
      t.script("0 type \"Zq\"");
      t.run(2);
    } else {
      t.start("rm_choose_color");
      t.run(5);
      test::click_on(t, *t.first("c1_button"));
      t.run(2);
      ASSERT_NE(G().c1, 255);
    }
    ASSERT_FALSE(menu_focus_shown(t.w));
    t.script(c.input);
    t.run(3);
    if (c.where == Options) {
      EXPECT_TRUE(t.run_until([&] { return t.w.exists("title_play"); }, 300)) << "the camera flies back";
    } else {
      const char* to[] = {"room_title_screen", "", "level_one", "room_title_screen", "room_namebox",
                          "rm_level_creator_choose"};
      EXPECT_EQ(t.w.scene_name(), to[c.where]);
    }
    const IniFile ini = IniFile::parse(t.save.read("Save.ini"));
    EXPECT_FALSE(ini.section_exists("LC1")) << "the level keeps no name";
    EXPECT_EQ(ini.read_text("Player", "Name", ""), "Ann") << "nothing typed is stored";
    EXPECT_EQ(ini.read_number("Color", "Choosen", 0), 255) << "nothing chosen is kept";
    EXPECT_EQ(G().c1, 255);
  }
}

// A window that moves the pointer under it when it changes size, as a
// desktop does when the game goes full screen.
class ResizingWindow : public NullPlatform {
 public:
  bool full = false;
  int settle = -1;  // polls until the window has its new size
  void set_fullscreen(bool on) override {
    full = on;
    settle = 1;
  }
  bool fullscreen() const override { return full; }
  bool poll(InputState& in, const View&, double, double) override {
    if (settle >= 0 && settle-- == 0) {
      in.window_resized = true;
      in.ptr_u = full ? 0.3 : 0.7;  // the cursor stood still; the window moved
      in.ptr_v = 0.4;
    }
    return true;
  }
};

// The options panel's first focus is its top row, never the full-screen
// toggle, and the focus stays shown through the change of size that the
// toggle makes, so a second Enter toggles back.
TEST(MenuFocus, OptionsFocusStartsAtTheTopAndSurvivesAResize) {
  TestWorld t;
  ResizingWindow window;
  t.w.platform = &window;
  t.w.pump_platform_input = true;
  t.start("room_title_screen");
  t.run(30);
  t.tap(K_SPACE);
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "title_play"; }, 300));
  t.run(30);
  test::click_on(t, *t.first("title_Options"));
  ASSERT_TRUE(t.run_until([&] { return t.w.exists("arrow_back_2"); }, 300));
  t.run(60);
  EXPECT_EQ(focused_kind(t), "controls_button");
  t.tap(K_DOWN);
  t.run(2);
  EXPECT_EQ(focused_kind(t), "controls_button") << "the first press shows the focus where it rests";
  for (const char* expect : {"ghost_choose", "title_press_full"}) {
    t.tap(K_DOWN);
    t.run(2);
    EXPECT_EQ(focused_kind(t), expect);
  }
  for (bool full : {true, false}) {
    t.tap(K_ENTER);
    t.run(8);
    EXPECT_EQ(t.w.fullscreen(), full);
    EXPECT_TRUE(menu_focus_shown(t.w)) << "full " << full;
    EXPECT_EQ(focused_kind(t), "title_press_full");
  }
  t.w.platform = nullptr;
}

// Customisation by keys: once an arrow shows the focus, the arrows walk its
// one column of buttons either way and Enter presses the focused one;
// without the focus shown Enter goes on, as it always did.
TEST(MenuFocus, CustomisationByKeys) {
  TestWorld t;
  t.start("rm_choose_color");
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "c1_button"; }, 100));
  t.tap(K_RIGHT);
  t.run(2);
  for (const char* expect : {"c2_button", "c3_button"}) {
    t.tap(K_RIGHT);
    t.run(2);
    EXPECT_EQ(focused_kind(t), expect);
  }
  t.tap(K_LEFT);
  t.run(2);
  EXPECT_EQ(focused_kind(t), "c2_button");
  const double c2 = G().c2;
  t.tap(K_ENTER);
  t.run(2);
  EXPECT_EQ(t.w.scene_name(), "rm_choose_color");
  EXPECT_NE(G().c2, c2) << "Enter pressed the focused colour";
  t.script("0 pointer 10 10");  // the pointer hides the focus again
  t.run(2);
  t.tap(K_ENTER);
  EXPECT_TRUE(reaches(t, "room_loading", 5));
}

// The focus frame follows the button's shape (its corners are rounded, so
// no part of it stands in the corners of its own box) and keeps clear of
// every label and value written beside the buttons of the customisation.
TEST(MenuFocus, TheFocusFrameFollowsTheButtonAndLeavesTheTextClear) {
  TestWorld t;
  t.start("rm_choose_color");
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "c1_button"; }, 100));
  t.tap(K_DOWN);
  t.run(2);
  std::set<std::string> framed;
  const Key walk[] = {K_DOWN, K_DOWN, K_DOWN, K_RIGHT, K_LEFT, K_DOWN, K_NONE};
  for (Key next : walk) {
    SCOPED_TRACE(focused_kind(t));
    framed.insert(focused_kind(t));
    t.w.draw_frame();
    double l = 1e9, tp = 1e9, r = -1e9, b = -1e9;
    std::vector<std::pair<double, double>> points;
    for (const DrawCmd& d : t.w.scene_draw_list().cmds) {
      if (d.type != DrawCmd::Line || (d.colour != 0x00D0FF && d.colour != 0x00E0FF && d.colour != 0xA0FFFF)) continue;
      for (auto [px, py] : {std::pair{d.x, d.y}, std::pair{d.x2, d.y2}}) {
        points.emplace_back(px, py);
        l = std::min(l, px - d.width / 2), r = std::max(r, px + d.width / 2);
        tp = std::min(tp, py - d.width / 2), b = std::max(b, py + d.width / 2);
      }
    }
    ASSERT_FALSE(points.empty()) << "a frame is drawn";
    for (auto [px, py] : points)
      for (auto [cx, cy] : {std::pair{l, tp}, std::pair{r, tp}, std::pair{l, b}, std::pair{r, b}})
        EXPECT_GT(std::hypot(px - cx, py - cy), 4) << "a square corner at " << cx << ", " << cy;
    // The labels, the size value and the key hints are overlay text.
    const View& v = t.w.view;
    for (const DrawCmd& d : t.w.overlay_draw_list().cmds) {
      if (d.type != DrawCmd::Text || d.text.empty()) continue;
      const double tw = 8.0 * static_cast<double>(d.text.size()) * v.width / t.w.gui_w();  // the test platform's width
      const double th = 16 * v.height / t.w.gui_h();
      const double sx = v.x + d.x * v.width / t.w.gui_w(), sy = v.y + d.y * v.height / t.w.gui_h();
      const double tl = d.halign == HAlign::Left ? sx : d.halign == HAlign::Right ? sx - tw : sx - tw / 2;
      const double tt = d.valign == VAlign::Top ? sy : d.valign == VAlign::Bottom ? sy - th : sy - th / 2;
      const bool apart = tl + tw <= l || r <= tl || tt + th <= tp || b <= tt;
      EXPECT_TRUE(apart) << "the frame covers \"" << d.text << "\"";
    }
    if (next == K_NONE) break;
    t.tap(next);
    t.run(2);
  }
  EXPECT_EQ(framed, (std::set<std::string>{"c1_button", "c2_button", "c3_button", "shape_button", "decrease",
                                            "increase", "object166"}));
}

// Customisation by pad: the stick shows the focus, the south button presses
// the focused colour button, Start moves on as Enter does.
TEST(MenuFocus, CustomisationByPad) {
  TestWorld t;
  t.start("rm_choose_color");
  ASSERT_TRUE(t.run_until([&] { return focused_kind(t) == "c1_button"; }, 100));
  const double c1 = G().c1;
  t.script("0 pad a down\n1 pad a up");
  t.run(2);
  EXPECT_EQ(G().c1, c1) << "the focus is not shown yet";
  t.script("0 pad stick down down\n1 pad stick down up");
  t.run(2);
  t.script("0 pad a down\n1 pad a up");
  t.run(2);
  EXPECT_NE(G().c1, c1);
  t.script("0 pad start down\n1 pad start up");
  EXPECT_TRUE(reaches(t, "room_loading", 5));
}

// Rating by pad: V from a level opens it, the south button rates (as Y
// does), the east button goes back to the level (as Escape does) once the
// stick has shown the focus.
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
  t.script("0 pad stick down down\n1 pad stick down up");
  t.run(2);
  t.script("0 pad b down\n1 pad b up");
  EXPECT_TRUE(reaches(t, "level_one", 3));
}

// The whole way from start-up to level two, in the real game with an input
// script: by the keyboard alone, by the pad alone, and with the mouse for
// every menu. Each wins level one, leaves its win screen by NEXT, opens
// level two from the level select and leaves level two unlocked.
TEST(MenuFocus, FromTheTitleToLevelTwoByKeysPadOrMouse) {
  for (const char* way : {"keys", "pad", "mouse"}) {
    SCOPED_TRACE(way);
    test::TempDir save;
    const std::string script = test::test_dir() + "/fixtures/journey_" + way + "_to_level_two.txt";
    const auto r = test::run_command(std::string(ZANTREL_BIN) + " --headless --seed 7 --frames 4000 --save-dir " +
                                     save.str() + " --input " + script + " --trace " + save.file("trace.jsonl"));
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> scenes;
    std::istringstream lines(save.read("trace.jsonl"));
    for (std::string line; std::getline(lines, line);) {
      const auto j = nlohmann::json::parse(line);
      if (j["event"] == "scene") scenes.push_back(j["to"]);
    }
    const std::vector<std::string> tail(scenes.end() - std::min<size_t>(scenes.size(), 3), scenes.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"level_one", "room_level_choose", "level_two"}));
    EXPECT_EQ(IniFile::parse(save.read("Save.ini")).read_text("Unlocked", "Level Two:", ""), "Zt2-Amber-Gate");
  }
}

}  // namespace
}  // namespace zt
