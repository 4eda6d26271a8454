// The splash: the logo scene, the maker's card and the title card run on
// frame timers alone.
#include "frontend/splash.h"
#include "test_support.h"

namespace zt {
namespace {

using test::TestWorld;

// In which frame after `start` (the first frame after it is 1) the game
// changed to scene `to`; -1 if it did not.
int64_t frames_until_scene(TestWorld& t, int64_t start, const std::string& to) {
  for (const auto& e : t.events("scene"))
    if (e["to"] == to) return e["frame"].get<int64_t>() - start + 1;
  return -1;
}

TEST(FrontendSplash, LogoGrowsInAndLeavesAtFrame32AtOpacityPointNine) {
  TestWorld t;
  t.start("room_logo");
  Entity* l = t.first("logo");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(t.count("title_jump_spark"), 4);
  EXPECT_EQ(t.count("logo_jump"), 1);

  // Keep the logo past its leave tick to see the state it changes scene in.
  t.run(15);
  EXPECT_EQ(t.count("title_jump_spark"), 4);
  EXPECT_DOUBLE_EQ(l->alpha, 0);
  t.run(1);  // frame 16: sparks gone, scale reaches 1 at the first tick
  EXPECT_EQ(t.count("title_jump_spark"), 0);
  EXPECT_TRUE(feq(l->scale_x, 1));
  EXPECT_TRUE(feq(l->alpha, 0.1));
  t.run(15);  // frame 31
  EXPECT_TRUE(feq(l->alpha, 0.8));
  EXPECT_TRUE(feq(l->scale_x, 1)) << "the scale is not raised past 1";
  l->timer[1] = -1;  // hold the scene for one more frame
  t.run(1);          // frame 32: the state the logo leaves in
  EXPECT_TRUE(feq(l->alpha, 0.9));
  EXPECT_TRUE(feq(l->scale_x, 1));
  EXPECT_TRUE(feq(l->scale_y, 1));

  // Unheld, the change comes at frame 32 and lands on the maker's card.
  TestWorld u;
  u.start("room_logo");
  const int64_t s2 = u.w.frame_count;
  u.run(40);
  EXPECT_EQ(u.w.scene_name(), "room_presents");
  EXPECT_EQ(frames_until_scene(u, s2, "room_presents"), 32);
}

TEST(FrontendSplash, LogoJumpStepsItsFramesThenFadesWithoutEnd) {
  TestWorld t;
  t.add_empty_scene("fx_jump");
  t.start("fx_jump");
  Entity* j = t.w.create("logo_jump", 320, 240);
  struct Row {
    int at;
    double frame;
    bool fading;
  };
  const Row rows[] = {{2, 0, false}, {3, 1, false}, {23, 1, false}, {24, 2, false},
                      {47, 2, false}, {48, 3, false}, {59, 3, false}, {60, 0, true}};
  int done = 0;
  for (const Row& r : rows) {
    t.run(r.at - done);
    done = r.at;
    EXPECT_DOUBLE_EQ(j->frame, r.frame) << "frame " << r.at;
    EXPECT_EQ(static_cast<logo_jump*>(j)->disappear, r.fading ? 1 : 0) << "frame " << r.at;
  }
  t.run(30);
  EXPECT_LT(j->alpha, 0) << "the fade keeps going below 0";
  EXPECT_TRUE(j->alive);
}

TEST(FrontendSplash, SparkWithNoFreeSpotStaysWhereItWasCreated) {
  TestWorld t;
  t.add_empty_scene("fx_full", 64, 64);
  t.start("fx_full");
  // Solid blocks cover the whole scene.
  for (int x : {0, 32})
    for (int y : {0, 32}) t.w.create("wall_title", x, y);
  Entity* s = t.w.create("title_jump_spark", 17, 23);
  EXPECT_DOUBLE_EQ(s->x, 17);
  EXPECT_DOUBLE_EQ(s->y, 23);

  // In an open scene it lands on a whole pixel with its box inside.
  TestWorld o;
  o.add_empty_scene("fx_open", 640, 480);
  o.start("fx_open");
  for (int i = 0; i < 20; ++i) {
    Entity* p = o.w.create("title_jump_spark", -500, -500);
    const Entity::Box b = p->box();
    EXPECT_GE(b.l, 0);
    EXPECT_GE(b.t, 0);
    EXPECT_LE(b.r, 640);
    EXPECT_LE(b.b, 480);
    EXPECT_DOUBLE_EQ(p->x, std::floor(p->x));
  }
}

TEST(FrontendSplash, MakersCardBringsExactlyOneTitleCardThenTheTitleScene) {
  TestWorld t;
  t.start("room_presents");
  Entity* card = t.first("quorv_presents");
  ASSERT_NE(card, nullptr);
  t.run(82);
  EXPECT_TRUE(feq(card->alpha, 1));
  t.run(191 - 82);
  EXPECT_EQ(t.count("game_title"), 0);
  t.run(1);  // frame 192
  EXPECT_EQ(t.count("game_title"), 1);
  t.run(80);  // the card stays below -1 and must not make a second one
  EXPECT_EQ(t.count("game_title"), 1);
  Entity* title = t.first("game_title");
  EXPECT_TRUE(feq(title->alpha, 1));
  t.run(16);
  EXPECT_EQ(t.w.scene_name(), "room_title_screen");
  // The title card leaves 96 frames after its creation at frame 192.
  TestWorld u;
  u.start("room_presents");
  const int64_t s0 = u.w.frame_count;
  u.run(300);
  EXPECT_EQ(frames_until_scene(u, s0, "room_title_screen"), 192 + 96);
}

}  // namespace
}  // namespace zt
