// The running byte: runs, keys, gravity, jumps, landings, falling out, the
// tilt, the camera follow and the time rewind.
#include <gtest/gtest.h>
#include <vector>
#include "player_support.h"

namespace zt {
namespace {

using test::kFloorTop;
using test::kOnFloor;
using test::RunnerWorld;

TEST(PlayerRun, SpeedOnFlatFloorWithAndWithoutKeys) {
  struct Case {
    const char* keys;  // script lines, frames relative to the run
    double dx_per_second;
    int movement;
  } cases[] = {
      {"", 200, 1},                 // runs by itself: 4 px a frame at 50 fps
      {"0 press right", 400, 1},    // the key of the run direction doubles it
      {"0 press d", 400, 1},
      {"0 press left", 0, 0},       // the other key holds it still, facing left
      {"0 press a", 0, 0},
  };
  for (const Case& c : cases) {
    RunnerWorld t;
    t.floor();
    player* p = t.spawn(320);
    if (*c.keys) t.script(c.keys);
    t.run(50);
    EXPECT_DOUBLE_EQ(p->x - 320, c.dx_per_second) << c.keys;
    EXPECT_DOUBLE_EQ(p->y, kOnFloor) << c.keys;
    EXPECT_EQ(p->movement, c.movement) << c.keys;
  }
}

TEST(PlayerRun, StopsShortOfAWallAhead) {
  RunnerWorld t;
  t.floor();
  t.wall_row(640, 672, kFloorTop - 32);  // a block on the floor at x 640
  player* p = t.spawn(320);
  t.run(200);
  // The look-ahead is 6 pixels and the step 4: it stops within 6 of the wall.
  EXPECT_LE(p->x + 8, 640);
  EXPECT_GT(p->x + 8, 640 - 6);
}

TEST(PlayerRun, FallGainsHalfAPixelAFrameThenCapsAtTen) {
  RunnerWorld t(640, 4000);
  player* p = t.spawn(100, 100);
  G().verso = 2;  // no run, so only the fall moves it
  t.run(4);
  EXPECT_DOUBLE_EQ(p->vel_y, 2);
  t.run(30);
  // The cap holds 10 in the frame handler; gravity then adds 0.5.
  EXPECT_DOUBLE_EQ(p->vel_y, 10.5);
  const double y = p->y;
  t.run(1);
  EXPECT_DOUBLE_EQ(p->y - y, 10.5);
}

TEST(PlayerRun, FlippedFallUpIsNotCapped) {
  RunnerWorld t(640, 4000);
  player* p = t.spawn(100, 3900);
  G().verso = 2;
  p->grav = 1;
  t.run(40);
  EXPECT_DOUBLE_EQ(p->vel_y, -20);
}

TEST(PlayerJump, PointerJumpInBothGravityModesWithAndWithoutBoost) {
  struct Case {
    int grav;
    bool boost;
    double vel_y;
  } cases[] = {{0, false, -6}, {0, true, -10}, {1, false, 6}, {1, true, 2}};
  for (const Case& c : cases) {
    RunnerWorld t;
    G().verso = 2;
    // Mode 0 stands on a floor, mode 1 hangs under a ceiling.
    const double y = c.grav == 0 ? kOnFloor : 200 + 32 + 8;
    t.wall_row(0, 640, c.grav == 0 ? kFloorTop : 200);
    player* p = t.spawn(320, y);
    p->grav = c.grav;
    if (c.boost) t.w.create("jump_boost", 320 - 16, y - 16);
    t.run(2);  // the mode and the boost take hold
    ASSERT_EQ(p->jump, 1);
    t.script("0 button left down\n1 button left up");
    t.run(1);
    EXPECT_DOUBLE_EQ(p->vel_y, c.vel_y) << "grav " << c.grav << " boost " << c.boost;
    EXPECT_EQ(p->jump, 0);
  }
}

TEST(PlayerJump, KeyboardJumpsNeedNoLandingForWPressesAndKeepRisingWithUp) {
  RunnerWorld t(640, 4000);
  G().verso = 2;
  player* p = t.spawn(320, 2000);  // in mid-air, no jump left
  p->jump = 0;
  t.script("0 tap w");
  t.run(1);
  // A W press jumps even in mid-air; gravity is added after the handler.
  EXPECT_DOUBLE_EQ(p->vel_y, -5.5);
  t.script("0 press up");
  t.run(30);
  EXPECT_DOUBLE_EQ(p->vel_y, -5.5);  // up held sets the jump speed every frame
}

TEST(PlayerJump, LandingGivesTheJumpBackOnlyOnTheSideGravityPullsTo) {
  struct Case {
    int grav;
    double vel_y;  // thrown toward the floor (+) or the ceiling (-)
    int jump;      // after the first contact
  } cases[] = {
      {0, 0, 1},   // falls onto the floor
      {0, -8, 0},  // jumps into the ceiling: stopped, but no jump back
      {1, 0, 1},   // falls up onto the ceiling
      {1, 8, 0},   // thrown down onto the floor while flipped
  };
  for (const Case& c : cases) {
    RunnerWorld t;
    G().verso = 2;
    t.floor();
    t.wall_row(0, 640, 300);  // ceiling, bottom at 332
    player* p = t.spawn(320, 370);
    p->grav = c.grav;
    p->jump = 0;
    p->vel_y = c.vel_y;
    t.run(1);
    ASSERT_TRUE(t.run_until([&] { return p->vel_y == 0; }, 40)) << c.grav << " " << c.vel_y;
    EXPECT_EQ(p->jump, c.jump) << c.grav << " " << c.vel_y;
    const bool on_floor = (c.grav == 0) == (c.jump == 1);
    EXPECT_NEAR(p->y, on_floor ? kOnFloor : 340, 11) << c.grav << " " << c.vel_y;
  }
}

TEST(PlayerRun, FallingBelowTheSceneKills) {
  RunnerWorld t(640, 480);
  G().verso = 2;
  player* p = t.spawn(320, 480);
  t.run(1);  // y equal to the height is still inside
  ASSERT_EQ(t.count("player"), 1);
  EXPECT_GT(p->y, 480);
  t.run(1);
  EXPECT_EQ(t.count("player"), 0);
  EXPECT_EQ(t.count("player_die"), 1);
}

TEST(PlayerTilt, SweepsBetweenPlusAndMinusFortyWithTheKeyHeld) {
  RunnerWorld t(12000, 480);
  t.floor();
  t.spawn(64);
  t.script("0 press right");
  double lo = 0, hi = 0;
  int first_turn = -1;
  for (int i = 1; i <= 900; ++i) {
    t.run(1);
    const double a = t.w.view.angle;
    if (a < hi && first_turn < 0) first_turn = i;
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  EXPECT_NEAR(hi, 40, 1e-6);
  EXPECT_NEAR(lo, -40, 1e-6);
  EXPECT_EQ(first_turn, 201);  // 200 frames of 0.2 up, then back down
}

TEST(PlayerTilt, KeepsGoingPastFortyWhenTheMoveIsBlocked) {
  RunnerWorld t;
  t.floor();
  t.wall_row(280, 312, kFloorTop - 32);
  t.wall_row(330, 362, kFloorTop - 32);
  t.spawn(320);  // boxed in: no step either way
  t.script("0 press left");
  t.run(300);
  EXPECT_NEAR(t.w.view.angle, -60, 1e-6);
}

TEST(PlayerTilt, Player1SwingsWhileRunningByItselfEvenWhenBlocked) {
  RunnerWorld t;
  t.floor();
  t.wall_row(330, 362, test::kFloorTop - 32);
  t.w.create("player1", 320, kOnFloor);  // a wall just ahead: the run is blocked
  t.run(10);
  EXPECT_NEAR(t.w.view.angle, 1.0, 1e-9);
  G().verso = 1;
  t.run(10);  // running left swings the other way
  EXPECT_NEAR(t.w.view.angle, 0.0, 1e-9);
}

TEST(PlayerPartners, GoalFinalGoalAndPush) {
  struct Case {
    const char* runner;
    const char* partner;
    int players_left, player1s_left;
    const char* scene;
  } cases[] = {
      {"player", "win", 0, 0, "t_runner"},      // the goal clears every player
      {"player1", "win", 1, 0, "t_runner"},     // player1 leaves only itself
      {"player", "win_final", 2, 0, "rm_credits"},
  };
  for (const Case& c : cases) {
    RunnerWorld t;
    t.floor();
    t.spawn(1200);  // a bystander far from the goal
    t.w.create(c.runner, 320, kOnFloor);
    t.w.create(c.partner, 330, kOnFloor - 16);
    t.run(2);
    EXPECT_EQ(t.w.scene_name(), c.scene) << c.runner << " " << c.partner;
    if (std::string(c.scene) != "t_runner") continue;
    EXPECT_EQ(t.count("player"), c.players_left) << c.runner;
    EXPECT_EQ(t.count("player1"), c.player1s_left) << c.runner;
    EXPECT_EQ(t.count("player_win"), 1) << c.runner;
  }
  // The push kind shoves a byte 4 pixels in every frame of contact, and
  // stops once the byte has left it.
  RunnerWorld t;
  t.floor();
  player* p = t.spawn(320);
  G().verso = 2;
  t.w.create("push", 304, kOnFloor - 16);
  t.run(1);
  EXPECT_DOUBLE_EQ(p->x, 324);
  t.run(20);
  EXPECT_DOUBLE_EQ(p->x, 344);  // its box ends where the strip's begins
}

TEST(PlayerControl, EscapeButtonShowsUnlessADialogueBoxDoes) {
  RunnerWorld t;
  t.floor();
  t.spawn(320);
  auto buttons = [&] {
    t.w.draw_frame();
    int n = 0;
    for (const DrawCmd& d : t.w.overlay_draw_list().cmds) n += d.type == DrawCmd::Sprite && d.sprite == sprite_index("A");
    return n;
  };
  EXPECT_EQ(buttons(), 1);
  EXPECT_EQ(t.w.virtual_keys.size(), 1u);
  t.spawn(600);  // each byte adds its own button and key
  EXPECT_EQ(buttons(), 2);
  EXPECT_EQ(t.w.virtual_keys.size(), 2u);
  t.w.create("text_box", 0, 0);
  EXPECT_EQ(buttons(), 0);
}

TEST(PlayerControl, EscapeButtonIsRoundAndWhollyOnScreenForEveryViewShapeAndHidesOnTheWinScreen) {
  for (const auto& [vw, vh] : {std::pair{640.0, 480.0}, std::pair{800.0, 450.0}, std::pair{480.0, 640.0},
                              std::pair{1280.0, 480.0}}) {
    RunnerWorld t;
    t.floor();
    t.spawn(320);
    t.w.view.width = vw;
    t.w.view.height = vh;
    t.w.draw_frame();
    const DrawCmd* a = nullptr;
    for (const DrawCmd& d : t.w.overlay_draw_list().cmds)
      if (d.type == DrawCmd::Sprite && d.sprite == sprite_index("A")) a = &d;
    ASSERT_NE(a, nullptr);
    const SpriteDef* def = sprite_def(a->sprite);
    const double gw = t.w.gui_w(), gh = t.w.gui_h();
    // The drawn box as fractions of the screen, and its size on screen.
    const double l = a->x / gw, r = (a->x + def->width * a->scale_x) / gw;
    const double top = a->y / gh, bottom = (a->y + def->height * a->scale_y) / gh;
    EXPECT_GE(l, 0) << vw << "x" << vh;
    EXPECT_LE(r, 1) << vw << "x" << vh;
    EXPECT_GE(top, 0) << vw << "x" << vh;
    EXPECT_LE(bottom, 1) << vw << "x" << vh;
    EXPECT_NEAR((r - l) * vw, (bottom - top) * vh, 0.01) << "keeps its aspect at " << vw << "x" << vh;
    EXPECT_GT((r - l) * vw, 20) << "big enough to touch";
    t.w.create("win_follow", 0, 0);
    t.w.draw_frame();
    int n = 0;
    for (const DrawCmd& d : t.w.overlay_draw_list().cmds) n += d.type == DrawCmd::Sprite && d.sprite == sprite_index("A");
    EXPECT_EQ(n, 0) << "hidden on the win screen";
  }
}

TEST(PlayerCamera, EasesFivePercentTowardTheTarget) {
  struct Case {
    double verso, view_x, view_y, x, y;
    double want_x, want_y;
    bool centred;
  } cases[] = {
      {0, 700, 0, 1000, 300, 704, 5.4, false},    // target x 780, y 108
      {1, 700, 0, 1000, 300, 694, 5.4, false},    // target x 580
      {2, 700, 0, 1000, 300, 700, 0, false},      // no such run direction: unchanged
      {0, 0, 0, -500, 0, -36, -9.6, false},       // nothing clamps at the scene's edge
      {0, 700, 0, 1000, 300, 699, 5.4, true},     // centred: target x 680
  };
  for (const Case& c : cases) {
    RunnerWorld t;
    G().verso = c.verso;
    t.w.view.x = c.view_x;
    t.w.view.y = c.view_y;
    Entity* e = t.w.create("wall", c.x, c.y);
    if (c.centred) Cameras1(*e); else Cameras(*e);
    EXPECT_NEAR(t.w.view.x, c.want_x, 1e-9) << c.verso << " " << c.x;
    EXPECT_NEAR(t.w.view.y, c.want_y, 1e-9) << c.verso << " " << c.x;
  }
}

TEST(PlayerCamera, AfterFortyFiveFramesNinetyPercentIsCovered) {
  RunnerWorld t;
  Entity* e = t.w.create("wall", 1000, 0);
  for (int i = 0; i < 45; ++i) Cameras(*e);
  EXPECT_NEAR(t.w.view.x, 780 * (1 - std::pow(0.95, 45)), 1e-9);
  EXPECT_GT(t.w.view.x / 780, 0.9);
}

// Runs m frames from the creation place, then holds SHIFT for k frames.
TEST(PlayerRewind, StepsBackOneRecordedFramePerFrameAndStopsAtTheStart) {
  const int m = 20;
  for (int k : {1, 5, m, m + 1, m + 10}) {
    RunnerWorld t;
    t.floor();
    player* p = t.spawn(320);
    std::vector<double> xs = {p->x};
    for (int i = 0; i < m; ++i) {
      t.run(1);
      xs.push_back(p->x);
    }
    t.script("0 press shift\n" + std::to_string(k) + " release shift");
    t.run(k);
    const int back = m + 1 - k;  // the frame it stands on again
    EXPECT_DOUBLE_EQ(p->x, xs[std::max(0, back)]) << "k " << k;
    EXPECT_EQ(p->time_travel, 1);
    t.run(1);  // the release frame: no motion, no sample
    EXPECT_DOUBLE_EQ(p->x, xs[std::max(0, back)]) << "k " << k;
    EXPECT_EQ(p->time_travel, 0);
    t.run(1);  // and from here it runs on
    EXPECT_DOUBLE_EQ(p->x, xs[std::max(0, back)] + 4) << "k " << k;
  }
}

TEST(PlayerRewind, ArrowDoesNothingAndTrailAndSoundFollowShift) {
  RunnerWorld t;
  t.floor();
  player* p = t.spawn(320);
  t.run(10);
  const auto colour0 = [&] { return t.w.particles.type(p->tail).colour[0]; };
  EXPECT_EQ(colour0(), 255);
  t.script("0 press shift\n0 press right\n5 release shift");
  t.run(1);
  EXPECT_EQ(colour0(), 16711680);  // c3 at birth while rewinding
  EXPECT_TRUE(t.w.sound_playing("snd_time_travel"));
  const double x = p->x, angle = t.w.view.angle;
  t.run(1);
  EXPECT_DOUBLE_EQ(p->x, x - 4);  // the right arrow adds nothing
  EXPECT_DOUBLE_EQ(t.w.view.angle, angle);
  t.run(3);
  t.run(1);  // released
  EXPECT_EQ(colour0(), 255);
  EXPECT_FALSE(t.w.sound_playing("snd_time_travel"));
}

TEST(PlayerRewind, ReleasedInMidAirFallsWithTheSpeedItKept) {
  RunnerWorld t;
  G().verso = 2;
  t.floor();
  player* p = t.spawn(320);
  t.script("0 tap w");
  t.run(4);
  t.script("0 press shift\n3 release shift");
  t.run(1);  // this frame still falls as usual
  const double vy = p->vel_y;
  ASSERT_LT(vy, 0);
  t.run(2);
  EXPECT_DOUBLE_EQ(p->vel_y, vy);  // the rewind leaves the velocity alone
  EXPECT_DOUBLE_EQ(p->gravity, 0);
  t.run(2);  // released: gravity acts on the kept speed again
  EXPECT_DOUBLE_EQ(p->vel_y, vy + 0.5);
}

}  // namespace
}  // namespace zt
