/*
 * Gives every entity its polar view of velocity, its default drawing, the walk over its shared
 * fields and its collision boxes. Velocity is stored as x and y parts; speed and heading are
 * worked out from them, with the last set heading remembered beside them. Questions about other
 * entities go to the world, so `world` must be set before those calls, while boxes come from the
 * sprite catalogue alone.
 */
#include "runtime/entity.h"
#include <algorithm>
#include <cmath>
#include "runtime/det_math.h"
#include "runtime/assets.h"
#include "runtime/entity_box.h"
#include "runtime/kinds.h"
#include "runtime/world.h"

namespace zt {

double Entity::speed() const { return det::hypot(vel_x, vel_y); }

// The remembered heading counts only while the velocity still equals the one motion_set stored. So
// set_speed(0) followed by set_speed(3) moves on the old way, whereas a direct write or a
// motion_add that changes the velocity makes the angle come from the velocity again.
double Entity::direction() const {
  if (vel_x == dir_vx_ && vel_y == dir_vy_) return dir_;
  if (vel_x == 0 && vel_y == 0) return 0;
  return point_direction(0, 0, vel_x, vel_y);
}

void Entity::set_speed(double s) { motion_set(direction(), s); }
void Entity::set_direction(double d) { motion_set(d, speed()); }

void Entity::motion_set(double dir, double spd) {
  vel_x = lengthdir_x(spd, dir);
  vel_y = lengthdir_y(spd, dir);
  // Keep axis-aligned motion exact.
  if (std::fabs(vel_x) < 1e-12) vel_x = 0;
  if (std::fabs(vel_y) < 1e-12) vel_y = 0;
  dir_ = dir;
  // Copied after the snapping to zero above, since direction() compares these for exact equality.
  dir_vx_ = vel_x;
  dir_vy_ = vel_y;
}

void Entity::motion_add(double dir, double spd) {
  vel_x += lengthdir_x(spd, dir);
  vel_y += lengthdir_y(spd, dir);
}

void Entity::on_draw() { draw_self(); }

void Entity::draw_self() {
  if (sprite < 0) return;
  world->draw_sprite(sprite, frame, x, y, scale_x, scale_y, angle, c_white, alpha);
}

void Entity::visit_shared(FieldVisitor& v) {
  v.field("x", x);
  v.field("y", y);
  v.field("start_x", start_x);
  v.field("start_y", start_y);
  v.field("prev_x", prev_x);
  v.field("prev_y", prev_y);
  v.field("vel_x", vel_x);
  v.field("vel_y", vel_y);
  // The heading travels with the velocity it belongs to; restored without it, a standing entity
  // would report 0.
  v.field("direction", dir_);
  v.field("direction_vel_x", dir_vx_);
  v.field("direction_vel_y", dir_vy_);
  v.field("gravity", gravity);
  v.field("gravity_dir", gravity_dir);
  v.field("friction", friction);
  v.field("sprite", sprite);
  v.field("mask", mask);
  v.field("frame", frame);
  v.field("anim_speed", anim_speed);
  v.field("alpha", alpha);
  v.field("scale_x", scale_x);
  v.field("scale_y", scale_y);
  v.field("angle", angle);
  v.field("visible", visible);
  v.field("depth", depth);
  // The timers as a list, in room kept from entity to entity: saving and
  // loading visit every entity.
  thread_local std::vector<double> t;
  t.assign(timer.begin(), timer.end());
  v.field("timer", t);
  // The visitor may have changed the list's length: a shorter one leaves the remaining timers as
  // they were, extra values are ignored.
  for (size_t i = 0; i < timer.size() && i < t.size(); ++i) timer[i] = clamp_to<int>(t[i]);
  v.field("path", path);
  v.field("path_speed", path_speed);
  v.field("path_pos", path_pos);
  v.field("path_end", path_end);
  v.field("path_origin_x", path_origin_x);
  v.field("path_origin_y", path_origin_y);
  v.field("outside", outside_);
  v.field("persistent", persistent);
}

bool Entity::is(std::string_view kind_or_family) const {
  if (!kind) return false;
  if (kind->name == kind_or_family) return true;
  int fam = Kinds::get().family_id(kind_or_family);
  return fam >= 0 && std::find(kind->family_ids.begin(), kind->family_ids.end(), fam) != kind->family_ids.end();
}

const std::string& Entity::kind_name() const {
  // Static because a reference is returned, which must outlive the call.
  static const std::string none;
  return kind ? kind->name : none;
}

void Entity::destroy() { world->destroy(this); }
bool Entity::is_free(double px, double py) { return world->is_free(*this, px, py); }
Entity* Entity::meets(double px, double py, std::string_view k) { return world->meets(*this, px, py, k); }
double Entity::distance_to(std::string_view k) { return world->distance_to(*this, k); }
void Entity::set_sprite(std::string_view name) { sprite = sprite_index(name); }

std::string Entity::sprite_name() const {
  const SpriteDef* d = sprite_def(sprite);
  return d ? d->name : std::string();
}

bool Entity::has_mask() const { return sprite_def(mask >= 0 ? mask : sprite) != nullptr; }

Entity::Box Entity::box_at(double px, double py) const {
  const SpriteDef* d = mask_sprite(*this, all_sprites());
  // Without a mask the box shrinks to the point itself, with no width or height.
  if (!d) return {px, py, px, py};
  return mask_box(*d, *this, px, py);
}

Entity::Box Entity::body_at(double px, double py) const {
  const SpriteDef* d = sprite_def(sprite);
  if (!d) return box_at(px, py);
  // Scale is left out on purpose: width 32 with origin 16 at px 100 spans 84 to 116, even at
  // scale_x 0.5.
  return {px - d->origin_x, py - d->origin_y, px - d->origin_x + d->width, py - d->origin_y + d->height};
}

}  // namespace zt
