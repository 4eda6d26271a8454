// Switches, run-back signs, portals and movable blocks.
#include "elements/switches.h"
#include "elements_support.h"
#include "player/player.h"

namespace zt::test {
namespace {

class ElementsSwitches : public ElementsTest {
 protected:
  void floor(double x0, double x1, double y) {
    for (double x = x0; x < x1; x += 32) make("wall", x, y);
  }
  player* runner(double x, double y) { return make<player>("player", x, y); }
  // Removes every runner without a ghost (as a dialogue hand-over does).
  void remove_runners() {
    G().talking = 1;
    w.destroy_all("runner");
    G().talking = 0;
  }
};

// Switches act on the touching runner: gravity mode and run direction.
TEST_F(ElementsSwitches, SwitchesSetGravityAndRun) {
  struct Case { const char* kind; int grav0; double verso0; int grav; double verso; };
  const Case cases[] = {
      {"gravity_switch", 0, 0, 1, 0}, {"gravity_switch", 1, 0, 1, 0}, {"object146", 1, 0, 0, 0},
      {"object146", 0, 0, 0, 0},      {"inverteSX", 0, 0, 0, 1},      {"inverteDX", 0, 1, 0, 0},
  };
  floor(0, 1200, 320);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Entity* s = make(c.kind, 192, 288);
    player* p = runner(200, 300);
    p->grav = c.grav0;
    G().verso = c.verso0;
    t.run(1);
    EXPECT_EQ(p->grav, c.grav);
    EXPECT_EQ(G().verso, c.verso);
    s->destroy();
    remove_runners();
  }
  // Removing a run switch also turns the run right.
  G().verso = 1;
  make("inverteDX", 900, 100)->destroy();
  EXPECT_EQ(G().verso, 0);
}

// Touching a run-back trigger removes it; the first sign stays 190 frames at
// the view's (150, 150), the second 40 frames at (150, 100), then the run
// turns right. A second trigger starts its own overlapping pair.
TEST_F(ElementsSwitches, RunBackSignsTiming) {
  floor(0, 2000, 320);
  make("wall", 150, 288);  // stops the runner once the run turns left
  Entity* trig = make("spikeindietro1", 210, 304);
  Entity* trig2 = make("spikeindietro1", 330, 304);
  runner(200, 304);
  t.run(1);  // frame T: the touch
  EXPECT_FALSE(trig->alive);
  ASSERT_EQ(w.count("ritorna"), 1);
  G().verso = 1;
  t.run(1);
  Entity* r = w.first("ritorna");
  EXPECT_EQ(r->x, w.view.x + 150);
  EXPECT_EQ(r->y, w.view.y + 150);
  trig2->destroy();  // as if touched in frame T + 1
  t.run(188);        // through T + 189
  EXPECT_EQ(w.count("ritorna"), 2);
  EXPECT_EQ(w.count("ripartes"), 0);
  t.run(1);  // T + 190
  EXPECT_EQ(w.count("ritorna"), 1);
  ASSERT_EQ(w.count("ripartes"), 1);
  t.run(1);
  Entity* q = w.first("ripartes");
  EXPECT_EQ(q->x, w.view.x + 150);
  EXPECT_EQ(q->y, w.view.y + 100);
  t.run(38);  // T + 229
  EXPECT_EQ(G().verso, 1);
  t.run(1);  // T + 230
  EXPECT_EQ(G().verso, 0);
  EXPECT_EQ(w.count("ripartes"), 1);  // the second pair's, one frame behind
  G().verso = 1;
  t.run(1);
  EXPECT_EQ(G().verso, 0);
  EXPECT_EQ(w.count("ripartes"), 0);
}

// A portal sends the runner to its destination (xx, yy, from its layout);
// without one it only plays its sound.
TEST_F(ElementsSwitches, APortalSendsTheRunnerToItsDestinationOrOnlySoundsWithoutOne) {
  floor(0, 4000, 320);
  portal* to = make<portal>("portal", 3000, 100);
  to->xx = 2556;
  to->yy = 147;
  Entity* bare = make("portal", 3600, 304);
  EXPECT_FALSE(static_cast<portal*>(bare)->has_destination());
  player* p = runner(to->x, to->y);
  t.run(1);
  EXPECT_EQ(p->x, 2556);
  EXPECT_EQ(p->y, 147);
  EXPECT_EQ(sounds("snd_cancel"), 1);
  // The bare portal: sound, no move.
  p->x = bare->x;
  p->y = bare->y;
  t.run(1);
  EXPECT_EQ(sounds("snd_cancel"), 2);
  EXPECT_EQ(p->x, bare->x + 4);
}

// Sending a block home: the request frame, then home with the timer armed,
// then the puff and go_back cleared. Farther than 16 pixels nothing happens.
TEST_F(ElementsSwitches, SendHomeTiming) {
  auto* b = make<wall_move>("wall_move", 600, 288);
  Entity* m = make("t_presence", 0, 288);
  b->x = 700;
  m->x = 700 + 32 + 17;  // 17 pixels from the block
  t.tap(K_UP);
  t.run(2);
  EXPECT_EQ(b->go_back, 0);
  EXPECT_EQ(b->x, 700);
  m->x = 700 + 32 + 15;
  t.tap(K_UP);
  t.run(1);
  EXPECT_EQ(b->go_back, 1);
  EXPECT_EQ(b->x, 700);
  t.run(1);
  EXPECT_EQ(b->x, 600);
  EXPECT_EQ(b->go_back, 1);
  EXPECT_EQ(b->timer[3], 1);
  size_t before = w.particles.total_particles();
  t.run(1);
  EXPECT_EQ(b->go_back, 0);
  EXPECT_GT(w.particles.total_particles(), before);
  // The home zone sends it back the same way.
  make("home", 620, 288);
  t.run(1);
  EXPECT_EQ(b->go_back, 1);
}

// A runner pushes a wall_move 4 pixels a frame, in step with its run.
TEST_F(ElementsSwitches, RunnerPushesBlock) {
  floor(0, 2000, 320);
  Entity* b = make("wall_move", 400, 288);
  player* p = runner(300, 304);
  ASSERT_TRUE(t.run_until([&] { return b->x > 400; }, 100));
  double gap = b->x - p->x;
  for (int i = 0; i < 20; ++i) {
    double x = b->x;
    t.run(1);
    EXPECT_EQ(b->x - x, 4);
  }
  EXPECT_EQ(b->x - p->x, gap);
}

// wall_move_new carries a runner who runs into it and is steered 4 pixels a
// frame by a held key and by a held stick, 8 with both; with nobody aboard
// keys and stick do nothing.
TEST_F(ElementsSwitches, CarryingBlockSteersOnlyWithARider) {
  floor(0, 2000, 352);
  auto* b = make<wall_move_new>("wall_move_new", 600, 320);
  t.script("0 press right\n0 pad stick right down");
  t.run(10);
  EXPECT_EQ(b->x, 600);
  EXPECT_EQ(b->can_move, 0);
  t.script("0 release right\n0 pad stick right up");
  t.run(1);
  player* p = runner(560, 330);
  ASSERT_TRUE(t.run_until([&] { return b->can_move == 1; }, 100));
  t.run(20);  // held aboard instead of running on
  EXPECT_EQ(b->can_move, 1);
  EXPECT_LE(p->x - b->x, 4);
  struct Step { const char* input; double moved; };
  const Step steps[] = {
      {"0 press right", 20},                              // the key, held 5 frames
      {"0 release right\n0 pad stick right down", 20},    // the stick, held 5 frames
      {"0 press right", 40},                              // both: twice a frame
      {"0 pad stick right up", 20},
      {"0 release right\n0 pad stick left down", -20},
      {"0 pad stick left up", 0},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.input);
    const double x = b->x;
    t.script(st.input);
    t.run(5);
    EXPECT_EQ(b->x, x + st.moved);
  }
}

// black_block rises 3 pixels a frame and stops once out of the scene.
TEST_F(ElementsSwitches, BlackBlockRisesAndStops) {
  Entity* b = make("black_block", 100, 60);
  t.run(10);
  EXPECT_EQ(b->y, 30);
  t.run(60);
  EXPECT_EQ(b->speed(), 0);
  EXPECT_LT(b->y, -63);
  double y = b->y;
  t.run(5);
  EXPECT_EQ(b->y, y);
}

}  // namespace
}  // namespace zt::test
