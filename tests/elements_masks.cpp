// The hazards' touch areas are what they look like: a spike kills where its
// teeth are, not anywhere in its square, so a byte visibly clear of the
// teeth lives and a well-timed click jump clears a single floor spike.
#include <gtest/gtest.h>
#include <optional>
#include <vector>
#include "player_support.h"

namespace zt {
namespace {

using test::kFloorTop;
using test::kOnFloor;
using test::RunnerWorld;

// A hazard fully shown (its reveal finished) where it is put.
Entity* shown(RunnerWorld& t, const char* kind, double x, double y) {
  struct Appeared : FieldVisitor {
    void field(const char* name, double& v) override {
      if (std::string(name) == "appear") v = 1;
    }
    void field(const char*, std::string&) override {}
    void field(const char*, std::vector<double>&) override {}
  } appeared;
  Entity* e = t.w.create(kind, x, y);
  e->scale_x = e->scale_y = 1;
  e->alpha = 1;
  e->visit_fields(appeared);
  return e;
}

// Runs a byte from x 100 at a floor spike centred on x 400 (as levels stand
// them: centre 16 above the floor), clicking once `click` frames in. Returns
// whether it got past the spike alive.
bool clears_with_click(const char* kind, int click) {
  RunnerWorld t(1200, 480);
  t.floor();
  // The patroller stands on its origin; the standing spikes on their centre.
  shown(t, kind, 400, std::string(kind) == "spike_move" ? kFloorTop : kFloorTop - 16);
  G().verso = 0;
  t.spawn(100);
  t.run(2);
  t.run(click);
  t.script("0 button left down\n1 button left up");
  return t.run_until([&] { return !t.runner() || t.runner()->x > 440; }, 400) && t.runner() != nullptr;
}

TEST(HazardMasks, AWellTimedClickJumpClearsASingleFloorSpike) {
  for (const char* kind : {"spike", "obstancles", "spike_move"}) {
    std::vector<int> clear;
    for (int click = 40; click < 80; ++click)
      if (clears_with_click(kind, click)) clear.push_back(click);
    ASSERT_FALSE(clear.empty()) << kind << ": no click frame clears it";
    // A window of consecutive frames, not one frame-perfect moment...
    EXPECT_GE(clear.size(), 3u) << kind;
    EXPECT_EQ(clear.back() - clear.front() + 1, static_cast<int>(clear.size())) << kind;
    // ...and the spike still kills a byte that jumps too early or too late.
    EXPECT_FALSE(clears_with_click(kind, clear.front() - 4)) << kind;
    EXPECT_FALSE(clears_with_click(kind, clear.back() + 3)) << kind;
  }
}

// A byte standing inside a spike's square but away from its teeth lives;
// one that reaches into a tooth dies. Floor teeth tip up, ceiling teeth tip
// down; each tooth is a triangle standing on the edge of the square.
TEST(HazardMasks, ASpikeKillsOnlyWhereItsTeethAre) {
  struct Case {
    const char* kind;
    double dx, dy;  // the byte's centre from the spike's centre (byte: 16 x 16)
    bool dies;
    double scale_y = 1;  // the teeth scale and flip with the box
  } cases[] = {
      // A floor spike centred on (400, 400): teeth on x 384..400 and 400..416,
      // bases on y 416, tips at (392, 388) and (408, 388).
      {"spike", 0, -21, false},   // just above both tips, inside the square
      {"spike", -19, -12, false}, // in the square's corner, beside a tooth's flank
      {"spike", -8, -16, true},   // on the left tip
      {"spike", 0, -13, true},    // between the tips, low enough to meet their flanks
      {"spike", -22, 14, true},   // beside the base, on the floor line
      // A ceiling spike: bases on y 384, tips at y 412.
      {"spike_down", 0, 21, false},
      {"spike_down", 8, 16, true},
      // A hanging spike hangs from its origin: bases on y 400, tips at y 428.
      {"spike_fall", 0, 37, false},
      {"spike_fall", -8, 32, true},
      // A floor spike flipped upside down has its bases on top, tips at 412.
      {"spike", 0, 21, false, -1},
      {"spike", 0, -21, true, -1},
      // Doubled in height about its centre: tips at 376.
      {"spike", 0, -21, true, 2},
      {"spike", 0, -33, false, 2},
  };
  for (const Case& c : cases) {
    RunnerWorld t(1200, 1200);
    shown(t, c.kind, 400, 400)->scale_y = c.scale_y;
    t.spawn(400 + c.dx, 400 + c.dy);
    G().verso = 2;  // no run: the byte stays where it is put (it falls half a pixel)
    t.run(1);
    EXPECT_EQ(t.runner() == nullptr, c.dies) << c.kind << " at " << c.dx << ", " << c.dy << " scale " << c.scale_y;
  }
}

// Shots kill where they glow: a round touch area, not the corners of their
// square.
TEST(HazardMasks, ShotsAreRound) {
  for (bool corner : {true, false}) {
    RunnerWorld t(1200, 1200);
    t.spawn(400, 400);
    G().verso = 2;
    // The byte's box is 392..408 both ways; a boss shot (12 across, its
    // centre at its origin) 5 pixels out from that box's corner on both axes
    // overlaps the box's corner with its square but not with its round
    // shape; 5 pixels out from its side it meets the byte.
    Entity* s = t.w.create("boss_bullet", 387, corner ? 387 : 400);
    s->set_speed(0);
    t.run(1);
    EXPECT_EQ(t.runner() == nullptr, !corner) << (corner ? "corner" : "side");
  }
}

}  // namespace
}  // namespace zt
