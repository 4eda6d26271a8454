// Gamepad play: the pad runs, jumps, rewinds and pauses through the same
// input layer that scripts drive; two pads and the keyboard never fight; a
// pad pulled out leaves nothing held.
#include <gtest/gtest.h>
#include "../tools/level_check.h"
#include "player_support.h"
#include "state/controls.h"
#include <cstdio>
#include "runtime/sdl/pad_mappings.h"
#include "test_support.h"

namespace zt {
namespace {

using test::kOnFloor;
using test::RunnerWorld;

TEST(PadPlay, LevelOneIsWonWithPadLinesOnly) {
  std::string err;
  auto script = levels::load_script(test::test_dir() + "/replays/pad_level_one.txt", err);
  ASSERT_TRUE(script) << err;
  ASSERT_FALSE(script->events.empty());
  for (const ScriptEvent& e : script->events) ASSERT_EQ(e.type, ScriptEvent::Pad) << format_script_event(e);
  const levels::ReplayResult r = levels::run_replay("level_one", *script, 3000);
  EXPECT_TRUE(r.reached) << r.note;
  EXPECT_EQ(r.deaths, 0);
  std::cout << "[ replay   ] level_one by pad: goal in " << r.frames << " frames\n";
}

// Each level action on its default pad input, as a script line would give it.
TEST(PadPlay, PadButtonsAndStickDriveTheRunner) {
  struct Case {
    const char* lines;
    double dx;     // over 10 frames, standing on a floor, running right
    bool airborne;
    bool rewinding;
  } cases[] = {
      {"", 40, false, false},
      {"0 pad dpad_right down", 80, false, false},  // adds to the run, as the right arrow does
      {"0 pad stick right down", 80, false, false},
      {"0 pad dpad_left down", 0, false, false},    // holds it still, as the left arrow does
      {"0 pad stick left down", 0, false, false},
      {"0 pad a down", 40, true, false},            // jumps and keeps rising while held
      {"0 pad rb down", -1, false, true},           // rewinds while held
  };
  for (const Case& c : cases) {
    RunnerWorld t;
    t.floor();
    player* p = t.spawn(320);
    t.run(20);
    const double x0 = p->x;
    if (*c.lines) t.script(c.lines);
    t.run(10);
    if (c.dx >= 0) {
      EXPECT_DOUBLE_EQ(p->x - x0, c.dx) << c.lines;
    }
    EXPECT_EQ(p->y < kOnFloor - 20, c.airborne) << c.lines;
    EXPECT_EQ(p->time_travel == 1, c.rewinding) << c.lines;
    if (c.rewinding) {
      EXPECT_LT(p->x, x0) << c.lines;
    }
  }
}

TEST(PadPlay, StartPausesALevel) {
  test::TestWorld t;
  t.start("level_one");
  t.run(5);
  t.script("0 pad start down\n1 pad start up");
  EXPECT_TRUE(t.run_until([&] { return t.w.scene_name() == "rm_paused"; }, 5));
}

// Two pads and the keyboard at once: a button is held while any pad holds
// it, pressed once when the first takes it, released when the last lets go.
TEST(PadPlay, TwoPadsAndTheKeyboardNeverConflict) {
  RunnerWorld t;
  t.floor();
  player* p = t.spawn(320);
  t.run(20);
  t.script("0 pad 1 rb down\n2 pad 2 rb down\n4 pad 2 rb up\n6 pad 1 rb up");
  int pressed = 0, released = 0;
  std::vector<bool> rewinding;
  for (int i = 0; i < 8; ++i) {
    t.run(1);
    pressed += t.w.pad_pressed(PB_RB);
    released += t.w.pad_released(PB_RB);
    rewinding.push_back(p->time_travel == 1);
  }
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(rewinding, (std::vector<bool>{true, true, true, true, true, true, false, false}));

  // The stick of one pad held right while the other pushes left and the
  // keyboard holds right too: each source counts on its own.
  t.script("0 pad 1 stick right down\n0 pad 2 stick left down\n0 press right\n3 pad 2 stick left up\n3 release right");
  t.run(3);
  EXPECT_TRUE(t.w.stick_held(STICK_RIGHT));
  EXPECT_TRUE(t.w.stick_held(STICK_LEFT));
  t.run(1);
  EXPECT_TRUE(t.w.stick_held(STICK_RIGHT));
  EXPECT_FALSE(t.w.stick_held(STICK_LEFT));
  EXPECT_FALSE(t.w.key_held(K_RIGHT));
}

// A pad unplugged in the middle of a jump and a rewind: what it held is let
// go at once and the level runs on.
TEST(PadPlay, APadPulledOutLeavesNothingHeld) {
  RunnerWorld t;
  t.floor();
  player* p = t.spawn(320);
  t.run(20);
  t.script("0 pad 2 rb down\n0 pad 2 stick right down\n0 pad 1 a down");
  t.run(3);
  ASSERT_EQ(p->time_travel, 1);
  t.w.input.pad_gone(1);  // the second pad
  EXPECT_FALSE(t.w.pad_held(PB_RB));
  EXPECT_TRUE(t.w.pad_released(PB_RB));
  EXPECT_FALSE(t.w.stick_held(STICK_RIGHT));
  EXPECT_TRUE(t.w.pad_held(PB_SOUTH));  // the first pad still holds its button
  t.run(1);
  EXPECT_EQ(p->time_travel, 0);
  t.run(30);
  EXPECT_TRUE(t.runner());
}

TEST(PadScript, NamedButtonsSticksAndPadNumbersReadAndWriteBack) {
  struct Case {
    const char* line;
    int button, pad;
    bool down;
    const char* written;
  } cases[] = {
      {"5 pad button 3 down", PB_SOUTH, 0, true, "5 pad a down"},
      {"5 pad stick left up", -1, 0, false, "5 pad stick left up"},
      {"5 pad stick down down", -4, 0, true, "5 pad stick down down"},
      {"5 pad A down", PB_SOUTH, 0, true, "5 pad a down"},
      {"5 pad dpad_left down", PB_DPAD_LEFT, 0, true, "5 pad dpad_left down"},
      {"5 pad 2 start up", PB_START, 1, false, "5 pad 2 start up"},
      {"5 pad 4 button 0 down", 0, 3, true, "5 pad 4 button 0 down"},
      {"5 pad 2 stick right down", -2, 1, true, "5 pad 2 stick right down"},
  };
  for (const Case& c : cases) {
    std::string err;
    auto s = parse_input_script(c.line, err);
    ASSERT_TRUE(s) << c.line << ": " << err;
    ASSERT_EQ(s->events.size(), 1u);
    const ScriptEvent& e = s->events[0];
    EXPECT_EQ(e.button, c.button) << c.line;
    EXPECT_EQ(e.pad, c.pad) << c.line;
    EXPECT_EQ(e.down, c.down) << c.line;
    EXPECT_EQ(format_script_event(e), c.written);
  }
  for (const char* bad : {"5 pad 5 a down", "5 pad 0 a down", "5 pad z down", "5 pad stick middle down",
                          "5 pad a sideways", "5 pad button 18 down", "5 pad 2 down"}) {
    std::string err;
    EXPECT_FALSE(parse_input_script(bad, err)) << bad;
    EXPECT_NE(err.find("line 1"), std::string::npos) << bad;
  }
}

}  // namespace
}  // namespace zt

namespace zt {
namespace {

// The player's mapping file is read into a table, each line by its GUID,
// and only a plugged-in controller's mapping goes to SDL: however many lines
// it holds, the start does not wait on them.
TEST(PadMappingsFile, ReadByGuidForThisPlatformOnly) {
  PadMappings m;
  m.parse("# a comment\n"
          "03000000de280000ff11000001000000,Steam,a:b0,platform:Linux,\r\n"
          "03000000de280000ff11000001000000,Steam again,a:b1,platform:Linux,\n"
          "030000005e0400008e02000000000000,Box,a:b0,platform:Windows,\n"
          "not-a-guid,Bad,a:b0,\n"
          "03000000AABB0000CCDD000000000000,Upper,a:b0,\n",
          "Linux");
  EXPECT_EQ(m.size(), 2u);
  ASSERT_TRUE(m.find("03000000de280000ff11000001000000"));
  EXPECT_EQ(*m.find("03000000de280000ff11000001000000"), "03000000de280000ff11000001000000,Steam again,a:b1,platform:Linux,");
  EXPECT_FALSE(m.find("030000005e0400008e02000000000000")) << "another platform's";
  EXPECT_TRUE(m.find("03001234aabb0000ccdd000000000000")) << "a GUID with SDL's name checksum";
}

TEST(PadMappingsFile, ThousandsOfLinesStartQuietlyAndAnOversizedFileIsSaid) {
  test::TempDir save;
  std::string text;
  char line[96];
  for (int i = 0; i < 60944; ++i) {
    std::snprintf(line, sizeof line, "0300%028x,P%d,a:b0,b:b1,platform:Linux,\n", i * 7919, i);
    text += line;
  }
  ASSERT_LT(text.size(), PadMappings::kMaxBytes);
  save.write("gamecontrollerdb.txt", text);
  // A window on SDL's dummy driver: mappings are read only with a window.
  // (How long the start takes is a figure for the benchmarks and the notes,
  // not for a test that a loaded or sanitised build would make flaky.)
  const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(ZANTREL_BIN) +
                          " --frames 2 --save-dir ";
  const test::CommandResult r = test::run_command(cmd + save.str());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("mappings"), std::string::npos) << r.out;

  save.write("gamecontrollerdb.txt", std::string(PadMappings::kMaxBytes + 1, '#'));
  const test::CommandResult big = test::run_command(cmd + save.str());
  EXPECT_EQ(big.status, 0) << big.out;
  EXPECT_NE(big.out.find("gamecontrollerdb.txt are not used: larger than 4194304 bytes"), std::string::npos) << big.out;
}

}  // namespace
}  // namespace zt
