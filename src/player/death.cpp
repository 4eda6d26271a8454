// Death, respawn and checkpoints: the falling start marker, the respawn
// point, the ghost that flies home, the burst of rays, the body markers, the
// checkpoints, the white flash and the talking copy.
#include "elements/reveal.h"
#include "player/player.h"
#include "runtime/world.h"
#include "services/ads.h"
#include "state/game_state.h"
#include "state/roles.h"

namespace zt {

namespace {

// The user's trail recipe with the given life, for the marker and the ghost.
ParticleType user_trail(int life_min, int life_max) {
  const GameState& g = G();
  ParticleType t = ParticleType::trail(static_cast<int>(g.shape), g.size, static_cast<Colour>(g.c1),
                                       static_cast<Colour>(g.c2), static_cast<Colour>(g.c3));
  t.life_min = life_min;
  t.life_max = life_max;
  return t;
}

void make_system(World& w, int& system, int& type, const ParticleType& t) {
  if (!w.particles.system_exists(system)) system = w.particles.system_create(-9);
  if (!w.particles.type_exists(type)) type = w.particles.type_create();
  w.particles.type(type) = t;
}

void drop_system(World& w, int& system) {
  w.particles.system_destroy(system);
  system = -1;
}

}  // namespace

// ---- player_start ------------------------------------------------------------------

void player_start::visit_fields(FieldVisitor& v) {
  v.field("Sname", Sname);
  v.field("firework", firework);
}

void player_start::build_trail() { make_system(*world, Sname, firework, user_trail(30, 60)); }

void player_start::on_scene_start() {
  G().deaths = 0;
  G().talking = 0;
  build_trail();
}

void player_start::on_create() {
  motion_set(270, 3);  // straight down, no gravity
  G().verso = 0;
}

void player_start::on_frame() {
  World& w = *world;
  region_sleep(*this, {"player_start", "music_player", "go", "level_creator_main"});
  w.view.angle = w.rng.range(-2.5, 2.5);
  if (!w.sound_playing("snd_fall")) w.sound_play("snd_fall");
  // A marker created after the scene started has not built its trail yet.
  if (firework < 0) build_trail();
  w.particles.emit(Sname, firework, x, y, 3);
  Cameras(*this);
}

void player_start::on_touch(Entity& other) {
  if (!other.is(roles::main_wall) && !other.is(roles::solid[0])) return;
  world->sound_play("snd_found_item");
  destroy();
}

void player_start::on_destroy() {
  World& w = *world;
  w.create<move_to_me>(x, y);
  w.create<player>(x, y);
  w.create<wight_bg>(x, y);
  w.activate_all();
}

void player_start::on_scene_end() { drop_system(*world, Sname); }

// ---- move_to_me -----------------------------------------------------------------------

// The respawn point shows as a lit flag (the checkpoint's flag, alight),
// waving over its frames; it has no sprite of its own to draw.
void move_to_me::on_draw() {
  World& w = *world;
  const int frames = 4;
  w.draw_sprite("spr_flag_lit", static_cast<double>((w.scene_frame / 6) % frames), x, y);
}

void move_to_me::on_touch(Entity& other) {
  if (!other.is("player_die")) return;
  World& w = *world;
  if (!w.exists("player")) w.create<player>(x, y - 16);
  other.destroy();
}

// ---- player_die -----------------------------------------------------------------------

void player_die::visit_fields(FieldVisitor& v) {
  v.field("shake", shake);
  v.field("Sname", Sname);
  v.field("firework", firework);
}

void player_die::on_create() {
  World& w = *world;
  w.create<line>(x, y);
  w.create<dead_bodies>(x, y);
  shake = 1;
  timer[0] = kShakeFrames;
  make_system(*world, Sname, firework, user_trail(15, 30));
  // The advert roll: 0-3 a rewarded video, 5-9 an interstitial, 4 nothing.
  const int64_t roll = w.rng.integer(9);
  if (roll <= 3) {
    ads::show_rewarded(w);
  } else if (roll >= 5) {
    ads::show_interstitial(w);
  }
}

void player_die::on_timer(int n) {
  if (n == 0) shake = 0;
}

void player_die::on_frame() {
  World& w = *world;
  region_sleep(*this, {"player_die", "music_player", "move_to_me", "go", "level_creator_main"});
  Entity* home = w.first("move_to_me");
  if (home) motion_set(point_direction(x, y, home->x, home->y), kSpeed);
  w.particles.emit(Sname, firework, x, y, 3);
  Cameras(*this);
  // The win sequence has begun: this ghost only marks the goal's death.
  if (w.exists("win_follow")) destroy();
  w.view.angle = shake == 1 ? w.rng.range(-10, 10) : 0;
  // With no respawn point anywhere there is no way home: the level starts
  // again from its start marker.
  if (alive && !home) w.restart_scene();
}

void player_die::on_destroy() { world->activate_all(); }
void player_die::on_scene_end() { drop_system(*world, Sname); }

// ---- line -------------------------------------------------------------------------------

namespace {
constexpr double kRayColours[] = {255, 16711680, 32768, 4235519, 8388736, 16776960, 16777215, 65535};
constexpr Colour kCalmRays = 0xC08060;  // a soft blue
double ray_colour(World& w) {
  return kRayColours[w.rng.integer(std::size(kRayColours) - 1)];
}
}  // namespace

void line::visit_fields(FieldVisitor& v) {
  v.field("direction", direction);
  v.field("lines", lines);
  v.field("line_width", line_width);
  v.field("color", color);
}

void line::on_create() {
  World& w = *world;
  direction = w.rng.real(360);
  lines = 9 + w.rng.choose({1.0, 2.0, 3.0});
  alpha = 1;
  line_width = 5 + static_cast<double>(w.rng.integer(14));
  color = ray_colour(*world);
}

void line::on_frame() {
  line_width -= 1.2;
  alpha -= 0.2;
  if (fle(line_width, 0) && fle(alpha, 0)) destroy();
  color = ray_colour(*world);
}

void line::on_draw() {
  World& w = *world;
  if (fle(alpha, 0) || fle(line_width, 0)) return;
  // Calmer flashes: the rays in one soft colour, faint, never strobing.
  const bool calm = w.presentation.calm_flashes;
  w.set_colour(calm ? kCalmRays : static_cast<Colour>(color));
  w.set_alpha(calm ? alpha * 0.25 : alpha);
  const double gap = 360 / lines;
  for (int i = 0; i < static_cast<int>(lines); ++i) {
    const double a = direction + gap * i;
    w.draw_line(x, y, x + 640 * dcos(a), y - 480 * dsin(a), line_width);
  }
  w.set_alpha(1);
}

// ---- dead_bodies ------------------------------------------------------------------------

void dead_bodies::visit_fields(FieldVisitor& v) {
  v.field("appear", appear);
  v.field("Sboom", Sboom);
  v.field("boom", boom);
}

void dead_bodies::on_create() {
  ParticleType t = ParticleType::trail(PS_FLARE, 0.4, c_white, c_white, c_white);
  t.gravity = 0.1;
  t.gravity_dir = 90;
  t.life_min = 30;
  t.life_max = 60;
  make_system(*world, Sboom, boom, t);
  world->particles.emit(Sboom, boom, x, y, 10);
  appear = 0;
  G().deaths += 1;
}

void dead_bodies::on_frame() { near_effect_step(*this, reveal::dead_bodies, appear); }
void dead_bodies::on_scene_end() { drop_system(*world, Sboom); }

// ---- checkpoint -------------------------------------------------------------------------

void checkpoint::visit_fields(FieldVisitor& v) {
  v.field("appear", appear);
  v.field("image_choose", image_choose);
}

void checkpoint::on_create() { reveal_hide(*this, reveal::checkpoint, appear, image_choose); }
void checkpoint::on_frame() { reveal_step(*this, reveal::checkpoint, appear, image_choose); }

void checkpoint::on_touch(Entity& other) {
  if (!other.is(roles::running_player)) return;
  World& w = *world;
  w.sound_play("snd_checkpoint");
  // Seen as well as heard: a ring and sparks burst from the flag, and the
  // respawn point that takes its place is drawn as the flag lit.
  w.particles.effect(Effect::Ring, x, y, EffectSize::Large, kCheckpointLit, false);
  w.particles.effect(Effect::Spark, x, y, EffectSize::Medium, c_white, false);
  w.activate_kind("move_to_me");
  w.destroy_all("move_to_me");
  w.create<move_to_me>(x, y);
  destroy();
}

// ---- wight_bg ---------------------------------------------------------------------------

void wight_bg::visit_fields(FieldVisitor& v) { v.field("color", color); }

void wight_bg::on_create() {
  alpha = 1;
  color = c_white;
}

void wight_bg::on_frame() {
  alpha -= 0.01;
  if (fle(alpha, 0)) destroy();
}

// The far corner is a fixed scene point: the flash covers the view only while
// the view lies within it.
void wight_bg::on_draw() {
  World& w = *world;
  // Calmer flashes: no flash over the view at all (the entity lives its
  // hundred frames all the same).
  if (w.presentation.calm_flashes) return;
  w.set_colour(static_cast<Colour>(color));
  w.set_alpha(alpha);
  w.draw_rect(w.view.x - 128, w.view.y - 128, 1280, 1280);
  w.set_alpha(1);
}

// ---- player_talking ---------------------------------------------------------------------

void player_talking::visit_fields(FieldVisitor& v) {
  v.field("Sname", Sname);
  v.field("tail", tail);
}

void player_talking::on_create() {
  ParticleType t = ParticleType::trail(static_cast<int>(G().shape), G().size, c_white, c_white, c_white);
  make_system(*world, Sname, tail, t);
}

void player_talking::on_frame() {
  World& w = *world;
  w.particles.emit(Sname, tail, x, y, 5);
  w.view.width = 640;
  w.view.height = 480;
  if (feq(G().talking, 0)) {
    w.create<player>(x, y);
    destroy();
  }
  w.destroy_all("player_die");
}

void player_talking::on_scene_end() { drop_system(*world, Sname); }

// The byte in a dialogue is a character like the others: its face over its
// glow, blinking now and then.
void player_talking::on_draw() {
  const int64_t f = world->scene_frame % 150;
  world->draw_sprite("spr_byte_face", f >= 144 ? 3 : 0, x, y, 1, 1, 0, c_white, 1);
}

}  // namespace zt
