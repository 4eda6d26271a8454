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
  // Walkers stand half a pixel off the grid and walk by their 32-pixel
  // bodies, shown or hidden. Floor 64..384: the body 32 ahead leaves it once
  // the walker's own edge is at the floor's edge (x 78.5 and 368.5).
  EXPECT_EQ(amin, 78.5);
  EXPECT_EQ(amax, 368.5);
  // Floor 512..1024 with an obstacle over 640..672: turns with its body
  // within 4 pixels of the obstacle's, 2.5 pixels off it.
  EXPECT_EQ(bmin, 690.5);
  EXPECT_EQ(bmax, 1008.5);
  EXPECT_EQ(cmin, 78.5);
  EXPECT_EQ(cmax, 368.5);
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

// A floor walker held at the scale a test gives it: its reveal is left out,
// since a reveal also turns its velocity.
class t_walker : public spike_move {
 public:
  void on_frame() override { patrol(+1); }
};

// Shown or hidden, a walker turns back at an obstacle 4 pixels from it and
// stops against a wall on its floor: the pen is the same whatever either
// side's reveal (and touch area) is. Each entity is held shown (scale 1) or
// hidden (scale 0) before every frame.
TEST_F(ElementsHazards, WalkerIsPennedShownOrHidden) {
  if (!Kinds::get().find("t_walker")) {
    Kinds::get().add<t_walker>({.name = "t_walker", .sprite = "spr_spike_move"});
    Kinds::get().finalise();
  }
  struct Case { const char* what; const char* blocker; bool walker_shown, blocker_shown; };
  const Case cases[] = {
      {"both shown", "obstancles", true, true},     {"walker hidden", "obstancles", false, true},
      {"obstacle hidden", "obstancles", true, false}, {"both hidden", "obstancles", false, false},
      {"wall, walker shown", "wall", true, true},   {"wall, walker hidden", "wall", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    floor(0, 1280, 320);
    auto* s = make<spike_move>("t_walker", 640, 320);  // first, so it probes before the obstacle's reveal
    const bool wall = std::string(c.blocker) == "wall";
    Entity* b = wall ? make("wall", 480, 288) : make(c.blocker, 496, 304);  // over 480..512 on the floor
    auto hold = [](Entity* e, bool shown) {
      e->alpha = e->scale_x = e->scale_y = shown ? 1 : 0;
      if (auto* sp = dynamic_cast<spike*>(e)) sp->appear = shown;
    };
    double least = 1e9;
    for (int i = 0; i < 200; ++i) {
      hold(s, c.walker_shown);
      if (!wall) hold(b, c.blocker_shown);
      t.run(1);
      least = std::min(least, s->x);
      ASSERT_EQ(s->y, 320);
    }
    const double gap = least - 16 - 512;  // the walker's left edge to the blocker's right
    if (wall) {
      EXPECT_EQ(s->x, 528.5);  // against it, for good
      EXPECT_EQ(s->vel_x, 0);
    } else {
      EXPECT_GT(gap, 0);
      EXPECT_LE(gap, 4);
      EXPECT_EQ(s->vel_x, 2);  // turned back and walking away
      EXPECT_GT(s->x, 600);
    }
    w.destroy_all("t_walker");
    w.destroy_all(c.blocker);
    w.destroy_all("wall");
    t.run(1);
  }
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
