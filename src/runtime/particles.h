// Particle types and systems: plain data, simulated by the world each frame
// with their own seeded generator, drawn by the platform, saved in snapshots.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>
#include "runtime/num.h"
#include "runtime/random.h"

namespace zt {

// Shape codes as stored in the save file.
enum PartShape : int {
  PS_PIXEL = 0, PS_DISK = 1, PS_SQUARE = 2, PS_LINE = 3, PS_STAR = 4, PS_CIRCLE = 5,
  PS_RING = 6, PS_SPHERE = 7, PS_FLARE = 8, PS_SPARK = 9, PS_EXPLOSION = 10,
  PS_CLOUD = 11, PS_SMOKE = 12, PS_SNOW = 13, PS_COUNT = 14
};

struct ParticleType {
  int shape = PS_FLARE;
  double size_min = 1, size_max = 1, size_incr = 0, size_wiggle = 0;
  double scale_x = 1, scale_y = 1;
  Colour colour[3] = {c_white, c_white, c_white};
  double alpha[3] = {1, 1, 1};
  double speed_min = 0, speed_max = 0, speed_incr = 0;
  double dir_min = 0, dir_max = 0, dir_incr = 0;
  double orient_min = 0, orient_max = 0;
  bool orient_relative = false;  // point along the direction of motion
  double gravity = 0, gravity_dir = 270;
  bool additive = false;
  int life_min = 100, life_max = 100;
  bool free_ = false;  // slot handed back; type_create reuses it

  // The shared trail recipe: size lo..hi with wiggle 1, scale 0.5, speed
  // 0.1 to 0.2 in any direction, oriented along motion, no gravity,
  // additive, life 15 to 30.
  static ParticleType trail(int shape, double size, Colour c1, Colour c2, Colour c3);
};

struct Particle {
  double x, y, speed, dir, size, orient, gravity_speed_x, gravity_speed_y;
  double wiggle_phase;
  int type, life, age;
  // One frame's move, kept while speed and direction stay what they were
  // (most particles never turn or speed up): the same numbers without two
  // trig calls a frame. Not saved; recomputed after a load.
  double step_x = 0, step_y = 0, step_speed = 0, step_dir = 0;
  bool step_ready = false;
};

struct ParticleSystem {
  bool in_use = false;
  double depth = 0;
  bool draw_below = false;  // effect systems: below or above the entities
  bool released = false;    // destroyed by step() once its last particle is gone
  std::vector<Particle> particles;
};

// Ready-made effect bursts.
enum class Effect { Puff, Smoke, Flare, Explosion, Ring, Spark };
enum class EffectSize { Small = 0, Medium = 1, Large = 2 };

class Particles {
 public:
  // Particle types live in one table; an id stays valid for the run.
  int type_create();
  ParticleType& type(int id);
  bool type_exists(int id) const { return id >= 0 && id < static_cast<int>(types_.size()); }

  int system_create(double depth = 0);
  void system_destroy(int id);
  // Hands a system back: its particles live out their lives, then it goes.
  // For owners that die while their trail is still fading.
  void system_release(int id);
  bool system_exists(int id) const;
  ParticleSystem* system(int id);
  const ParticleSystem* system(int id) const;
  void emit(int system, int type, double x, double y, int count);
  void clear(int system);

  // A burst drawn above (or below) the entities.
  void effect(Effect e, double x, double y, EffectSize size, Colour colour, bool below);

  // Hands back the types and systems that nothing can use any more: those
  // that no live particle uses and whose id is none of `referenced` (the
  // numbers held by the entities and state that live on). Called at scene
  // changes, so scenes cannot leave them behind.
  void collect(const std::vector<double>& referenced);

  void step();  // one frame of simulation for every system
  void reset();  // all systems and types gone (a new run)
  size_t total_particles() const;

  std::vector<ParticleType> types_;
  std::vector<ParticleSystem> systems_;
  int effect_above = -1, effect_below = -1;
  Random rng{12345};

 private:
  std::vector<std::pair<double, double>> pull_;  // per type: gravity added this frame
  void spawn(ParticleSystem& s, int type_id, double x, double y);
};

}  // namespace zt
