// The proximity reveal and the standing hazards.
#include <set>
#include "elements/hazards.h"
#include "elements/switches.h"
#include "elements_support.h"

namespace zt::test {
namespace {

class ElementsReveal : public ElementsTest {
 protected:
  t_presence* who = nullptr;

  // Puts the presence `d` pixels to the right of e's box as it is now.
  void place_at_gap(Entity& e, double d) {
    if (!who) who = make<t_presence>("t_presence", 0, 0);
    who->x = e.box().r + d;
    who->y = e.y - 10;
  }
  void send_far() {
    if (who) who->x = -100000;
  }
  bool shown(const Entity& e) const { return feq(e.alpha, 1); }
  bool hidden(const Entity& e) const { return feq(e.alpha, 0); }
};

// Both distance tests are strict, and each kind uses its own radius.
TEST_F(ElementsReveal, StrictRadiusPerKind) {
  struct Case { const char* kind; double gap; bool shows; };
  const Case cases[] = {
      {"spike", 300, false},      {"spike", 299.5, true},      {"spike", 250, true},
      {"spike_down", 250, false}, {"spike_down", 191.5, true}, {"obstancles", 301, true},
      {"spike", 301, false},      {"obstancles", 302, false},  {"back", 192, false},
      {"back", 191, true},        {"portal", 191, true},       {"spike_fall", 128, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(c.gap));
    Entity* e = make(c.kind, 1000, 500);
    place_at_gap(*e, c.gap);
    t.run(12);
    EXPECT_EQ(shown(*e), c.shows);
    EXPECT_EQ(hidden(*e), !c.shows);
    e->destroy();
  }
}

// A shown spike whose presence stands exactly at the radius keeps showing;
// one pixel farther it fades.
TEST_F(ElementsReveal, ShownSpikeAtExactlyTheRadiusStays) {
  Entity* s = make("spike", 1000, 500);
  place_at_gap(*s, 10);
  t.run(10);
  ASSERT_TRUE(shown(*s));
  place_at_gap(*s, 300);
  t.run(15);
  EXPECT_TRUE(shown(*s));
  place_at_gap(*s, 301);
  t.run(1);
  EXPECT_LT(s->alpha, 1 - 0.05);
}

// Ten steps of 0.1 reach 1 exactly as the game counts, never 1.1, and ten
// steps back reach 0 without a negative (mirrored) scale. Five steps of 0.2
// behave the same.
TEST_F(ElementsReveal, StepsLandOnOneAndZero) {
  struct Case { const char* kind; int steps; };
  for (const Case c : {Case{"spike", 10}, Case{"back", 5}}) {
    SCOPED_TRACE(c.kind);
    Entity* e = make(c.kind, 1000, 500);
    place_at_gap(*e, 5);
    t.run(c.steps - 1);
    EXPECT_FALSE(shown(*e));
    t.run(1);
    EXPECT_TRUE(shown(*e));
    t.run(5);
    EXPECT_TRUE(feq(e->scale_x, 1) && e->scale_x < 1.05) << e->scale_x;
    EXPECT_DOUBLE_EQ(e->scale_x, e->scale_y);
    send_far();
    t.run(c.steps - 1);
    EXPECT_FALSE(hidden(*e));
    t.run(1);
    EXPECT_TRUE(hidden(*e));
    t.run(5);
    EXPECT_GE(e->scale_x, 0);
    EXPECT_GE(e->alpha, 0);
    EXPECT_TRUE(feq(e->scale_x, 0));
    e->destroy();
    who = nullptr;
    w.destroy_all("t_presence");
  }
}

// A reveal that has begun runs to its end when the presence leaves, and the
// fade starts in the very next frame; a fade runs out before a new reveal.
TEST_F(ElementsReveal, BegunRevealOrFadeRunsToItsEnd) {
  Entity* s = make("spike", 1000, 500);
  place_at_gap(*s, 5);
  t.run(4);
  send_far();
  t.run(6);
  EXPECT_TRUE(shown(*s));
  auto* sp = static_cast<spike*>(s);
  EXPECT_EQ(sp->appear, 1);
  t.run(1);
  EXPECT_EQ(sp->appear, 0);
  EXPECT_NEAR(s->alpha, 0.9, 1e-9);
  // Come back mid-fade: it still fades out, then shows again.
  t.run(3);
  place_at_gap(*s, 5);
  t.run(6);
  EXPECT_TRUE(hidden(*s));
  t.run(1);
  EXPECT_NEAR(s->alpha, 0.1, 1e-9);
}

// The touch area scales with the reveal; a hidden wall_fall keeps its mask.
TEST_F(ElementsReveal, MaskFollowsTheScale) {
  Entity* s = make("spike", 1000, 500);
  Entity* wf = make("wall_fall", 2000, 500);
  Entity::Box b0 = s->box();
  EXPECT_DOUBLE_EQ(b0.r - b0.l, 0);
  place_at_gap(*s, 5);
  t.run(1);
  Entity::Box b1 = s->box();
  EXPECT_NEAR(b1.r - b1.l, 3.2, 1e-9);
  EXPECT_NEAR(b1.b - b1.t, 3.2, 1e-9);
  EXPECT_TRUE(hidden(*wf));
  EXPECT_DOUBLE_EQ(wf->box().r - wf->box().l, 32);
}

// With no presence at all, shown things fade and hidden ones stay hidden.
TEST_F(ElementsReveal, NoPresenceFadesEverything) {
  Entity* s = make("spike", 1000, 500);
  Entity* h = make("spike", 3000, 500);
  place_at_gap(*s, 5);
  t.run(10);
  ASSERT_TRUE(shown(*s));
  w.destroy_all("t_presence");
  t.run(20);
  EXPECT_TRUE(hidden(*s));
  EXPECT_TRUE(hidden(*h));
}

// Every reveal picks a fresh frame from the kind's set; a fade keeps it.
TEST_F(ElementsReveal, RevealPicksFrameFadeKeepsIt) {
  struct Case { const char* kind; int lo, hi; };
  for (const Case c : {Case{"spike", 0, 5}, Case{"spike_move", 1, 6}}) {
    SCOPED_TRACE(c.kind);
    Entity* s = make(c.kind, 1000, 100);
    s->gravity = 0;
    std::set<int> seen;
    for (int round = 0; round < 12; ++round) {
      s->x = 1000;
      s->y = 100;
      s->vel_x = s->vel_y = 0;
      place_at_gap(*s, 5);
      t.run(10);
      double f = s->frame;
      EXPECT_GE(f, c.lo);
      EXPECT_LE(f, c.hi);
      seen.insert(static_cast<int>(f));
      send_far();
      for (int i = 0; i < 10; ++i) {
        t.run(1);
        EXPECT_EQ(s->frame, f);
      }
    }
    EXPECT_GT(seen.size(), 1u);
    s->destroy();
  }
}

// A standing spike spins one full turn counter-clockwise while it shows, and
// its picture follows one frame late.
TEST_F(ElementsReveal, StandingSpikeSpinsOneTurn) {
  Entity* s = make("spike", 1000, 500);
  place_at_gap(*s, 5);
  std::vector<double> dirs, angles;
  for (int i = 0; i < 10; ++i) {
    t.run(1);
    dirs.push_back(s->direction());
    angles.push_back(s->angle);
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_NEAR(dirs[i], 36.0 * (i + 1), 1e-9) << i;
    EXPECT_NEAR(angles[i], 36.0 * i, 1e-9) << i;
  }
  // obstancles puts its heading back to 0 once fully shown.
  Entity* o = make("obstancles", 3000, 500);
  place_at_gap(*o, 5);
  t.run(11);
  EXPECT_TRUE(shown(*o));
  EXPECT_EQ(o->direction(), 0);
}

// cut_wall shows fully from the first frame and never changes its look.
TEST_F(ElementsReveal, CutWallIsPlainlyVisible) {
  Entity* c = make("cut_wall", 1000, 500);
  double f = c->frame;
  EXPECT_GE(f, 0);
  EXPECT_LE(f, 5);
  EXPECT_EQ(c->alpha, 1);
  place_at_gap(*c, 5);
  t.run(30);
  EXPECT_EQ(c->frame, f);
  EXPECT_EQ(c->alpha, 1);
  EXPECT_EQ(c->scale_x, 1);
}

// Gravity switches swap frames at the strict radius of 128.
TEST_F(ElementsReveal, GravitySwitchFrameSwap) {
  Entity* g = make("gravity_switch", 1000, 500);
  t.run(1);
  EXPECT_EQ(g->frame, 1);
  place_at_gap(*g, 127);
  t.run(1);
  EXPECT_EQ(g->frame, 0);
  place_at_gap(*g, 128);
  t.run(3);
  EXPECT_EQ(g->frame, 0);
  place_at_gap(*g, 129);
  t.run(1);
  EXPECT_EQ(g->frame, 1);
  place_at_gap(*g, 128);
  t.run(3);
  EXPECT_EQ(g->frame, 1);
}

// The movable blocks start shown but fading, and come back at once if near.
TEST_F(ElementsReveal, BlocksStartFading) {
  Entity* far = make("wall_move", 3000, 500);
  Entity* near = make("wall_move", 1000, 500);
  place_at_gap(*near, 5);
  t.run(5);
  EXPECT_TRUE(hidden(*far));
  EXPECT_TRUE(hidden(*near));
  t.run(5);
  EXPECT_TRUE(hidden(*far));
  EXPECT_TRUE(shown(*near));
  EXPECT_GE(near->frame, 1);
}

}  // namespace
}  // namespace zt::test
