// Patrolling, falling and crumbling hazards.
#include <algorithm>
#include "elements/hazards.h"
#include "elements_support.h"

namespace zt::test {
namespace {

class ElementsHazards : public ElementsTest {
 protected:
  void floor(double x0, double x1, double y) {
    for (double x = x0; x < x1; x += 32) make("wall", x, y);
  }
};

// With nobody near, the patrollers stay hidden (scale 0) and still keep to
// their floor or ceiling, turning where it ends, or at an obstacle.
TEST(ElementsPatrol, HiddenPatrollersKeepToTheirSurface) {
  register_element_test_kinds();
  TestWorld t;
  t.add_fixture("elements_patrol.tmj");
  t.start("elements_patrol");
  auto walkers = t.w.all("spike_move");
  ASSERT_EQ(walkers.size(), 2u);
  Entity* a = walkers[0];
  Entity* b = walkers[1];
  Entity* c = t.first("spike_move_fall");
  ASSERT_TRUE(c);
  double amin = 1e9, amax = -1e9, bmin = 1e9, bmax = -1e9, cmin = 1e9, cmax = -1e9;
  for (int i = 0; i < 400; ++i) {
    t.run(1);
    amin = std::min(amin, a->x), amax = std::max(amax, a->x);
    bmin = std::min(bmin, b->x), bmax = std::max(bmax, b->x);
    cmin = std::min(cmin, c->x), cmax = std::max(cmax, c->x);
    ASSERT_EQ(a->y, 320);
    ASSERT_EQ(b->y, 320);
    ASSERT_EQ(c->y, 64);
  }
  // Walkers stand half a pixel off the grid. Floor 64..384: the probe point
  // 32 ahead leaves it just past 96 and 352.
  EXPECT_EQ(amin, 94.5);
  EXPECT_EQ(amax, 352.5);
  // Floor 512..1024 with an obstacle over 640..672: turns 4 pixels off it.
  EXPECT_EQ(bmin, 674.5);
  EXPECT_EQ(bmax, 992.5);
  EXPECT_EQ(cmin, 94.5);
  EXPECT_EQ(cmax, 352.5);
  EXPECT_EQ(a->alpha, 0);
}

// In the air a patroller heads left and falls at most 10.5 pixels a frame.
TEST_F(ElementsHazards, AirborneWalkerHeadsLeftAndCapsItsFall) {
  Entity* s = make("spike_move", 2000, 0);
  double most = 0;
  for (int i = 0; i < 60; ++i) {
    double y0 = s->y;
    t.run(1);
    most = std::max(most, s->y - y0);
    EXPECT_EQ(s->vel_x, -2);
  }
  EXPECT_DOUBLE_EQ(most, 10.5);
}

// A shown walker that meets a solid block between two edges stops against it
// and stays: nothing sets its speed again.
TEST_F(ElementsHazards, WalkerStopsAgainstAWall) {
  floor(0, 640, 320);
  make("wall", 192, 288);  // a block on the floor
  auto* s = make<spike_move>("spike_move", 304, 320);
  s->alpha = s->scale_x = s->scale_y = 1;
  s->appear = 1;
  make("t_presence", 250, 200);  // near enough to keep it shown
  t.run(100);
  EXPECT_EQ(s->vel_x, 0);
  EXPECT_EQ(s->x, 240.5);
  t.run(20);
  EXPECT_EQ(s->x, 240.5);
  EXPECT_EQ(s->y, 320);
}

// The below test: the first master anywhere below, covering the spike's x.
TEST_F(ElementsHazards, FallingSpikeSetOffOnlyFromBelowInItsColumn) {
  struct Case { const char* what; double px, py; bool falls; };
  const Case cases[] = {
      {"500 below, covering x", 990, 600, true},
      {"500 below, edge just left of x", 968, 600, false},
      {"500 below, edge exactly at x", 1000, 600, true},
      {"above", 990, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* s = make<spike_fall>("spike_fall", 1000, 100);
    Entity* m = make("t_presence", c.px, c.py);
    t.run(3);
    EXPECT_EQ(s->fall, c.falls ? 1 : 0);
    EXPECT_EQ(s->y > 100, c.falls);
    s->destroy();
    m->destroy();
  }
}

// Walls break falling spikes only once they have been set off.
TEST_F(ElementsHazards, FallingSpikesBreakOnWallsOnlyOnceSetOff) {
  for (const char* kind : {"spike_fall", "spike_move_fall"}) {
    SCOPED_TRACE(kind);
    floor(900, 1100, 300);
    Entity* s = make(kind, 1000, 310);  // hidden: its point lies in the wall
    t.run(10);
    ASSERT_TRUE(s->alive);
    Entity* m = make("t_presence", 990, 700);
    int before = sounds("snd_crunchy");
    const EntityId id = s->id;  // a destroyed entity is freed after the phase: ask by id
    EXPECT_TRUE(t.run_until([&] { return w.find(id) == nullptr; }, 200));
    EXPECT_EQ(sounds("snd_crunchy"), before + 1);
    m->destroy();
    w.destroy_all("wall");
  }
}

// A ceiling walker drops when the presence passes under it and no longer walks.
TEST_F(ElementsHazards, CeilingWalkerDrops) {
  floor(800, 1200, 32);
  floor(800, 1200, 600);
  auto* s = make<spike_move_fall>("spike_move_fall", 1000, 64);
  t.run(5);
  EXPECT_EQ(s->state, 0);
  EXPECT_EQ(s->y, 64);
  make("t_presence", 960, 900);  // far below: it stays hidden as it falls
  t.run(1);
  EXPECT_EQ(s->state, 1);
  EXPECT_NEAR(s->vel_x, 0, 1e-9);
  double x = s->x;
  EXPECT_TRUE(t.run_until([&] { return !s->alive; }, 200));
  EXPECT_NEAR(s->x, x, 1e-9);
}

// wall_fall crumbles when the runner stands exactly 8 pixels right of its
// origin within 96 pixels; a runner stepping over that value leaves it.
TEST(ElementsCrumble, CrumblingWallOnTheExactLattice) {
  register_element_test_kinds();
  struct Case { double start_x; bool breaks; };
  for (const Case c : {Case{200, true}, Case{202, false}}) {
    SCOPED_TRACE(c.start_x);
    TestWorld t;
    t.add_empty_scene("t_crumble", 2000, 480);
    t.start("t_crumble");
    for (double x = 0; x < 1200; x += 32)
      if (x != 512) t.w.create("wall", x, 320);
    Entity* wf = t.w.create("wall_fall", 512, 320);  // in the floor; 8 right is 520 = 200 + 4k
    Entity* p = t.w.create("player", c.start_x, 304);
    ASSERT_TRUE(p);
    const EntityId wf_id = wf->id;
    t.run(110);
    EXPECT_EQ(t.w.find(wf_id) == nullptr, c.breaks);
    if (!c.breaks) {
      EXPECT_GT(p->x, 600);
    }
  }
}

// A hanging spike removes a runner it touches and falls on.
TEST_F(ElementsHazards, HangingSpikeRemovesTheRunner) {
  floor(0, 1200, 320);
  make("wall", 616, 288);  // holds the runner under the spike
  make("move_to_me", 100, 290);  // where the ghost flies
  auto* s = make<spike_fall>("spike_fall", 600, 100);
  Entity* p = make("player", 400, 304);
  ASSERT_TRUE(t.run_until([&] { return !p->alive; }, 200));
  EXPECT_EQ(s->fall, 1);
  EXPECT_TRUE(s->alive);
  double y = s->y;
  t.run(1);
  EXPECT_GT(s->y, y);
}

}  // namespace
}  // namespace zt::test
