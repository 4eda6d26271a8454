// The options panel: the how-to swap and the background colour cycle.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include "frontend/options.h"
#include "runtime/contrast.h"
#include "test_support.h"

namespace zt {
namespace {

using test::TestWorld;

// Queues a click on the middle of the entity's box, in scene coordinates; the caller has to run a
// frame for it to land.
void click_on(TestWorld& t, const Entity& e) {
  const Entity::Box b = e.box();
  char buf[96];
  std::snprintf(buf, sizeof buf, "0 click %.3f %.3f", (b.l + b.r) / 2, (b.t + b.b) / 2);
  t.script(buf);
}

// The options grid as first shown, in a plain scene seen from its corner.
void grid_scene(TestWorld& t) {
  t.add_empty_scene("fx_options", 2560, 1600);
  t.start("fx_options");
  t.w.view.x = 1824;
  t.w.view.y = 544;
  create_options_grid(t.w);
}

TEST(FrontendOptions, BackgroundButtonCyclesFiveColoursAndStoresEach) {
  TestWorld t;
  grid_scene(t);
  t.run(1);
  Entity* b = t.first("bg_color");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(static_cast<bg_color*>(b)->color_choose, "Black");
  const double cycle[] = {16776960, 16711935, 4210752, 128, 0};
  const char* captions[] = {"AQUA", "Fuchsia", "Gray", "Maroon", "Black"};
  // On the screen the five names share one letter case.
  const char* shown[] = {"Aqua", "Fuchsia", "Gray", "Maroon", "Black"};
  for (int i = 0; i < 5; ++i) {
    click_on(t, *b);
    t.run(1);
    EXPECT_DOUBLE_EQ(G().BG, cycle[i]);
    EXPECT_EQ(t.w.background, static_cast<Colour>(cycle[i])) << "the background changes in the press frame";
    EXPECT_EQ(static_cast<bg_color*>(b)->color_choose, captions[i]);
    t.w.draw_frame();
    bool drawn = false;
    for (const DrawCmd& c : t.w.scene_draw_list().cmds) drawn = drawn || (c.type == DrawCmd::Text && c.text == shown[i]);
    EXPECT_TRUE(drawn) << shown[i];
    t.run(1);
  }
  const auto writes = t.events("ini");
  ASSERT_EQ(writes.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(writes[i]["section"], "BG");
    EXPECT_EQ(writes[i]["key"], "color");
    EXPECT_DOUBLE_EQ(writes[i]["value"].get<double>(), cycle[i]);
  }
  IniFile ini = IniFile::parse(t.save.read("Save.ini"));
  EXPECT_DOUBLE_EQ(ini.read_number("BG", "color", -1), 0);
}

// Each background caption stands on an opaque plate of good contrast, so it
// reads whichever of the five colours the scene behind it has taken.
TEST(FrontendOptions, BackgroundCaptionReadsOnEveryBackgroundItOffers) {
  TestWorld t;
  grid_scene(t);
  t.run(1);
  Entity* b = t.first("bg_color");
  for (int i = 0; i < 5; ++i) {
    const std::string caption = static_cast<bg_color*>(b)->color_choose;
    t.w.draw_frame();
    const DrawCmd* plate = nullptr;
    const DrawCmd* text = nullptr;
    for (const DrawCmd& d : t.w.scene_draw_list().cmds) {
      if (d.type == DrawCmd::Rect && !d.outline && !text) plate = &d;
      // The caption as written (one letter case for all five names).
      const bool same = std::equal(d.text.begin(), d.text.end(), caption.begin(), caption.end(),
                                   [](char a, char c) { return std::tolower(a) == std::tolower(c); });
      if (d.type == DrawCmd::Text && same) text = &d;
    }
    ASSERT_NE(text, nullptr) << caption;
    ASSERT_NE(plate, nullptr) << caption;
    EXPECT_DOUBLE_EQ(plate->alpha, 1) << caption;
    EXPECT_GE(contrast_ratio(text->colour, plate->colour), 4.5) << caption;
    click_on(t, *b);
    t.run(1);
  }
}

TEST(FrontendOptions, StoredBackgroundOutsideTheCycleIsShownButInert) {
  TestWorld t;
  // Set before the grid is built, so the button is created with a colour that is not in its cycle.
  // The scene still shows that colour, but the caption stays empty and a press changes and stores
  // nothing.
  G().BG = 12345;
  grid_scene(t);
  t.run(1);
  auto* b = static_cast<bg_color*>(t.first("bg_color"));
  EXPECT_EQ(t.w.background, 12345);
  EXPECT_EQ(b->color_choose, "");
  click_on(*&t, *b);
  t.run(2);
  EXPECT_DOUBLE_EQ(G().BG, 12345);
  EXPECT_TRUE(t.events("ini").empty());
}

TEST(FrontendOptions, HowToSwapsTheGridAndEnterBringsItBackFadingAgain) {
  TestWorld t;
  grid_scene(t);
  t.run(20);
  click_on(t, *t.first("title_press_2"));
  t.run(1);
  EXPECT_EQ(t.count("titlle_how_play"), 1);
  // All seven kinds of the grid must be gone, or parts of it would remain together with the how-to
  // panel.
  for (const char* k : {"title_screen_full", "how_to_play", "title_press_full", "title_press_2",
                        "title_change_music", "BG_choose", "bg_color"})
    EXPECT_EQ(t.count(k), 0) << k;
  auto* panel = static_cast<titlle_how_play*>(t.first("titlle_how_play"));
  EXPECT_DOUBLE_EQ(panel->tw.text_alpha, 1);
  EXPECT_DOUBLE_EQ(panel->tw.spd, 1.8);

  // Enter, even with the camera elsewhere.
  t.w.view.x = 0;
  // With the view at the corner of the scene, the button must still come back at 2176, 704. That
  // shows the grid is rebuilt at fixed places and not relative to the camera.
  t.w.view.y = 0;
  t.tap(K_ENTER);
  t.run(1);
  EXPECT_EQ(t.count("titlle_how_play"), 0);
  Entity* label = t.first("title_screen_full");
  Entity* button = t.first("title_press_full");
  ASSERT_NE(label, nullptr);
  ASSERT_NE(button, nullptr);
  EXPECT_DOUBLE_EQ(button->x, 2176);
  EXPECT_DOUBLE_EQ(button->y, 704);
  EXPECT_DOUBLE_EQ(button->alpha, 0);
  // The fade has a delay: the button is still at 0 after these eleven frames and takes its first
  // step of 0.1 on the next one.
  t.run(11);
  EXPECT_DOUBLE_EQ(button->alpha, 0);
  t.run(1);
  EXPECT_TRUE(feq(button->alpha, 0.1));
  // The labels stop once past opaque; the buttons keep rising.
  t.run(40);
  // A label at 1.0 is not yet past opaque, so it takes one more step to 1.1 and stops; the tiny
  // margin allows for rounding in the sums.
  EXPECT_LE(label->alpha, 1.1 + 1e-9);
  // Forty more steps of 0.1 on top of the first give about 4.1, so a button that stopped at opaque
  // as the labels do would fail here.
  EXPECT_GT(button->alpha, 4);
}

}  // namespace
}  // namespace zt
