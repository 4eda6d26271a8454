// The trail customisation: the cycles, the size limits, the random pick and
// the reset, each stored in Save.ini at once.
#include <cstdio>
#include "frontend/customise.h"
#include "runtime/contrast.h"
#include "test_support.h"

namespace zt {
namespace {

using test::TestWorld;

// Aims at the middle of the entity's box as it stands at the time of the call. The click is only
// queued through the script, so nothing happens until the caller runs a frame.
void click_on(TestWorld& t, const Entity& e) {
  const Entity::Box b = e.box();
  char buf[96];
  std::snprintf(buf, sizeof buf, "0 click %.3f %.3f", (b.l + b.r) / 2, (b.t + b.b) / 2);
  t.script(buf);
}

// Looks the button up again for each press and dereferences it unchecked, so the scene must hold
// one of that kind. The two frames after a click let it take effect before the next one is aimed.
void press(TestWorld& t, const char* kind, int times) {
  for (int i = 0; i < times; ++i) {
    click_on(t, *t.first(kind));
    t.run(2);
  }
}

// Parses the save afresh on each call, so a check through it sees what was really written and not
// the live values in G().
IniFile save_ini(TestWorld& t) { return IniFile::parse(t.save.read("Save.ini")); }

TEST(FrontendCustomise, ColourAndShapeCyclesComeBackAndStoreEachStep) {
  TestWorld t;
  t.start("rm_choose_color");
  press(t, "c2_button", 1);
  EXPECT_DOUBLE_EQ(G().c2, 8388736) << "green steps to purple";
  EXPECT_DOUBLE_EQ(save_ini(t).read_number("Color2", "Choosen", -1), 8388736);
  // One press came before, so four more make five and close the cycle of five colours, back at the
  // green it began with.
  press(t, "c2_button", 4);
  EXPECT_DOUBLE_EQ(G().c2, 32768);
  int writes = 0;
  // Only writes to this one key are counted: five presses must give five writes, so a press that
  // stored nothing or stored twice would show.
  for (const auto& e : t.events("ini")) writes += e["section"] == "Color2" && e["key"] == "Choosen";
  EXPECT_EQ(writes, 5);

  std::vector<double> seen;
  for (int i = 0; i < 9; ++i) {
    press(t, "shape_button", 1);
    seen.push_back(G().shape);
    EXPECT_DOUBLE_EQ(save_ini(t).read_number("Choose", "Shape", -1), G().shape);
  }
  // The ninth press brings back 8, the shape the screen starts with. The cycle holds 2 and 6,
  // which the random pick further down does not list, and leaves out 4.
  EXPECT_EQ(seen, (std::vector<double>{5, 2, 12, 9, 0, 6, 13, 3, 8}));
  EXPECT_EQ(static_cast<shape_button*>(t.first("shape_button"))->shape_choose, "Flare");
}

// The plate drawn just before a caption: opaque, so what lies behind never
// matters, and in a contrast of at least 4.5 to the caption's colour.
void expect_caption_reads(TestWorld& t, const std::string& caption) {
  t.w.draw_frame();
  const auto& cmds = t.w.scene_draw_list().cmds;
  // The list is walked in drawing order and this keeps the latest filled rectangle, so when the
  // caption turns up it points at the plate painted under it. Outlined rectangles do not count,
  // since they cover nothing.
  const DrawCmd* plate = nullptr;
  for (const DrawCmd& d : cmds) {
    if (d.type == DrawCmd::Rect && !d.outline) plate = &d;
    if (d.type == DrawCmd::Text && d.text == caption) {
      ASSERT_NE(plate, nullptr) << caption;
      EXPECT_DOUBLE_EQ(plate->alpha, 1) << caption;
      // The caption's x is taken as its middle, so half its width is subtracted to find the left
      // edge. A caption 60 wide at x 200 starts at 170, and the plate must start there or further
      // left.
      EXPECT_LE(plate->x, d.x - t.w.text_width(caption) / 2) << caption;
      EXPECT_GE(contrast_ratio(d.colour, plate->colour), 4.5) << caption << " in " << d.colour;
      // The first text that matches settles the check, whichever button drew it; the failure below
      // is reached only when no text matches.
      return;
    }
  }
  ADD_FAILURE() << "no caption " << caption;
}

TEST(FrontendCustomise, EveryCaptionReadsOnItsPlate) {
  TestWorld t;
  t.start("rm_choose_color");
  t.run(2);
  // The names stand in the order of the first button's cycle. Each is checked before the press
  // that moves on, so the list has to begin with the starting colour, Red.
  for (const char* c : {"Red", "Blue", "Green", "Purple", "Orange"}) {
    expect_caption_reads(t, c);
    press(t, "c1_button", 1);
  }
  for (int i = 0; i < 9; ++i) {
    expect_caption_reads(t, static_cast<shape_button*>(t.first("shape_button"))->shape_choose);
    press(t, "shape_button", 1);
  }
}

TEST(FrontendCustomise, ValuesOutsideTheTablesKeepCaptionsAndPressesDoNothing) {
  TestWorld t;
  // Both odd values are set before the scene starts, so the buttons are created with them. Neither
  // is a step of its cycle, so a press finds nothing to move on from.
  G().shape = 4;  // star
  G().c1 = 777;
  t.start("rm_choose_color");
  t.run(1);
  press(t, "shape_button", 1);
  press(t, "c1_button", 1);
  EXPECT_DOUBLE_EQ(G().shape, 4);
  EXPECT_DOUBLE_EQ(G().c1, 777);
  EXPECT_EQ(static_cast<shape_button*>(t.first("shape_button"))->shape_choose, "Flare");
  EXPECT_EQ(static_cast<c1_button*>(t.first("c1_button"))->color_choose, "");
  // An empty log shows that a press without effect does not even write the old value back.
  EXPECT_TRUE(t.events("ini").empty());
}

// Only A, Shift, Enter and the buttons change the trail: Space, with the
// buttons shown, changes and stores nothing.
TEST(FrontendCustomise, SpaceChangesNothing) {
  TestWorld t;
  t.start("rm_choose_color");
  t.run(60);
  t.tap(K_SPACE);
  t.run(3);
  EXPECT_DOUBLE_EQ(G().c1, 255);
  EXPECT_TRUE(t.events("ini").empty());
  EXPECT_EQ(t.w.scene_name(), "rm_choose_color");
}

TEST(FrontendCustomise, SizeStepsStopAtTheirLimitsOnlyOnTheGrid) {
  struct Row {
    const char* button;
    int allowed;  // presses from 0.7 before the refusal
    double limit;
  };
  // A press moves the size by 0.1: six steps lead from 0.7 down to 0.1, and 43 lead from 0.7 up to
  // 5. Sums of 0.1 are not exact in binary, hence feq rather than a plain comparison.
  for (const Row r : {Row{"decrease", 6, 0.1}, Row{"increase", 43, 5}}) {
    TestWorld t;
    t.start("rm_choose_color");
    press(t, r.button, r.allowed);
    EXPECT_TRUE(feq(G().size, r.limit)) << r.button << " " << G().size;
    EXPECT_TRUE(feq(save_ini(t).read_number("Size", "Numb", -1), r.limit));
    // The log keeps the sounds of the earlier presses too, so the search below starts at this
    // count and hears only the refused press.
    const size_t cannot_before = t.events("sound").size();
    press(t, r.button, 1);
    EXPECT_TRUE(feq(G().size, r.limit)) << "refused at the limit";
    bool cannot = false;
    const auto snd = t.events("sound");
    for (size_t i = cannot_before; i < snd.size(); ++i) cannot |= snd[i]["name"] == "snd_cannot";
    EXPECT_TRUE(cannot) << r.button;
    EXPECT_EQ(static_cast<size_button*>(t.first(r.button))->can_press, 0);
  }
  // Off the grid the limit is never met: the size goes on below zero.
  TestWorld t;
  G().size = 0.25;
  t.start("rm_choose_color");
  // The three steps give 0.15, 0.05 and -0.05, passing 0.1 without ever being equal to it.
  press(t, "decrease", 3);
  EXPECT_TRUE(feq(G().size, -0.05));
}

TEST(FrontendCustomise, RandomPickAndResetByKeysAndButton) {
  TestWorld t;
  t.start("rm_choose_color");
  // Red sits in the low byte of these numbers: 255 is Red, while 16711680, which is 255 * 65536,
  // is Blue.
  const std::vector<double> colours = {255, 16711680, 8388736, 4235519, 32768};
  const std::vector<double> shapes = {8, 5, 3, 0, 12, 13, 9};
  auto in = [](const std::vector<double>& v, double x) { return std::find(v.begin(), v.end(), x) != v.end(); };
  for (int i = 0; i < 30; ++i) {
    t.tap(K_A);
    t.run(2);
    const GameState& g = G();
    EXPECT_TRUE(in(colours, g.c1) && in(colours, g.c2) && in(colours, g.c3));
    EXPECT_TRUE(in(shapes, g.shape)) << g.shape;
    EXPECT_GE(g.size, 0);
    EXPECT_LT(g.size, 5);
    const IniFile ini = save_ini(t);
    EXPECT_DOUBLE_EQ(ini.read_number("Color3", "Choosen", -1), g.c3);
    // The picked size can be any fraction, so the file must keep enough digits for the number to
    // read back the same.
    EXPECT_DOUBLE_EQ(ini.read_number("Size", "Numb", -1), g.size) << "stored exactly";
  }
  // Shared by both ways to reset. It looks at the live values, the captions on the buttons and the
  // stored size, since a reset that missed one of them would leave the screen and the save in
  // disagreement.
  auto check_default = [&](const char* how) {
    t.run(1);
    const GameState& g = G();
    EXPECT_DOUBLE_EQ(g.c1, 255) << how;
    EXPECT_DOUBLE_EQ(g.c2, 32768) << how;
    EXPECT_DOUBLE_EQ(g.c3, 16711680) << how;
    EXPECT_DOUBLE_EQ(g.shape, 8) << how;
    EXPECT_DOUBLE_EQ(g.size, 0.7) << how;
    EXPECT_EQ(static_cast<c1_button*>(t.first("c1_button"))->color_choose, "Red") << how;
    EXPECT_EQ(static_cast<c2_button*>(t.first("c2_button"))->color_choose, "Green") << how;
    EXPECT_EQ(static_cast<c3_button*>(t.first("c3_button"))->color_choose, "Blue") << how;
    EXPECT_EQ(static_cast<shape_button*>(t.first("shape_button"))->shape_choose, "Flare") << how;
    EXPECT_DOUBLE_EQ(save_ini(t).read_number("Size", "Numb", -1), 0.7) << how;
  };
  t.tap(K_SHIFT);
  t.run(1);
  check_default("shift");
  // A new random pick gives the button something to undo; without it the defaults from Shift would
  // still be in place and the check would prove little.
  t.tap(K_A);
  t.run(2);
  press(t, "object166", 1);
  check_default("reset button");

  t.tap(K_ENTER);
  t.run(2);
  EXPECT_EQ(t.w.scene_name(), "room_loading");
}

}  // namespace
}  // namespace zt
