// The entity base. A kind is a class deriving from Entity that overrides the
// handlers it has; every handler has an empty default.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include "runtime/fields.h"
#include "runtime/num.h"

namespace zt {

class World;
struct KindInfo;
using EntityId = int64_t;  // 0 is "no entity"

inline constexpr int kTimers = 12;

enum class PathEnd { Stop = 0, Restart = 1, Continue = 2, Reverse = 3 };

// Aligned to a cache line, with the fields in the order the frame reads
// them: what a collision test and the index read (kind, position, scale,
// sprite, mask, flags) fills the first line; the countdown and the motion
// read the second (last position, velocity) and the third (timers), the
// animation the second, the drawing the third and fourth. A walk over many
// entities so touches few lines of each.
class alignas(64) Entity {
 public:
  virtual ~Entity() = default;

  // ---- First line.
  const KindInfo* kind = nullptr;
  // Position. y grows downward; directions are degrees, 0 right, 90 up,
  // counter-clockwise.
  double x = 0, y = 0;
  // The scale applies to the collision mask too.
  double scale_x = 1, scale_y = 1;
  int sprite = -1;  // catalogue index, -1 none
  int mask = -1;    // collision sprite, -1: the sprite's own
  int32_t grid_slot_ = -1;  // the world's spatial index: this entity's slot, -1 none
  bool active = true;  // false while deactivated by region sleep
  bool alive = true;   // false once destroyed
  bool visible = true;
  bool outside_ = false;  // for the leaves-the-scene edge

  // ---- Second line: motion and animation.
  double prev_x = 0, prev_y = 0;  // where it stood at the start of the frame
  double vel_x = 0, vel_y = 0;
  double friction = 0;
  double gravity = 0;
  double frame = 0;
  double anim_speed = 1;

  // ---- Third line. Timers count frames; -1 is off.
  std::array<int, kTimers> timer{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  uint16_t timers_due = 0;  // within the timer phase: the timers that reached zero
  bool persistent = false;
  double depth = 0;  // lower draws later, on top

  // ---- The rest.
  EntityId id = 0;
  double alpha = 1;
  double angle = 0;
  World* world = nullptr;
  double gravity_dir = 270;
  double start_x = 0, start_y = 0;
  // The heading last set: kept while the entity stands still (speed 0), as
  // long as nobody wrote the velocity directly since.
  double dir_ = 0, dir_vx_ = 0, dir_vy_ = 0;

  // Path following.
  std::string path;  // empty: none
  double path_speed = 0, path_pos = 0;
  int path_end = 0;
  double path_origin_x = 0, path_origin_y = 0;

  // Polar form of the velocity.
  double speed() const;
  double direction() const;
  void set_speed(double s);
  void set_direction(double d);
  void motion_set(double dir, double spd);
  void motion_add(double dir, double spd);

  // Handlers, in the phases the world runs them.
  virtual void on_create() {}
  virtual void on_destroy() {}
  virtual void on_timer(int /*n*/) {}
  virtual void on_input() {}
  virtual void on_frame() {}
  virtual void on_leave_scene() {}
  virtual void on_touch(Entity& /*other*/) {}
  virtual void on_end_frame() {}
  virtual void on_animation_end() {}
  virtual void on_draw();  // default: the sprite at its frame
  virtual void on_overlay() {}
  virtual void on_scene_start() {}
  virtual void on_scene_end() {}

  // The kind's own fields, each by name, once.
  virtual void visit_fields(FieldVisitor& /*v*/) {}

  // The shared fields, by their dump names; used by snapshots, the dump and
  // layout properties.
  void visit_shared(FieldVisitor& v);

  // Conveniences that read like the game's rules.
  bool is(std::string_view kind_or_family) const;
  const std::string& kind_name() const;
  void destroy();
  void draw_self();
  bool is_free(double px, double py);
  Entity* meets(double px, double py, std::string_view kind);
  double distance_to(std::string_view kind);
  void set_sprite(std::string_view name);
  std::string sprite_name() const;
  // The collision box at the current position (or at px, py).
  struct Box { double l, t, r, b; };
  Box box() const { return box_at(x, y); }
  Box box_at(double px, double py) const;
  bool has_mask() const;
  // The walking body at px, py: the whole picture of the sprite at full size,
  // whatever the scale and the collision mask (the mask box when there is no
  // sprite). Things that walk while they grow and shrink keep to their floors
  // with it.
  Box body_at(double px, double py) const;
};

}  // namespace zt
