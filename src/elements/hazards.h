// Hazards placed in levels: the standing spikes that only show themselves as
// the player comes near, the patrolling and falling spikes, and the crumbling
// wall.
#pragma once
#include "elements/reveal.h"
#include "runtime/entity.h"

namespace zt {

// A standing spike: hidden until the player comes near, then it grows and
// spins one turn into view; it shrinks away again once the player has left.
// spike_down, obstancles and spikeindietro1 differ only in their profile.
class spike : public Entity {
 public:
  int appear = 0, image_choose = 0;
  void on_create() override;
  void on_frame() override;
  void visit_fields(FieldVisitor& v) override;

 protected:
  virtual const RevealProfile& profile() const { return reveal::spike; }
};

class spike_down : public spike {
 protected:
  const RevealProfile& profile() const override { return reveal::spike_down; }
};

// Also the marker that turns the patrolling spikes back.
class obstancles : public spike {
 protected:
  const RevealProfile& profile() const override { return reveal::obstancles; }
};

// A patterned wall piece, shown from the start with one of six looks.
class cut_wall : public Entity {
 public:
  void on_create() override;
};

// Walks a floor at 2 pixels per frame, turning back where the floor ends or
// at an obstancles, and stopping against a wall in its way. The walk goes by
// its whole picture whether it is shown or hidden; the touch area that kills
// grows and shrinks with the reveal.
class spike_move : public Entity {
 public:
  static constexpr double kWalk = 2;
  static constexpr double kGravity = 0.5;
  static constexpr double kFallCap = 10;
  static constexpr double kEdgeAhead = 32;  // edge probe: this far to the side...
  static constexpr double kEdgeDown = 8;    // ...and this far into the floor
  static constexpr double kObstacleAhead = 4;
  static constexpr double kOffGrid = 0.5;

  int appear = 0, image_choose = 0;
  void on_create() override;
  void on_frame() override;
  void on_end_frame() override;
  void visit_fields(FieldVisitor& v) override;

 protected:
  // Floor side of the probes: +1 walks a floor, -1 a ceiling.
  void patrol(double side);
  // Its walking body overlaps a main wall where it stands now.
  bool hit_wall();
  void stop_at_wall();
};

// Walks a ceiling upside down until the player passes anywhere beneath it,
// then drops and breaks on the first wall it meets.
class spike_move_fall : public spike_move {
 public:
  static constexpr double kDropGravity = 0.2;
  int state = 0;  // 0 walking, 1 falling (for good)
  void on_create() override;
  void on_frame() override;
  void on_end_frame() override;
  void on_destroy() override;
  void visit_fields(FieldVisitor& v) override;
};

// Hangs still until the player passes beneath, then drops.
class spike_fall : public Entity {
 public:
  static constexpr double kDropGravity = 0.2;
  int appear = 0, image_choose = 0;
  int fall = 0;  // 1 once set off (for good)
  void on_create() override;
  void on_frame() override;
  void on_touch(Entity& other) override;
  void on_destroy() override;
  void visit_fields(FieldVisitor& v) override;
};

// Crumbles when the player stands exactly 8 pixels right of its origin.
class wall_fall : public Entity {
 public:
  static constexpr double kCrumbleOffset = 8;
  static constexpr double kCrumbleReach = 96;
  int appear = 0, image_choose = 0;
  void on_create() override;
  void on_frame() override;
  void on_destroy() override;
  void visit_fields(FieldVisitor& v) override;
};

// True when a member of the master family covers the point straight below
// `e` at the height of the first master, at any distance.
bool master_below(Entity& e);

// The white puff a broken hazard or a block sent home leaves behind.
void white_puff(Entity& e);

}  // namespace zt
