#include "progression/win.h"
#include <algorithm>
#include <cmath>
#include <string>
#include "player/player.h"
#include "progression/unlock.h"
#include "runtime/ini.h"
#include "runtime/world.h"
#include "state/game_state.h"
#include "state/roles.h"
#include "state/save_files.h"

namespace zt {

namespace {

// Frames before the win screen comes up, and between two fade steps.
constexpr int kScreenDelay = 32;
constexpr int kFadeStep = 3;
// The double's flying speed toward win_follow, pixels per frame.
constexpr double kDoubleSpeed = 10;
// Degrees per frame by which the caption straightens the view.
constexpr double kStraighten = 0.5;

}  // namespace

// ---- player_win ----------------------------------------------------------------

void player_win::on_create() {
  World& w = *world;
  const GameState& g = G();
  w.view.angle = 0;
  Sname = w.particles.system_create(-9);
  tail = w.particles.type_create();
  w.particles.type(tail) = ParticleType::trail(static_cast<int>(g.shape), g.size,
                                               static_cast<Colour>(g.c1), static_cast<Colour>(g.c2),
                                               static_cast<Colour>(g.c3));
}

void player_win::on_frame() {
  World& w = *world;
  if (Entity* f = w.first("win_follow")) motion_set(point_direction(x, y, f->x, f->y), kDoubleSpeed);
  w.particles.emit(Sname, tail, x, y, 3);
  Cameras(*this);
}

void player_win::on_scene_end() { world->particles.system_destroy(Sname); }

// ---- win_follow ------------------------------------------------------------------

void win_follow::on_create() {
  timer[0] = kScreenDelay;
  // The win buttons answer a touch by the pointer entity; a level that does
  // not place one gets one here, so mouse and touch players can always leave.
  if (!world->exists(roles::pointer)) world->create(roles::pointer, 0, 0);
}

void win_follow::on_timer(int n) {
  if (n != 0) return;
  World& w = *world;
  w.create<win_title>(0, 0);
  w.create<next>(0, 0);
  w.create<win_menu>(0, 0);
  w.create<deaths_panel>(0, 0);
}

void win_follow::on_end_frame() {
  x = world->view.x + 350;
  y = world->view.y + 224;
}

void win_follow::on_scene_end() { keep_won_level(*world); }

// ---- the pieces of the win screen --------------------------------------------------

void win_piece::on_create() {
  alpha = 0;
  timer[0] = kScreenDelay;
}

void win_piece::on_timer(int n) {
  if (n != 0) return;
  alpha += 0.1;  // not capped: above 1 draws fully opaque
  timer[0] = kFadeStep;
}

void win_piece::on_end_frame() {
  x = world->view.x + dx_;
  y = world->view.y + dy_;
}

void win_title::on_create() {
  win_piece::on_create();
  // Reaching the goal removed the player, which counted as one death: take
  // it back so the panel shows the deaths of play only.
  GameState& g = G();
  if (fne(g.deaths, 0)) g.deaths -= 1;
}

void win_title::on_frame() {
  double& angle = world->view.angle;
  if (flt(angle, 0)) {
    angle += kStraighten;
  } else if (fgt(angle, 0)) {
    angle -= kStraighten;
  }
}

void deaths_panel::on_frame() {
  if (fge(alpha, 1) && !world->exists("deaths_count")) world->create<deaths_count>(x, y);
}

void deaths_count::on_end_frame() {
  if (Entity* p = world->first("deaths_panel")) {
    x = p->x + 32;
    y = p->y + 32;
  }
}

void deaths_count::on_draw() {
  World& w = *world;
  w.set_font("fnt_text");
  w.set_colour(c_red);
  w.set_alpha(1);
  w.set_halign(HAlign::Centre);
  // Large and in the middle of the panel's number box (52 pixels square
  // about this point): twice the font's size, less for a long number.
  w.set_valign(VAlign::Middle);
  const std::string n = format_number(G().deaths);
  const double width = w.text_width(n);
  const double k = width > 0 ? std::min(2.0, 44 / width) : 2.0;
  w.draw_text_transformed(x, y, n, k, k, 0);
  w.set_valign(VAlign::Top);
}

// ---- the buttons --------------------------------------------------------------------

namespace {
// The level whose marker winning the current scene writes, or 0 for none.
int level_to_unlock() {
  const double which = G().Which;
  const long level = std::lround(which);
  if (!feq(which, static_cast<double>(level)) || !has_unlock_marker(static_cast<int>(level))) return 0;
  return static_cast<int>(level);
}
}  // namespace

bool unlock_next_level(World& w) {
  const int level = level_to_unlock();
  if (level == 0) return false;
  IniHandle save(w, save_files::kSave);
  save.write_text(unlock_section, unlock_key_of(level), marker_of(level));
  save.close();
  w.goto_scene("room_level_choose");
  return true;
}

void keep_won_level(World& w) {
  if (!w.exists("win_follow")) return;
  const int level = level_to_unlock();
  if (level == 0) return;
  IniHandle save(w, save_files::kSave);
  if (save.read_text(unlock_section, unlock_key_of(level), "") != marker_of(level))
    save.write_text(unlock_section, unlock_key_of(level), marker_of(level));
  save.close();
}

void next::on_input() {
  if (world->pointer_pressed_on(*this)) unlock_next_level(*world);
}

void next::on_touch(Entity& other) {
  if (other.is(roles::pointer)) unlock_next_level(*world);
}

void win_menu::on_touch(Entity& other) {
  if (other.is(roles::pointer)) world->goto_scene("room_title_screen");
}

// ---- cursor ------------------------------------------------------------------------

void cursor::on_create() {
  visible = false;
  x = world->pointer_x();
  y = world->pointer_y();
}

void cursor::on_input() {
  World& w = *world;
  x = w.pointer_x();
  y = w.pointer_y();
  down = w.mouse_held(MB_LEFT) || w.mouse_pressed(MB_LEFT) ? 1 : 0;
  // Without a mask it touches nothing.
  set_sprite(down ? "spr_cursor" : "");
}

}  // namespace zt
