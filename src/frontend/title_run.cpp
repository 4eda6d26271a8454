/*
 * Scrolls walls, spikes and pads left at one shared speed and wraps each one round when it leaves
 * the scene, so the same entities pass again and again. A pad does not push the byte: it only
 * raises the byte's jump flag, which on_frame spends once there is ground below. The byte's fall
 * is split in two, with gravity chosen in on_frame and motion into a solid stopped in on_touch.
 * Still blocks fade in and change frames on a timer.
 */
#include "frontend/title_run.h"
#include "elements/reveal.h"
#include "frontend/customise.h"
#include "runtime/assets.h"
#include "runtime/world.h"
#include "state/game_state.h"

namespace zt {

namespace {
constexpr double kScrollSpeed = 3;  // pixels per frame, to the left
constexpr double kJumpSpeed = -9;
constexpr double kFall = 0.5;

double random_frame_0_5(World& w) { return static_cast<double>(w.rng.integer(5)); }
}  // namespace

int make_title_trail_type(World& w) {
  Particles& p = w.particles;
  const GameState& g = G();
  const int t = p.type_create();
  p.type(t) = ParticleType::trail(static_cast<int>(g.shape), g.size, static_cast<Colour>(g.c1),
                                  static_cast<Colour>(g.c2), static_cast<Colour>(g.c3));
  // Set after the assignment above, which replaces the whole type and would undo it.
  p.type(t).gravity = 0.3;
  p.type(t).gravity_dir = 180;
  return t;
}

void title_byte_gravity(Entity& e) {
  const bool air = e.is_free(e.x, e.y + 1);
  e.gravity = air ? kFall : 0;
  e.gravity_dir = 270;
}

// Each axis is tested alone, so landing clears vel_y but keeps a sideways speed whose path is
// free.
void title_byte_land(Entity& e) {
  if (!e.is_free(e.x, e.y + e.vel_y)) e.vel_y = 0;
  if (!e.is_free(e.x + e.vel_x, e.y)) e.vel_x = 0;
}

// The speed's sign matters: a left-mover still waiting beyond the right edge stays put. With a 800
// wide scene and a 32 wide sprite, one leaving at x = -33 returns at 799. Without a sprite
// definition the shift is the scene's size alone.
void wrap_around(Entity& e) {
  World& w = *e.world;
  const SpriteDef* d = sprite_def(e.sprite);
  const double sw = d ? d->width : 0, sh = d ? d->height : 0;
  const Entity::Box b = e.box();
  if (e.vel_x < 0 && b.r < 0) e.x += w.scene_width() + sw;
  else if (e.vel_x > 0 && b.l > w.scene_width()) e.x -= w.scene_width() + sw;
  if (e.vel_y < 0 && b.b < 0) e.y += w.scene_height() + sh;
  else if (e.vel_y > 0 && b.t > w.scene_height()) e.y -= w.scene_height() + sh;
}

// --- title_player ----------------------------------------------------------------

void title_player::on_create() {
  jump = 0;
  timer[0] = 1;
  system = world->particles.system_create(-9);
  type = make_title_trail_type(*world);
}

void title_player::on_timer(int n) {
  if (n != 0) return;
  world->particles.emit(system, type, x, y, 5);
  timer[0] = 1;
}

void title_player::on_frame() {
  title_byte_gravity(*this);
  // A jump asked for in the air waits until the byte lands.
  if (jump == 1 && !is_free(x, y + 1)) {
    // Gravity was just set to 0 by the same ground test, so the fall of 0.5 a frame starts once
    // the byte is in the air; it uses up the 9 in 18 frames.
    vel_y = kJumpSpeed;
    jump = 0;
  }
}

void title_player::on_touch(Entity&) { title_byte_land(*this); }

void title_player::on_scene_end() {
  world->particles.system_destroy(system);
  system = -1;
}

void title_player::visit_fields(FieldVisitor& v) {
  v.field("jump", jump);
  v.field("system", system);
  v.field("type", type);
}

// --- Scrollers -------------------------------------------------------------------

void title_wall_move::on_create() {
  anim_speed = 0;
  frame = random_frame_0_5(*world);
  appear = 1;
  image_choose = 1;
  vel_x = -kScrollSpeed;
}

void title_wall_move::on_frame() { reveal_step(*this, reveal::title_wall_move, appear, image_choose); }

void title_wall_move::on_leave_scene() {
  frame = random_frame_0_5(*world);
  wrap_around(*this);
}

void title_spikes_move::on_create() {
  anim_speed = 0;
  frame = random_frame_0_5(*world);
  vel_x = -kScrollSpeed;
}

void title_spikes_move::on_leave_scene() {
  frame = random_frame_0_5(*world);
  wrap_around(*this);
}

void title_player_jump::on_create() {
  anim_speed = 0;
  frame = random_frame_0_5(*world);
  vel_x = -kScrollSpeed;
}

// Unlike walls and spikes, a pad keeps its frame when it wraps.
void title_player_jump::on_leave_scene() { wrap_around(*this); }

void title_player_jump::on_touch(Entity& other) {
  if (auto* p = dynamic_cast<title_player*>(&other)) p->jump = 1;
  else if (auto* c = dynamic_cast<choose_color*>(&other)) c->jump = 1;
}

// --- Flickering blocks ----------------------------------------------------------

void flicker_block::on_create() {
  anim_speed = 0;
  frame = random_frame_0_5(*world);
  alpha = 0;
  scale_x = scale_y = 1;
  set_direction(0);
  timer[0] = 16;
}

void flicker_block::on_timer(int n) {
  if (n != 0) return;
  frame = random_frame_0_5(*world);
  timer[0] = 16;
}

void flicker_block::on_frame() {
  angle = direction();
  // Ten steps of 0.1 added as doubles give 0.9999999999999999, which a plain < would still count
  // as below 1.
  if (flt(alpha, 1)) alpha += 0.1;
}

void flicker_block::on_leave_scene() { frame = random_frame_0_5(*world); }

}  // namespace zt
