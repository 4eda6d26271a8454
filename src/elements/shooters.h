// The shooters: the turret that fires glowing shots straight up while it
// shows its ready frame, and the boss that hangs in a corner of the screen
// and fires at the player.
#pragma once
#include "elements/reveal.h"
#include "runtime/entity.h"
#include "runtime/particles.h"

namespace zt {

class back : public Entity {
 public:
  static constexpr int kInterval = 48;  // frames between shots
  int appear = 0, image_choose = 0;
  void on_create() override;
  void on_timer(int n) override;
  void on_frame() override;
  void visit_fields(FieldVisitor& v) override;
  // The frame the turret shows, as its sprite reads it.
  int shown_frame() const;
};

// A turret's shot: flies straight up until something stops it or it leaves
// the scene.
class bullet : public Entity {
 public:
  static constexpr double kSpeed = 9;
  static constexpr double kHearing = 480;  // shots fired farther away are silent
  int trail_system = -1, trail = -1;
  int burst_system = -1, burst = -1;
  int ember_ = -1;  // its embers' particle type, once found (not saved: found again)
  void on_create() override;
  void on_frame() override;
  void on_touch(Entity& other) override;
  void on_leave_scene() override;
  void on_destroy() override;
  void on_scene_end() override;
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override;
};

class boss : public Entity {
 public:
  static constexpr int kFirst = 64, kInterval = 120;
  static constexpr double kOffset = 96;  // from the view's top-left corner
  void on_create() override;
  void on_timer(int n) override;
  void on_frame() override;
  void on_end_frame() override;
};

// Flies straight at where the player stood when it was fired, for 270 frames.
class boss_bullet : public Entity {
 public:
  static constexpr double kSpeed = 5;
  static constexpr int kLife = 270;
  int trail_system = -1, trail = -1;
  int ember_ = -1;  // its embers' particle type, once found (not saved: found again)
  void on_create() override;
  void on_frame() override;
  void on_timer(int n) override;
  void on_destroy() override;
  void on_scene_end() override;
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override;
};

// Holds the particle systems of a removed shot until their last particles
// have died, then frees them; a shot's smoke outlives the shot.
class shot_remains : public Entity {
 public:
  static constexpr int kLinger = 61;  // longer than any shot particle lives
  int system_a = -1, system_b = -1;
  void on_create() override;
  void on_timer(int n) override;
  void on_scene_end() override;
  void on_draw() override {}
  void visit_fields(FieldVisitor& v) override;
  static void keep(Entity& from, int a, int b);
};

// Finds a particle type equal to `t`, or makes one: every shot uses the same
// few looks, so the type table stays small however many are fired.
int shared_particle_type(Particles& parts, const ParticleType& t);

}  // namespace zt
