/*
 * Runs a timed loading sequence and two small screens driven by timers and input. load_bar swings
 * and smokes until its timer creates a fweee, whose own timer moves to the next scene. no_save
 * fades in and waits for input, while arrow_one blinks at a fixed place in the view and fires
 * arrow_choose entities.
 */
#include "frontend/loading.h"
#include "runtime/world.h"
#include "state/game_state.h"
#include "state/save_files.h"

namespace zt {

// --- load_bar -------------------------------------------------------------------

void load_bar::on_create() {
  rotate = 0;
  grav_dir = 0;
  anim_speed = 0.1;
  timer[0] = 270;
  Particles& p = world->particles;
  system = p.system_create(-9);
  type = p.type_create();
  ParticleType& t = p.type(type);
  // Replaces the whole type, so the settings below must come after it.
  t = ParticleType::trail(PS_SMOKE, 0.7, 16711680, 32768, 255);
  t.orient_relative = false;
  t.gravity = 0.5;
  t.gravity_dir = 0;
}

void load_bar::on_frame() {
  // The angle moves in steps of 3, so it meets 0 and 180 exactly.
  if (feq(angle, 0) && rotate == 1) rotate = 0;
  else if (feq(angle, 180) && rotate == 0) rotate = 1;
  // From angle 0 the bar climbs 3 a frame, reaches 180 after 60 frames, then turns back to 177. A
  // start angle that is not a multiple of 3 would miss both ends.
  angle += rotate == 0 ? 3 : -3;
  grav_dir = angle;
  ParticleType& t = world->particles.type(type);
  t.gravity = 1;
  t.gravity_dir = grav_dir;
  world->particles.emit(system, type, x, y, 5);
}

void load_bar::on_timer(int n) {
  // The timer is not re-armed, so this happens once.
  if (n == 0) world->create("fweee", 608, 0);
}

void load_bar::on_scene_end() {
  world->particles.system_destroy(system);
  system = -1;
}

void load_bar::visit_fields(FieldVisitor& v) {
  v.field("rotate", rotate);
  v.field("grav_dir", grav_dir);
  v.field("system", system);
  v.field("type", type);
}

// --- fweee ------------------------------------------------------------------------

void fweee::on_create() {
  vel_x = -20;
  timer[0] = 48;
  IniHandle ini(*world, save_files::kSave);
  G().player_name = ini.read_text("Player", "Name", "");
  ini.close();
}

void fweee::on_timer(int n) {
  if (n == 0) world->next_scene();
}

// --- no_save ----------------------------------------------------------------------

void no_save::on_create() {
  alpha = 0;
  frame = 0;
  anim_speed = 0;
  timer[0] = 3;
}

void no_save::on_timer(int n) {
  if (n != 0) return;
  alpha += 0.1;
  timer[0] = 3;
}

void no_save::on_input() {
  World& w = *world;
  bool any = false;
  // Reads held keys, not fresh presses, so a key still down on arrival counts at once.
  for (int k = 1; k < K_COUNT && !any; ++k) any = w.input.held[static_cast<size_t>(k)];
  // Any pad button counts as a key.
  for (int b = 1; b < kPadButtons && !any; ++b) any = w.pad_held(b);
  if (!any) return;
  w.sound_stop_all();
  w.goto_scene("room_title_screen");
}

// --- arrow_one --------------------------------------------------------------------

void arrow_one::on_create() {
  x = world->view.x + 384;
  y = world->view.y + 384;
  xxx = 384;
  visible = false;
  timer[0] = 9;
}

void arrow_one::on_timer(int n) {
  if (n != 0) return;
  visible = !visible;
  timer[0] = 9;
}

// Places the arrow again each frame so that it keeps its spot on screen as the view moves.
void arrow_one::on_end_frame() {
  x = world->view.x + xxx;
  y = world->view.y + 384;
}

void arrow_one::on_input() {
  World& w = *world;
  if (w.key_pressed(K_ENTER)) {
    w.sound_play("snd_choose");
    w.create("arrow_choose", x, y);
  }
  // One arrow in flight at a time from the gamepad.
  if (w.pad_pressed(3) && !w.exists("arrow_choose")) {
    w.sound_play("snd_choose");
    w.create("arrow_choose", x, y);
  }
}

}  // namespace zt
