// The win sequence on a small level: a runner, a floor and the goal ahead.
#include <gtest/gtest.h>
#include <string>
#include "progression/unlock.h"
#include "progression_support.h"
#include "runtime/ini.h"
#include "runtime/world.h"
#include "state/game_state.h"

namespace zt {
namespace {

using test::TestWorld;

// Runs the fixture level until the runner has reached the goal.
struct WinRun : TestWorld {
  int64_t goal_frame = -1;  // the frame in which the goal was touched

  void begin(double which, double deaths) {
    test::ensure_progression_sounds();
    add_fixture("progression_win.tmj");
    start("progression_win");
    G().Which = which;  // as a level's creation code would set it
    G().deaths = deaths;  // deaths of play so far
    ASSERT_TRUE(run_until([&] { return w.exists("player_win"); }, 300)) << "the runner never reached the goal";
    goal_frame = w.frame_count - 1;
  }
  // Runs until the next frame to run is `n` frames after the goal touch.
  void run_until_frame(int64_t n) { run(static_cast<int>(goal_frame + n - w.frame_count)); }
  // The red text drawn this frame (the deaths count).
  const DrawCmd* red_text() const {
    for (const DrawCmd& c : w.scene_draw_list().cmds)
      if (c.type == DrawCmd::Text && c.colour == c_red) return &c;
    return nullptr;
  }
};

TEST(ProgressionWin, DeathsPanelCountsOnlyTheDeathsOfPlay) {
  for (double deaths : {3.0, 0.0}) {
    SCOPED_TRACE(deaths);
    WinRun r;
    r.begin(2, deaths);
    // Removing the runner at the goal made a ghost, which counted one more.
    EXPECT_EQ(G().deaths, deaths + 1);
    ASSERT_TRUE(r.run_until([&] { return r.w.exists("deaths_count"); }, 200));
    // The panel is fully shown ten fade steps after the screen came up.
    EXPECT_EQ(r.w.frame_count - 1, r.goal_frame + 91);
    EXPECT_EQ(G().deaths, deaths);
    const DrawCmd* text = r.red_text();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, format_number(deaths));
    EXPECT_EQ(text->font, "fnt_text");
    EXPECT_EQ(text->halign, HAlign::Centre);
    const Entity* panel = r.first("deaths_panel");
    EXPECT_DOUBLE_EQ(text->x, panel->x + 32);
    // Centred in the panel's number box both ways, and large.
    EXPECT_DOUBLE_EQ(text->y, panel->y + 32);
    EXPECT_EQ(text->valign, VAlign::Middle);
    EXPECT_DOUBLE_EQ(text->scale_x, 2);
  }
}

TEST(ProgressionWin, CaptionStraightensTheTiltByHalfADegree) {
  struct Case {
    double start;
    int frames;
    double angle;
  } cases[] = {
      {7.5, 14, 0.5}, {7.5, 15, 0}, {7.5, 40, 0}, {-1, 2, 0},
      // A tilt off the half-degree grid never settles: it swings across 0.
      {0.3, 1, -0.2}, {0.3, 2, 0.3}, {0.3, 9, -0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " after " << c.frames);
    TestWorld t;
    t.add_empty_scene("tilt");
    t.start("tilt");
    t.w.create("win_title", 0, 0);
    t.w.view.angle = c.start;
    t.run(c.frames);
    EXPECT_NEAR(t.w.view.angle, c.angle, 1e-9);
  }
}

TEST(ProgressionWin, NextPressedBeforeItShowsUnlocksAndOpensTheSelect) {
  struct Case {
    double which;
    const char* key;
    const char* button;  // the level-select button it opens
    int frame;           // that button's picture
  } cases[] = {
      {2, "Level Two:", "level_two_button", 1},
      {8, "Level Eight:", "level_eight_button", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    WinRun r;
    r.begin(c.which, 0);
    r.run_until_frame(40);
    Entity* next = r.first("next");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->alpha, 0);  // still invisible
    test::click_on(r, *next);
    r.run(1);
    EXPECT_EQ(r.w.scene_name(), "room_level_choose");
    const std::string marker(marker_of(static_cast<int>(c.which)));
    const auto writes = test::unlock_writes(r);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0]["key"], c.key);
    EXPECT_EQ(writes[0]["value"], marker);
    EXPECT_EQ(IniFile::parse(r.save.read("Save.ini")).read_text("Unlocked", c.key, ""), marker);
    r.run(1);
    const Entity* button = r.first(c.button);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->sprite_name(), "spr_level");
    EXPECT_EQ(button->frame, c.frame);
  }
}

TEST(ProgressionWin, WithoutALevelToUnlockNextStaysAndMenuStillLeaves) {
  WinRun r;
  r.begin(0, 0);  // a level reached from the title that sets no level number
  r.run_until_frame(100);
  test::click_on(r, *r.first("next"));
  r.run(3);
  EXPECT_EQ(r.w.scene_name(), "progression_win");
  EXPECT_TRUE(test::unlock_writes(r).empty());
  EXPECT_FALSE(r.save.read("Save.ini").find("Unlocked") != std::string::npos);

  // A mouse merely resting on the menu button does not leave the win screen...
  const Entity::Box b = r.first("win_menu")->box();
  r.script("0 pointer " + std::to_string(b.l + 10) + " " + std::to_string(b.t + 10));
  r.run(5);
  EXPECT_EQ(r.w.scene_name(), "progression_win");
  // ...a click on it does.
  test::click_on(r, *r.first("win_menu"));
  r.run(1);
  EXPECT_EQ(r.w.scene_name(), "room_title_screen");
}

}  // namespace
}  // namespace zt
