#include "elements/hazards.h"
#include "runtime/world.h"
#include "state/roles.h"

namespace zt {

bool master_below(Entity& e) {
  Entity* m = e.world->first("master");
  if (!m) return false;
  return flt(e.y, m->y) && e.world->entity_at(e.x, m->y, "master") != nullptr;
}

void white_puff(Entity& e) {
  e.world->particles.effect(Effect::Puff, e.x, e.y, EffectSize::Medium, c_white, true);
}

namespace {
// Hidden, at scale 0, facing its placed heading, frame changes only through
// the reveal's picks.
void start_hidden_spike(Entity& e, int& appear, int& image_choose) {
  e.angle = e.direction();
  e.set_direction(0);
  e.scale_x = e.scale_y = 0;
  e.alpha = 0;
  appear = 0;
  image_choose = 0;
  e.anim_speed = 0;
}
}  // namespace

// ---- Standing spikes ---------------------------------------------------------------

void spike::on_create() { start_hidden_spike(*this, appear, image_choose); }
void spike::on_frame() { reveal_step(*this, profile(), appear, image_choose); }
void spike::visit_fields(FieldVisitor& v) {
  v.field("appear", appear);
  v.field("image_choose", image_choose);
}

void cut_wall::on_create() {
  anim_speed = 0;
  frame = static_cast<double>(world->rng.integer_range(0, 5));
}

// ---- Patrolling spikes ---------------------------------------------------------------

void spike_move::on_create() {
  start_hidden_spike(*this, appear, image_choose);
  vel_x = -kWalk;
  // Walkers stand half a pixel off the 32-pixel grid, so their steps of 2
  // never rest exactly on a seam between two floor tiles.
  x += kOffGrid;
}

// Every test of the walk uses the walking body (the whole picture at full
// size), never the touch area, which grows and shrinks with the reveal and
// is only a point while hidden: a hidden walker keeps to the same floor, turns
// at the same obstacles and stops at the same walls as a shown one.
void spike_move::patrol(double side) {
  // Gravity pulls toward the floor side while nothing is right there.
  if (world->body_free(*this, x, y + side)) {
    gravity = kGravity;
    gravity_dir = side > 0 ? 270 : 90;
  } else {
    gravity = 0;
  }
  if (side > 0 && fgt(vel_y, kFallCap)) vel_y = kFallCap;
  if (side < 0 && flt(vel_y, -kFallCap)) vel_y = -kFallCap;
  // Each pair reads left first, then right: the later write wins, so with
  // both sides open it heads left.
  if (world->body_free(*this, x - kEdgeAhead, y + side * kEdgeDown)) vel_x = kWalk;
  if (world->body_free(*this, x + kEdgeAhead, y + side * kEdgeDown)) vel_x = -kWalk;
  // Obstacles by their bodies too, so a hidden one still pens the walker.
  if (world->body_meets(*this, x - kObstacleAhead, y, "obstancles")) vel_x = kWalk;
  if (world->body_meets(*this, x + kObstacleAhead, y, "obstancles")) vel_x = -kWalk;
}

void spike_move::on_frame() {
  patrol(+1);
  reveal_step(*this, reveal::spike_move, appear, image_choose);
}

bool spike_move::hit_wall() {
  return world->body_meets(*this, x, y, roles::main_wall) != nullptr;
}

// Run into a wall this frame: back to where it stood before this frame's
// motion, then no speed toward a solid. What is left of the velocity carries
// it on next frame.
void spike_move::stop_at_wall() {
  x = prev_x;
  y = prev_y;
  if (!world->body_free(*this, x, y + vel_y)) vel_y = 0;
  if (!world->body_free(*this, x + vel_x, y)) vel_x = 0;
}

void spike_move::on_end_frame() {
  if (hit_wall()) stop_at_wall();
}

void spike_move::visit_fields(FieldVisitor& v) {
  v.field("appear", appear);
  v.field("image_choose", image_choose);
}

void spike_move_fall::on_create() {
  spike_move::on_create();
  state = 0;
}

void spike_move_fall::on_frame() {
  if (state == 0) patrol(-1);
  if (master_below(*this)) state = 1;
  if (state == 1) {
    vel_x = 0;
    gravity = kDropGravity;
    gravity_dir = 270;
  }
  reveal_step(*this, reveal::spike_move_fall, appear, image_choose);
}

void spike_move_fall::on_end_frame() {
  if (!hit_wall()) return;
  if (state == 0) stop_at_wall();
  else destroy();
}

void spike_move_fall::on_destroy() {
  white_puff(*this);
  world->sound_play("snd_crunchy");
}

void spike_move_fall::visit_fields(FieldVisitor& v) {
  spike_move::visit_fields(v);
  v.field("state", state);
}

// ---- Hanging spike ---------------------------------------------------------------

void spike_fall::on_create() {
  set_direction(0);
  angle = 0;
  scale_x = scale_y = 0;
  alpha = 0;
  fall = 0;
  anim_speed = 0;
  appear = 0;
  image_choose = 0;
}

void spike_fall::on_frame() {
  if (master_below(*this)) fall = 1;
  if (fall == 1) {
    gravity = kDropGravity;
    gravity_dir = 270;
  } else {
    gravity = 0;
  }
  reveal_step(*this, reveal::spike_fall, appear, image_choose);
}

void spike_fall::on_touch(Entity& other) {
  if (other.is(roles::running_player)) {
    if (world->assists.invincible) return;  // the assist: nothing kills
    other.destroy();  // the player's own removal runs its death
  } else if (other.is(roles::main_wall) && fall == 1) {
    destroy();
  }
}

void spike_fall::on_destroy() {
  white_puff(*this);
  world->sound_play("snd_crunchy");
}

void spike_fall::visit_fields(FieldVisitor& v) {
  v.field("appear", appear);
  v.field("image_choose", image_choose);
  v.field("fall", fall);
}

// ---- Crumbling wall ---------------------------------------------------------------

void wall_fall::on_create() {
  scale_x = scale_y = 1;
  alpha = 0;
  anim_speed = 0;
  appear = 0;
  image_choose = 0;
}

void wall_fall::on_frame() {
  reveal_step(*this, reveal::wall_fall, appear, image_choose);
  // Exactly on the mark: a runner whose steps skip over x + 8 passes safely.
  Entity* p = world->first(roles::running_player);
  if (p && feq(p->x, x + kCrumbleOffset) && flt(distance_to("master"), kCrumbleReach)) destroy();
}

void wall_fall::on_destroy() { white_puff(*this); }

void wall_fall::visit_fields(FieldVisitor& v) {
  v.field("appear", appear);
  v.field("image_choose", image_choose);
}

}  // namespace zt
