// Small worlds for the runner's tests: an empty scene with a floor of main
// wall, and helpers to place the byte and read its fields.
#pragma once
#include <string>
#include "player/player.h"
#include "state/game_state.h"
#include "test_support.h"

namespace zt::test {

inline constexpr double kFloorTop = 416;        // top of the floor row
inline constexpr double kOnFloor = kFloorTop - 8;  // a standing byte's y

class RunnerWorld : public TestWorld {
 public:
  explicit RunnerWorld(double width = 3200, double height = 480) {
    add_empty_scene("t_runner", width, height);
    start("t_runner");
  }
  // A row of main wall from x0 (inclusive) to x1 (exclusive), top at y.
  void wall_row(double x0, double x1, double y) {
    for (double x = x0; x < x1; x += 32) w.create("wall", x, y);
  }
  void floor() { wall_row(0, w.scene_width(), kFloorTop); }
  player* spawn(double x, double y = kOnFloor) { return static_cast<player*>(w.create("player", x, y)); }
  player* runner() { return static_cast<player*>(w.first("player")); }
};

}  // namespace zt::test
