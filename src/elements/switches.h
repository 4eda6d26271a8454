// Things that change how the player moves: gravity and run switches, the
// run-back signs, portals, the movable blocks and two markers. Also the two
// plain kinds the shots and blocks meet: the shot-stopping barrier and the
// home zone of the pushed block.
#pragma once
#include <utility>
#include <vector>
#include "elements/reveal.h"
#include "runtime/entity.h"

namespace zt {

class World;

// Flips the touching player's gravity up; shows frame 0 while a player is
// near and frame 1 otherwise.
class gravity_switch : public Entity {
 public:
  int appear = 0;
  void on_create() override;
  void on_frame() override;
  void on_touch(Entity& other) override;
  void visit_fields(FieldVisitor& v) override;

 protected:
  virtual int grav_on_touch() const { return 1; }
};

// The same, but puts gravity back down.
class object146 : public gravity_switch {
 protected:
  int grav_on_touch() const override { return 0; }
};

// Turns the automatic run to the left.
class inverteSX : public Entity {
 public:
  void on_touch(Entity& other) override;
};

// Turns the automatic run back to the right (also when it is removed).
class inverteDX : public Entity {
 public:
  void on_touch(Entity& other) override;
  void on_destroy() override;
};

// A spike-like trigger: touching it starts the "run back" sign, then the
// "run on" sign, after which the run turns right again.
class spikeindietro1 : public Entity {
 public:
  int appear = 0, image_choose = 0;
  void on_create() override;
  void on_frame() override;
  void on_touch(Entity& other) override;
  void on_destroy() override;
  void visit_fields(FieldVisitor& v) override;
};

class ritorna : public Entity {
 public:
  static constexpr int kShown = 190;
  static constexpr double kLeft = 150, kTop = 150;  // from the view's corner
  void on_create() override;
  void on_frame() override;
  void on_timer(int n) override;
  void on_destroy() override;
};

class ripartes : public Entity {
 public:
  static constexpr int kShown = 40;
  static constexpr double kLeft = 150, kTop = 100;
  void on_create() override;
  void on_frame() override;
  void on_timer(int n) override;
};

// Moves every player to its destination (xx, yy) on contact.
class portal : public Entity {
 public:
  // No destination until its layout gives one (object properties xx, yy).
  static constexpr double kUnset = -1e9;
  double xx = kUnset, yy = kUnset;
  int appear = 0, image_choose = 0;
  bool has_destination() const { return xx != kUnset && yy != kUnset; }
  void on_create() override;
  void on_frame() override;
  void on_touch(Entity& other) override;
  void visit_fields(FieldVisitor& v) override;
};


// A block the player pushes 4 pixels right per frame of contact; the jump key
// (or a click) within 16 pixels, or the home zone, sends it back to its start.
class wall_move : public Entity {
 public:
  static constexpr double kPush = 4;
  static constexpr double kReach = 16;
  int go_back = 0;
  int appear = 0, image_choose = 0;
  void on_create() override;
  void on_timer(int n) override;
  void on_frame() override;
  void on_touch(Entity& other) override;
  void visit_fields(FieldVisitor& v) override;

 protected:
  void go_home_step();  // the first step of each frame
  void arrived_home();  // timer 3
};

// A block that carries a player who runs into it and is steered left and
// right while the player is aboard.
class wall_move_new : public wall_move {
 public:
  static constexpr double kStep = 4, kLook = 6;
  static constexpr int kPadSendHome = 4;  // the fourth face button
  int attach = 1, can_move = 0;
  void on_create() override;
  void on_input() override;
  void on_frame() override;
  void on_touch(Entity& other) override;
  void visit_fields(FieldVisitor& v) override;

 private:
  void steer(int dir);  // +1 right, -1 left
};

// A marker that hides itself when the player touches it.
class rotate : public Entity {
 public:
  void on_create() override;
  void on_touch(Entity& other) override;
};

// Rises out of the scene at 3 pixels per frame and stops there.
class black_block : public Entity {
 public:
  void on_create() override;
  void on_leave_scene() override;
};

// A wall that stops turret shots.
class barrier : public Entity {};

// A zone that sends a pushed block home.
class home : public Entity {};

}  // namespace zt
