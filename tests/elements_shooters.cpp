// The turret, its shots, the boss and its shots.
#include "elements/shooters.h"
#include "elements_support.h"

namespace zt::test {
namespace {

class ElementsShooters : public ElementsTest {
 protected:
  std::vector<int64_t> created(const std::string& kind) const {
    std::vector<int64_t> out;
    for (const auto& e : t.events("create"))
      if (e["kind"] == kind) out.push_back(e["frame"].get<int64_t>());
    return out;
  }
};

// A turret nobody comes near fires every 48 frames from its creation.
TEST_F(ElementsShooters, UnrevealedTurretFiresEvery48Frames) {
  int64_t f0 = w.frame_count;
  make("back", 1000, 1500);
  t.run(48 * 4 + 10);
  // The trace counts frames from 0: the n-th frame after creation is f0 + n - 1.
  EXPECT_EQ(created("bullet"), (std::vector<int64_t>{f0 + 47, f0 + 95, f0 + 143, f0 + 191}));
}

// A revealed turret shows an idle frame and stays quiet; back on frame 0 it
// fires in the very next frame and then every 48 again.
TEST_F(ElementsShooters, IdleTurretWaitsForItsReadyFrame) {
  auto* b = make<back>("back", 1000, 1500);
  make("t_presence", 1040, 1490);
  t.run(100);
  EXPECT_GE(b->frame, 1);
  EXPECT_TRUE(created("bullet").empty());
  b->frame = 0;
  int64_t f = w.frame_count;
  t.run(50);
  EXPECT_EQ(created("bullet"), (std::vector<int64_t>{f, f + 48}));  // the next frame, then 48 on
}

// A shot is heard within 480 pixels of the presence only.
TEST_F(ElementsShooters, ShotSoundReachesUnder480Pixels) {
  struct Case { double gap; int heard; };
  for (const Case c : {Case{479, 1}, Case{480, 0}, Case{600, 0}}) {
    SCOPED_TRACE(c.gap);
    int before = sounds("snd_shoot");
    Entity* b = make("back", 1000, 1500);
    Entity* m = make("t_presence", 1000 + 4 + c.gap, 1490);  // the shot's box ends 4 right of x
    t.run(48);
    ASSERT_EQ(w.count("bullet"), 1);
    EXPECT_EQ(sounds("snd_shoot") - before, c.heard);
    b->destroy();
    m->destroy();
    w.destroy_all("bullet");
  }
}

// Shots fly up at 9 pixels a frame, stop at a barrier or at the scene's top,
// and leave one smoke particle that outlives them.
TEST_F(ElementsShooters, ShotsStopAtBarrierOrSceneTop) {
  struct Case { const char* what; bool barrier; double stop_above; };
  for (const Case c : {Case{"barrier", true, 1190}, Case{"top", false, -40}}) {
    SCOPED_TRACE(c.what);
    Entity* b = make("back", 1000, 1500);
    Entity* bar = c.barrier ? make("barrier", 984, 1200) : nullptr;
    t.run(48);
    auto* s = w.first<bullet>();
    ASSERT_TRUE(s);
    double y0 = s->y;
    t.run(1);
    EXPECT_DOUBLE_EQ(y0 - s->y, 9);
    int burst = s->burst_system;
    ASSERT_TRUE(t.run_until([&] { return !s->alive; }, 300));
    EXPECT_GT(s->y, c.stop_above);
    b->destroy();
    t.run(1);
    const ParticleSystem* ps = w.particles.system(burst);
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->particles.size(), 1u);
    // Once the smoke has died its system is freed.
    t.run(70);
    EXPECT_FALSE(w.particles.system_exists(burst));
    if (bar) bar->destroy();
  }
}

// The boss sits 96 right of and below the view's corner, turned against the
// tilt, fires at 64 and every 120 frames after, shown from its first shot.
TEST_F(ElementsShooters, BossPlaceTurnAndShots) {
  w.view.x = 100;
  w.view.y = 50;
  w.view.angle = 6;
  int64_t f0 = w.frame_count;
  Entity* b = make("boss", 0, 0);
  b->visible = false;
  t.run(1);
  EXPECT_EQ(b->x, 196);
  EXPECT_EQ(b->y, 146);
  EXPECT_EQ(b->angle, -6);
  t.run(62);
  EXPECT_FALSE(b->visible);
  t.run(1);
  EXPECT_TRUE(b->visible);
  t.run(130);
  EXPECT_EQ(created("boss_bullet"), (std::vector<int64_t>{f0 + 63, f0 + 183}));  // frames 64 and 184
  EXPECT_EQ(sounds("snd_shoot"), 2);
}

// A boss shot heads once for where the runner stood, keeps that heading, and
// vanishes after 270 frames; with no runner it stays where it was fired.
TEST_F(ElementsShooters, BossShotAimsOnceAndLives270Frames) {
  Entity* still = make("boss_bullet", 300, 100);  // no runner yet
  for (double x = 0; x < 1200; x += 32) make("wall", x, 320);
  make("wall", 600, 288);  // the runner stops against it
  Entity* p = make("player", 560, 304);
  ASSERT_TRUE(p);
  t.run(10);
  auto* aimed = make<boss_bullet>("boss_bullet", 100, 100);
  double dir = point_direction(100, 100, p->x, p->y);
  EXPECT_NEAR(aimed->direction(), dir, 1e-9);
  EXPECT_NEAR(aimed->speed(), 5, 1e-9);
  p->y -= 100;  // the runner jumps away: the shot does not follow
  t.run(100);
  EXPECT_NEAR(aimed->direction(), dir, 1e-9);
  EXPECT_EQ(still->x, 300);
  EXPECT_EQ(still->y, 100);
  t.run(159);  // 269 frames since the first shot
  EXPECT_TRUE(still->alive);
  t.run(1);
  EXPECT_FALSE(still->alive);
  t.run(9);
  EXPECT_TRUE(aimed->alive);
  t.run(1);
  EXPECT_FALSE(aimed->alive);
}

// Both kinds of shot keep the trail they are given (the boss's in the
// player's own colours, the turret's red, green and blue, the byte's first
// look), but the light behind a shot is mostly its hazard embers: the
// player-coloured share stays under a quarter, whatever the byte wears.
TEST_F(ElementsShooters, ShotTrailsGlowInHazardColoursNotThePlayers) {
  struct Look {
    double c1, c2, c3;
  };
  for (const Look look : {Look{255, 32768, 16711680}, Look{16711680, 65280, 16776960}}) {
    G().c1 = look.c1, G().c2 = look.c2, G().c3 = look.c3;
    for (const char* kind : {"bullet", "boss_bullet"}) {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(look.c1));
      Entity* shot = make(kind, 2000, 1500);
      t.run(20);
      const int sys = kind == std::string("bullet") ? static_cast<bullet*>(shot)->trail_system
                                                    : static_cast<boss_bullet*>(shot)->trail_system;
      const ParticleSystem* ps = w.particles.system(sys);
      ASSERT_NE(ps, nullptr);
      // A particle's light over its life: its colours weighted by its opacity.
      double all = 0, players = 0;
      for (const Particle& p : ps->particles) {
        const ParticleType& pt = w.particles.type(p.type);
        double light = 0;
        for (int i = 0; i < 3; ++i)
          light += pt.alpha[i] * (colour_r(pt.colour[i]) + colour_g(pt.colour[i]) + colour_b(pt.colour[i]));
        all += light;
        const bool turret_rgb = pt.colour[0] == 255 && pt.colour[1] == 32768 && pt.colour[2] == 16711680;
        const bool byte = feq(pt.colour[0], look.c1) && feq(pt.colour[1], look.c2) && feq(pt.colour[2], look.c3);
        if (byte || turret_rgb) players += light;
      }
      EXPECT_GT(players, 0) << "the given trail is still there";
      EXPECT_LT(players, all / 4);
      shot->destroy();
      t.run(40);
    }
  }
}

}  // namespace
}  // namespace zt::test
