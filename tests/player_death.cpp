// Death, the ghost's flight home, respawn, checkpoints, the burst of rays, the
// talking copy and the level controller's tilt straightening.
#include <gtest/gtest.h>
#include <cmath>
#include "player_support.h"

namespace zt {
namespace {

using test::kOnFloor;
using test::RunnerWorld;
using test::TestWorld;

// A floor with a start marker at x 96, a checkpoint at x 464, a spike at x 784
// and a far spike at x 2896, well outside the view.
struct RespawnLevel : TestWorld {
  RespawnLevel() {
    add_fixture("player_respawn.tmj");
    start("player_respawn");
  }
  Entity* far_spike() {
    for (Entity* e : w.entities())
      if (e->kind_name() == "spike" && e->x > 2000) return e;
    return nullptr;
  }
  int creates(const std::string& kind) const {
    int n = 0;
    for (const auto& e : events("create")) n += e["kind"] == kind;
    return n;
  }
};

TEST(PlayerRespawn, MarkerLandsThenDeathGhostSleepAndRespawnAtTheCheckpoint) {
  RespawnLevel t;
  // The marker falls with the world outside the view asleep.
  t.run(5);
  ASSERT_NE(t.far_spike(), nullptr);
  EXPECT_FALSE(t.far_spike()->active);
  ASSERT_TRUE(t.run_until([&] { return t.count("player") == 1; }, 200));
  EXPECT_TRUE(t.far_spike()->active);
  EXPECT_EQ(t.count("move_to_me"), 1);
  EXPECT_EQ(t.count("wight_bg"), 1);

  // Running through the checkpoint moves the respawn point to it.
  ASSERT_TRUE(t.run_until([&] { return t.count("checkpoint") == 0; }, 300));
  ASSERT_EQ(t.count("move_to_me"), 1);
  EXPECT_DOUBLE_EQ(t.first("move_to_me")->x, 14 * 32 + 16);
  // The touch is seen: a burst where the checkpoint stood, and its flag lit.
  const ParticleSystem* burst = t.w.particles.system(t.w.particles.effect_above);
  ASSERT_NE(burst, nullptr);
  int near = 0;
  for (const Particle& p : burst->particles) near += std::hypot(p.x - (14 * 32 + 16), p.y - 400) < 48;
  EXPECT_GT(near, 0);
  t.w.draw_frame();
  int flags = 0;
  for (const DrawCmd& d : t.w.scene_draw_list().cmds) flags += d.sprite == sprite_index("spr_flag_lit");
  EXPECT_EQ(flags, 1);

  // The spike kills: a ghost, a burst, a body, one death; the far world sleeps.
  ASSERT_TRUE(t.run_until([&] { return t.count("player_die") == 1; }, 300));
  EXPECT_EQ(t.count("player"), 0);
  EXPECT_EQ(t.count("line"), 1);
  EXPECT_EQ(t.count("dead_bodies"), 1);
  EXPECT_DOUBLE_EQ(G().deaths, 1);
  t.run(1);
  EXPECT_FALSE(t.far_spike()->active);
  EXPECT_NE(t.w.view.angle, 0);  // the view shakes

  // Home: a new byte 16 pixels above the respawn point, everything awake.
  ASSERT_TRUE(t.run_until([&] { return t.count("player") == 1; }, 200));
  EXPECT_EQ(t.count("player_die"), 0);
  EXPECT_DOUBLE_EQ(t.first("player")->x, 14 * 32 + 16);
  EXPECT_DOUBLE_EQ(t.first("player")->y, 400 - 16);
  EXPECT_TRUE(t.far_spike()->active);
  EXPECT_DOUBLE_EQ(t.w.view.angle, 0);

  // It dies on the same spike again: two bodies, two deaths.
  ASSERT_TRUE(t.run_until([&] { return t.count("player_die") == 1; }, 300));
  EXPECT_EQ(t.count("dead_bodies"), 2);
  EXPECT_DOUBLE_EQ(G().deaths, 2);
}

TEST(PlayerRespawn, RestartWhileTheGhostFliesStartsAgainFromTheMarker) {
  RespawnLevel t;
  ASSERT_TRUE(t.run_until([&] { return t.count("player_die") == 1; }, 600));
  const int ghosts = t.creates("player_die");
  t.tap(K_R);
  t.run(1);
  EXPECT_EQ(t.scene_changes().back(), "player_respawn");
  EXPECT_EQ(t.count("player_die"), 0);
  EXPECT_EQ(t.count("player"), 0);
  EXPECT_EQ(t.count("dead_bodies"), 0);
  EXPECT_EQ(t.count("player_start"), 1);
  EXPECT_DOUBLE_EQ(G().deaths, 0);
  EXPECT_EQ(t.creates("player_die"), ghosts);  // removed without making a ghost
  // Nothing stays asleep from the interrupted flight.
  for (Entity* e : t.w.entities()) {
    EXPECT_TRUE(e->active) << e->kind_name() << " at " << e->x;
  }
}

TEST(PlayerRespawn, GhostReachingHomeWhileAPlayerExistsMakesNoSecondOne) {
  RunnerWorld t;
  t.floor();
  t.w.create("move_to_me", 320, 400);
  t.spawn(600);
  t.w.create("player_die", 200, 300);
  ASSERT_TRUE(t.run_until([&] { return t.count("player_die") == 0; }, 100));
  EXPECT_EQ(t.count("player"), 1);
}

TEST(PlayerRespawn, AdvertRollShowsOneOfTheTwoOrNothing) {
  // Over many ghosts all three outcomes turn up, and never two calls at once.
  RunnerWorld t;
  int rewarded = 0, interstitial = 0, none = 0;
  for (int i = 0; i < 200; ++i) {
    const size_t before = t.events("service").size();
    t.w.create("player_die", 100, 100)->destroy();
    const auto calls = t.events("service");
    ASSERT_LE(calls.size() - before, 1u);
    if (calls.size() == before) ++none;
    else if (calls.back().dump().find("rewarded") != std::string::npos) ++rewarded;
    else ++interstitial;
  }
  EXPECT_GT(rewarded, 50);      // 4 in 10
  EXPECT_GT(interstitial, 70);  // 5 in 10
  EXPECT_GT(none, 5);           // 1 in 10
}

TEST(PlayerBurst, RayLifetimeAndSpacing) {
  struct Case {
    double width;
    int frames;
  } cases[] = {{19, 16}, {5, 5}};
  for (const Case& c : cases) {
    RunnerWorld t;
    auto* l = static_cast<line*>(t.w.create("line", 100, 100));
    l->line_width = c.width;
    int frames = 0;
    while (t.count("line") > 0 && frames < 100) {
      t.run(1);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames) << c.width;
  }
  for (double n : {10.0, 12.0}) {
    RunnerWorld t;
    auto* l = static_cast<line*>(t.w.create("line", 100, 100));
    l->lines = n;
    l->direction = 0;
    t.w.draw_frame();
    std::vector<double> angles;
    for (const DrawCmd& d : t.w.scene_draw_list().cmds)
      if (d.type == DrawCmd::Line) angles.push_back(point_direction(0, 0, (d.x2 - d.x) / 640, (d.y2 - d.y) / 480));
    ASSERT_EQ(angles.size(), static_cast<size_t>(n));
    for (size_t i = 0; i < angles.size(); ++i) EXPECT_NEAR(angles[i], 360 / n * i, 1e-6);
  }
}

TEST(PlayerTalking, SwapsForAFrozenCopyAndBackWithoutAGhost) {
  RunnerWorld t;
  t.floor();
  t.spawn(320);
  t.run(5);
  t.w.view.width = 500;
  G().talking = 1;
  t.run(1);
  EXPECT_EQ(t.count("player"), 0);
  ASSERT_EQ(t.count("player_talking"), 1);
  EXPECT_EQ(t.count("player_die"), 0);
  EXPECT_DOUBLE_EQ(G().deaths, 0);
  const double x = t.first("player_talking")->x;
  t.run(10);
  EXPECT_DOUBLE_EQ(t.first("player_talking")->x, x);  // frozen
  EXPECT_DOUBLE_EQ(t.w.view.width, 640);
  G().talking = 0;
  t.run(1);
  EXPECT_EQ(t.count("player_talking"), 0);
  ASSERT_EQ(t.count("player"), 1);
  EXPECT_DOUBLE_EQ(t.first("player")->x, x);
}

TEST(PlayerTalking, ControllerStraightensTheTiltWhileTalking) {
  RunnerWorld t;
  t.w.create("go", 0, 0);
  t.w.view.angle = 10.2;
  G().talking = 1;
  t.run(20);
  EXPECT_NEAR(t.w.view.angle, 0.2, 1e-9);
  t.run(1);
  EXPECT_NEAR(t.w.view.angle, -0.3, 1e-9);
  t.run(10);  // between -0.5 and 0 the two steps cancel
  EXPECT_NEAR(t.w.view.angle, -0.3, 1e-9);
  t.w.view.angle = -3;
  t.run(6);
  EXPECT_NEAR(t.w.view.angle, 0, 1e-9);  // reaching 0 exactly, it stays
  t.run(3);
  EXPECT_NEAR(t.w.view.angle, 0, 1e-9);
  G().talking = 0;
  t.w.view.angle = 7;
  t.run(5);
  EXPECT_DOUBLE_EQ(t.w.view.angle, 7);
}

TEST(PlayerWhiteFlash, FadesInAHundredFrames) {
  RunnerWorld t;
  t.w.create("wight_bg", 0, 0);
  t.run(99);
  EXPECT_EQ(t.count("wight_bg"), 1);
  t.run(1);
  EXPECT_EQ(t.count("wight_bg"), 0);
}

}  // namespace
}  // namespace zt
