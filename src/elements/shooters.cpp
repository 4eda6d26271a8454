#include "elements/shooters.h"
#include <cmath>
#include "runtime/world.h"
#include "state/game_state.h"
#include "state/roles.h"

namespace zt {

namespace {

// Exact comparison, doubles included: it works because equal looks are built from equal inputs. A
// field left out here would let two different looks share one type.
bool same_type(const ParticleType& a, const ParticleType& b) {
  auto same3 = [](const auto& x, const auto& y) { return x[0] == y[0] && x[1] == y[1] && x[2] == y[2]; };
  return a.shape == b.shape && a.size_min == b.size_min && a.size_max == b.size_max &&
         a.size_incr == b.size_incr && a.size_wiggle == b.size_wiggle && a.scale_x == b.scale_x &&
         a.scale_y == b.scale_y && same3(a.colour, b.colour) && same3(a.alpha, b.alpha) &&
         a.speed_min == b.speed_min && a.speed_max == b.speed_max && a.speed_incr == b.speed_incr &&
         a.dir_min == b.dir_min && a.dir_max == b.dir_max && a.dir_incr == b.dir_incr &&
         a.orient_min == b.orient_min && a.orient_max == b.orient_max &&
         a.orient_relative == b.orient_relative && a.gravity == b.gravity &&
         a.gravity_dir == b.gravity_dir && a.additive == b.additive && a.life_min == b.life_min &&
         a.life_max == b.life_max;
}

// For particle systems only; the shots themselves are registered at -10, which draws over this.
constexpr double kShotDepth = -9;

// The trails the shots are given wear the player's colours (the turret's
// red, green and blue are the byte's first look too): kept, but only as a
// faint haze, so what shows behind a shot is its hazard embers.
ParticleType faint(ParticleType t) {
  t.alpha[0] = 0.15;
  t.alpha[1] = 0.08;
  t.alpha[2] = 0.03;
  return t;
}

// Embers in hazard colours, hot white-orange to deep red, shed behind every
// shot beside its trail: a shot reads as a danger, never as the player.
ParticleType ember_look() {
  ParticleType t = ParticleType::trail(PS_SPARK, 0.6, 0x40C0FF, 0x1060FF, 0x1010B0);
  t.alpha[0] = 0.9;
  t.alpha[1] = 0.6;
  t.alpha[2] = 0.0;
  t.life_min = 10;
  t.life_max = 20;
  return t;
}

// `ember` is the shot's own note of the ember type, found on its first frame
// (and again should the world's types have been replaced since) instead of
// by a search over every type each frame.
void shed_embers(Entity& shot, int system, int& ember, int count) {
  Particles& parts = shot.world->particles;
  if (!parts.system_exists(system)) return;
  const ParticleType look = ember_look();
  if (!parts.type_exists(ember) || !same_type(parts.types_[static_cast<size_t>(ember)], look))
    ember = shared_particle_type(parts, look);
  parts.emit(system, ember, shot.x, shot.y, count);
}


// The turret shot's look: red, green and blue stars in flight, one smoke puff
// when it is stopped.
ParticleType shot_look(int shape) {
  return faint(ParticleType::trail(shape, 0.7, c_red, c_green, c_blue));
}

// A shot's body: hazard red and hot, larger than its mask and drawn over
// its own trail, so a shot reads as a danger whatever colours the trail
// wears (the boss's shots wear the player's own). Drawing only: the mask
// is the sprite's.
void draw_shot_body(Entity& e, const char* sprite) {
  World& w = *e.world;
  w.set_alpha(1);
  // Integer division holds each of the four pictures for 3 frames, so the cycle takes 12: scene
  // frame 10 gives picture 3, and 12 gives 0 again. The clock is the scene's, so all shots show
  // the same picture.
  w.draw_sprite(sprite, static_cast<double>((w.scene_frame / 3) % 4), e.x, e.y);
}

}  // namespace

// Returns the id of an equal type, newest first, and adds one only if none matches, so steady
// firing does not grow the list. Other shots may be using the id, so callers must not change the
// type behind it.
int shared_particle_type(Particles& parts, const ParticleType& t) {
  for (int i = static_cast<int>(parts.types_.size()) - 1; i >= 0; --i)
    if (same_type(parts.types_[static_cast<size_t>(i)], t)) return i;
  int id = parts.type_create();
  parts.type(id) = t;
  return id;
}

// ---- Turret ------------------------------------------------------------------------

void back::on_create() {
  alpha = 0;
  scale_x = scale_y = 0;
  appear = 0;
  image_choose = 0;
  anim_speed = 0;
  timer[0] = kInterval;
}

// The epsilon keeps a frame a hair under a whole number from dropping to the one below. The reveal
// picks 1 to 6; with wrapping on and six frames, a pick of 6 becomes 0, the frame that fires.
int back::shown_frame() const {
  int f = static_cast<int>(std::floor(frame + kEpsilon));
  if (roles::turret_frame_wraps && roles::turret_frames > 0) {
    f %= roles::turret_frames;
    if (f < 0) f += roles::turret_frames;
  }
  return f;
}

void back::on_timer(int n) {
  if (n != 0) return;
  // Only the frame counts here, not alpha or appear, so being hidden does not hold fire.
  if (shown_frame() == 0) {
    world->create<bullet>(x, y);
    timer[0] = kInterval;
  } else {
    timer[0] = 1;  // idle: look again next frame
  }
}

void back::on_frame() { reveal_step(*this, reveal::back, appear, image_choose); }

void back::visit_fields(FieldVisitor& v) {
  v.field("appear", appear);
  v.field("image_choose", image_choose);
}

// ---- Turret shot ------------------------------------------------------------------------

void bullet::on_create() {
  motion_set(90, kSpeed);
  Particles& parts = world->particles;
  trail_system = parts.system_create(kShotDepth);
  trail = shared_particle_type(parts, shot_look(PS_STAR));
  burst_system = parts.system_create(kShotDepth);
  burst = shared_particle_type(parts, shot_look(PS_SMOKE));
  if (flt(distance_to("master"), kHearing)) world->sound_play("snd_shoot");
}

void bullet::on_frame() {
  world->particles.emit(trail_system, trail, x, y, 2);
  shed_embers(*this, trail_system, ember_, 2);
}

void bullet::on_touch(Entity& other) {
  if (other.is(roles::shot_stop)) destroy();
}

void bullet::on_leave_scene() { destroy(); }

// The burst must be emitted before the handover, while this shot still holds the system. Clearing
// the ids afterwards keeps on_scene_end from freeing what the remains now own.
void bullet::on_destroy() {
  world->particles.emit(burst_system, burst, x, y, 1);
  shot_remains::keep(*this, trail_system, burst_system);
  trail_system = burst_system = -1;
}

void bullet::on_draw() { draw_shot_body(*this, "spr_bullet_body"); }

void bullet::on_scene_end() {
  world->particles.system_destroy(trail_system);
  world->particles.system_destroy(burst_system);
}

void bullet::visit_fields(FieldVisitor& v) {
  v.field("trail_system", trail_system);
  v.field("trail", trail);
  v.field("burst_system", burst_system);
  v.field("burst", burst);
}

// ---- Boss ------------------------------------------------------------------------

void boss::on_create() { timer[0] = kFirst; }

void boss::on_timer(int n) {
  if (n != 0) return;
  world->sound_play("snd_shoot");
  world->create<boss_bullet>(x, y);
  timer[0] = kInterval;
  visible = true;
}

// Turns against the camera tilt so it stays upright on screen.
void boss::on_frame() { angle = -world->view.angle; }

// The position is rewritten from the view each frame, so the boss rides with the camera and its
// shots start from there.
void boss::on_end_frame() {
  x = world->view.x + kOffset;
  y = world->view.y + kOffset;
}

// ---- Boss shot ------------------------------------------------------------------------

void boss_bullet::on_create() {
  Particles& parts = world->particles;
  trail_system = parts.system_create(kShotDepth);
  const GameState& g = G();
  trail = shared_particle_type(parts, faint(ParticleType::trail(static_cast<int>(g.shape), g.size,
                                                                static_cast<Colour>(g.c1), static_cast<Colour>(g.c2),
                                                                static_cast<Colour>(g.c3))));
  // Aimed once, at where the player is now: it does not steer afterwards.
  if (Entity* p = world->first(roles::running_player)) motion_set(point_direction(x, y, p->x, p->y), kSpeed);
  // Ends the shot even if it hits nothing, or stands still because there was no running player to
  // aim at.
  timer[0] = kLife;
}

void boss_bullet::on_frame() {
  world->particles.emit(trail_system, trail, x, y, 5);
  shed_embers(*this, trail_system, ember_, 4);
}

void boss_bullet::on_timer(int n) {
  if (n == 0) destroy();
}

void boss_bullet::on_destroy() {
  shot_remains::keep(*this, trail_system, -1);
  trail_system = -1;
}

void boss_bullet::on_draw() { draw_shot_body(*this, "spr_boss_bullet_body"); }

void boss_bullet::on_scene_end() { world->particles.system_destroy(trail_system); }

void boss_bullet::visit_fields(FieldVisitor& v) {
  v.field("trail_system", trail_system);
  v.field("trail", trail);
}

// ---- What a shot leaves behind ------------------------------------------------------------

void shot_remains::keep(Entity& from, int a, int b) {
  if (a < 0 && b < 0) return;
  shot_remains* r = from.world->create<shot_remains>(from.x, from.y);
  // With no holder created, the systems are freed at once, since nothing else would still know
  // their ids.
  if (!r) {
    from.world->particles.system_destroy(a);
    from.world->particles.system_destroy(b);
    return;
  }
  r->system_a = a;
  r->system_b = b;
}

void shot_remains::on_create() { timer[0] = kLinger; }

void shot_remains::on_timer(int n) {
  if (n != 0) return;
  on_scene_end();
  destroy();
}

void shot_remains::on_scene_end() {
  world->particles.system_destroy(system_a);
  world->particles.system_destroy(system_b);
  // Cleared so that a second call cannot free the same ids again.
  system_a = system_b = -1;
}

void shot_remains::visit_fields(FieldVisitor& v) {
  v.field("system_a", system_a);
  v.field("system_b", system_b);
}

}  // namespace zt
