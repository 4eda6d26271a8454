// The Controls screen and controls.ini: a rebind is stored, read back at
// start-up and used in play; clashes are refused with a message; RESET
// restores the defaults; a damaged file gives the defaults and is kept aside.
#include <gtest/gtest.h>
#include "frontend/controls_screen.h"
#include "player_support.h"
#include "state/controls.h"

namespace zt {
namespace {

using test::TestWorld;

// The title scene with the Controls screen open over it, focus on its first row.
controls_panel* open_screen(TestWorld& t) {
  t.start("room_title_screen");
  t.w.destroy_all("press_title");  // the prompt's own buttons are no part of this
  t.run(2);
  auto* p = t.w.create<controls_panel>(t.w.view.x, t.w.view.y);
  t.run(2);
  t.tap(K_DOWN);  // shows the focus on the first row
  t.run(1);
  return p;
}

// Steps the focus down `rows` rows, presses Enter, then gives `input`.
void rebind(TestWorld& t, int rows, const std::string& input) {
  for (int i = 0; i < rows; ++i) {
    t.tap(K_DOWN);
    t.run(1);
  }
  t.tap(K_ENTER);
  t.run(2);
  t.script(input);
  t.run(2);
}

TEST(ControlsScreen, ARebindIsStoredReadBackAndUsed) {
  std::string stored;
  {
    TestWorld t;
    controls_panel* p = open_screen(t);
    rebind(t, 2, "0 tap space");  // Jump
    EXPECT_EQ(p->message, "Jump: Space");
    rebind(t, 1, "0 pad x down\n1 pad x up");  // Rewind, from Jump's row
    EXPECT_EQ(p->message, "Rewind: X button");
    stored = t.save.read("controls.ini");
  }
  EXPECT_NE(stored.find("jump=space"), std::string::npos) << stored;
  EXPECT_NE(stored.find("rewind=x"), std::string::npos) << stored;

  // A new run reads it at start-up and plays with it: Space jumps, the up
  // arrow no longer does; W keeps its own jump.
  for (const char* key : {"space", "up", "w"}) {
    TestWorld t;
    t.save.write("controls.ini", stored);
    t.boot();
    t.run(1);
    ASSERT_EQ(C()[Action::Jump].key, K_SPACE);
    ASSERT_EQ(C()[Action::Rewind].pad, PB_WEST);
    t.add_empty_scene("t_play", 1200, 480);
    t.start("t_play");
    for (double x = 0; x < 1200; x += 32) t.w.create("wall", x, test::kFloorTop);
    Entity* p = t.w.create("player", 320, test::kOnFloor);
    t.run(5);
    t.script(std::string("0 press ") + key);
    t.run(5);
    EXPECT_EQ(p->y < test::kOnFloor - 10, std::string(key) != "up") << key;
  }
}

TEST(ControlsScreen, ClashesAreRefusedWithAMessageAndResetRestores) {
  TestWorld t;
  controls_panel* p = open_screen(t);
  struct Try {
    int rows;          // down from the row the focus is on
    const char* input;
    const char* message;
  } tries[] = {
      {2, "0 tap d", "D is kept for Run right"},                  // Jump
      {0, "0 tap left", "Left arrow already does Run left"},      // still Jump, still waiting
      {0, "0 pad start down\n1 pad start up", "Start already does Pause"},
  };
  for (const Try& tr : tries) {
    if (tr.rows) {
      rebind(t, tr.rows, tr.input);
    } else {
      t.script(tr.input);
      t.run(2);
    }
    EXPECT_EQ(p->message, tr.message);
    EXPECT_EQ(p->message_bad, 1);
    EXPECT_EQ(p->listening, static_cast<int>(Action::Jump));
  }
  EXPECT_EQ(C()[Action::Jump].key, K_UP);
  EXPECT_EQ(C()[Action::Jump].pad, PB_SOUTH);
  t.tap(K_BACKSPACE);  // gives up waiting
  t.run(2);
  EXPECT_EQ(p->listening, -1);
  t.script("0 tap f");
  t.run(2);
  EXPECT_EQ(C()[Action::Jump].key, K_UP);

  rebind(t, 0, "0 tap j");  // the focus is still on Jump
  ASSERT_EQ(C()[Action::Jump].key, K_J);
  static_cast<controls_reset*>(t.first("controls_reset"))->on_press();
  EXPECT_EQ(C()[Action::Jump].key, K_UP);
  EXPECT_NE(t.save.read("controls.ini").find("jump=up"), std::string::npos);
  // BACK (Escape) returns to the options rows.
  t.tap(K_ESCAPE);
  t.run(2);
  EXPECT_FALSE(t.w.exists("controls_panel"));
  EXPECT_TRUE(t.w.exists("title_press_full"));
  EXPECT_TRUE(t.w.exists("controls_button"));
}

TEST(ControlsFile, ADamagedFileGivesTheDefaultsAndIsKeptAside) {
  const char* damaged[] = {
      "[keys]\njump=spacebar\n",                      // names no key
      "[keys]\njump=left\n",                          // clashes with run left
      "[pad]\npause=a\n",                             // clashes with jump
      "[keys]\njump=d\n",                             // a key the game keeps
      "[keys\njump=space\n",                          // not an INI line
  };
  for (const char* text : damaged) {
    TestWorld t;
    t.save.write("controls.ini", text);
    t.boot();
    t.run(1);
    for (int i = 0; i < kActions; ++i) {
      EXPECT_EQ(C().bind[static_cast<size_t>(i)].key, Controls::defaults()[static_cast<size_t>(i)].key) << text;
      EXPECT_EQ(C().bind[static_cast<size_t>(i)].pad, Controls::defaults()[static_cast<size_t>(i)].pad) << text;
    }
    EXPECT_EQ(t.save.read("controls.ini.damaged"), text);
    EXPECT_EQ(t.save.read("controls.ini"), text);  // left as it was until the player saves
  }
}

}  // namespace
}  // namespace zt
