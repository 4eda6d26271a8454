#include "progression/ghost_option.h"
#include <algorithm>
#include "frontend/hover_button.h"
#include "progression/runs.h"
#include "runtime/world.h"

namespace zt {

void ghost_choose::on_create() {
  fade_in_begin(*this);
  on = ghost_enabled(world->save_dir) ? 1 : 0;
}

void ghost_choose::on_timer(int n) { fade_in_tick(*this, n); }

void ghost_choose::on_frame() {
  // The how-to text takes the panel's place; the row steps aside with the grid.
  visible = !world->exists("titlle_how_play") && !world->exists("controls_panel");
  if (visible) hover_step(*this, play, -1);
}

void ghost_choose::on_input() {
  if (!visible || !world->pointer_pressed_on(*this)) return;
  press_sound(*world);
  if (set_ghost_enabled(world->save_dir, on == 0)) on = on == 0 ? 1 : 0;
}

void ghost_choose::on_draw() {
  World& w = *world;
  const DrawState before = w.draw;
  const Box b = box();
  w.set_alpha(std::clamp(alpha, 0.0, 1.0));
  w.set_font("fnt_text");
  w.set_valign(VAlign::Middle);
  w.set_halign(HAlign::Left);
  w.set_colour(12632256);
  w.draw_text(x - 210, (b.t + b.b) / 2, "Race your ghost");
  w.set_colour(on ? 65535 : c_white);
  w.draw_rect(b.l, b.t, b.r, b.b, true);
  w.set_halign(HAlign::Centre);
  w.draw_text((b.l + b.r) / 2, (b.t + b.b) / 2, on ? "On" : "Off");
  w.draw = before;
}

}  // namespace zt
