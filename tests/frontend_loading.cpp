// The loading screen, the prompt and the blinking arrow.
#include "frontend/loading.h"
#include "test_support.h"

namespace zt {
namespace {

using test::TestWorld;

TEST(FrontendLoading, LastsThreeHundredEighteenFramesAndReadsTheStoredName) {
  TestWorld t;
  t.save.write("Save.ini", "[Player]\nName=Zq\n");
  // The live name differs from the stored one on purpose: ending up with Zq shows that the screen
  // took the name from the file.
  G().player_name = "Zqbyte";  // as the name box left it
  t.start("room_loading");
  Entity* bar = t.first("load_bar");
  ASSERT_NE(bar, nullptr);
  bool turned_at_180 = false;
  // The scene must still be up after each of the first 317 frames; the single frame run after the
  // loop is the 318th and has to leave.
  for (int f = 1; f <= 317; ++f) {
    t.run(1);
    ASSERT_EQ(t.w.scene_name(), "room_loading") << "frame " << f;
    if (f == 270) {
      EXPECT_EQ(t.count("fweee"), 1);
    }
    const double a = bar->angle;
    // The angle moves in whole steps of 3 within a half turn: 177 passes, while 178 would leave a
    // remainder of 1.
    EXPECT_TRUE(a >= 0 && a <= 180 && feq(std::fmod(a, 3), 0)) << a;
    turned_at_180 |= feq(a, 180);
  }
  EXPECT_TRUE(turned_at_180);
  EXPECT_EQ(G().player_name, "Zq");
  t.run(1);
  EXPECT_EQ(t.w.scene_name(), "room_intro");
}

TEST(FrontendLoading, PromptLeavesOnAnyKeyEvenBeforeItHasFadedIn) {
  TestWorld t;
  t.start("room_no_save");
  t.script("0 press z");
  t.run(1);
  EXPECT_EQ(t.w.scene_name(), "room_title_screen");
}

TEST(FrontendLoading, ArrowFiresOnEveryEnterButOneAtATimeFromThePad) {
  TestWorld t;
  t.add_empty_scene("fx_arrow");
  t.start("fx_arrow");
  Entity* a = t.w.create("arrow_one", 0, 0);
  EXPECT_FALSE(a->visible);
  t.run(9);
  EXPECT_TRUE(a->visible);
  // Two frames between presses are too few for an arrow to leave, so a count of three shows that
  // Enter does not wait for the earlier ones.
  for (int i = 0; i < 3; ++i) {
    t.tap(K_ENTER);
    t.run(2);
  }
  EXPECT_EQ(t.count("arrow_choose"), 3);
  t.script("0 pad button 3 down\n+1 pad button 3 up");
  t.run(2);
  EXPECT_EQ(t.count("arrow_choose"), 3) << "arrows in flight hold the pad back";

  TestWorld u;
  u.add_empty_scene("fx_arrow");
  u.start("fx_arrow");
  u.w.view.x = 100;
  Entity* b = u.w.create("arrow_one", 0, 0);
  // The x given to create is not kept: the arrow stands 384 right of the view's edge, here 100 +
  // 384 and later 300 + 384 = 684.
  EXPECT_DOUBLE_EQ(b->x, 484);
  u.script("0 pad button 3 down\n+1 pad button 3 up");
  u.run(2);
  EXPECT_EQ(u.count("arrow_choose"), 1);
  u.w.view.x = 300;
  u.run(1);
  EXPECT_DOUBLE_EQ(b->x, 684) << "it keeps its place in the view";
}

// On the loading screen the pad fires again once its arrow has flown out of
// the scene: one arrow in flight at a time, as often as the pad asks.
TEST(FrontendLoading, ThePadFiresAgainOnceItsArrowHasLeft) {
  TestWorld t;
  t.start("room_loading");
  ASSERT_EQ(t.count("arrow_one"), 1);
  t.run(10);
  int fired = 0;
  for (int shot = 0; shot < 3; ++shot) {
    SCOPED_TRACE(shot);
    t.script("0 pad button 3 down\n+1 pad button 3 up");
    t.run(2);
    EXPECT_EQ(t.count("arrow_choose"), 1);
    ++fired;
    ASSERT_TRUE(t.run_until([&] { return t.count("arrow_choose") == 0; }, 120)) << "gone once out of the scene";
  }
  // The arrows themselves are gone by now, so the shots are counted from the creation log.
  int created = 0;
  for (const auto& e : t.events("create")) created += e["kind"] == "arrow_choose";
  EXPECT_EQ(created, fired);
  // The screen leaves by itself at frame 318, so all three flights have to fit in before that.
  EXPECT_EQ(t.w.scene_name(), "room_loading");
}

}  // namespace
}  // namespace zt
