#include "progression/ghost_option.h"
#include <algorithm>
#include "frontend/controls_screen.h"
#include "frontend/hover_button.h"
#include "progression/runs.h"
#include "runtime/world.h"

namespace zt {

void ghost_choose::on_create() {
  fade_in_begin(*this);
  on = ghost_enabled(world->save_area()) ? 1 : 0;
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
  if (set_ghost_enabled(world->save_area(), on == 0)) on = on == 0 ? 1 : 0;
}

void ghost_choose::on_draw() {
  World& w = *world;
  const DrawState before = w.draw;
  w.set_alpha(std::clamp(alpha, 0.0, 1.0));
  w.set_colour(c_white);
  // A label like the panel's own on the left, a button showing the option's
  // state on the right (lit under the pointer).
  w.draw_sprite("spr_ghost_label", 0, x - kLabelLeft, y);
  w.draw_sprite(on ? "spr_ghost_on" : "spr_ghost_off", w.pointer_on(*this) ? 1 : 0, x, y);
  w.draw = before;
}

}  // namespace zt
