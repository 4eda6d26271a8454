/*
 * Turns the pointer's position into button feedback once a frame, and a press into a call of
 * on_press. on_frame hands play to hover_step, which clears it on entry and sets it again once the
 * pointer is off.
 */
#include "frontend/hover_button.h"
#include "runtime/world.h"

namespace zt {

bool hover_step(Entity& e, int& play, int lit_frame, bool sound) {
  World& w = *e.world;
  const bool on = w.pointer_on(e);
  if (on) {
    if (lit_frame >= 0) e.frame = lit_frame;
    if (sound && play == 1) {
      w.sound_play("snd_title_choose");
      play = 0;
    }
  } else {
    if (lit_frame >= 0) e.frame = 0;
    play = 1;
  }
  return on;
}

void press_sound(World& w) { w.sound_play("snd_title_selected"); }

void fade_in_begin(Entity& e, int delay, int timer) {
  e.alpha = 0;
  e.timer[static_cast<size_t>(timer)] = delay;
}

bool fade_in_tick(Entity& e, int n, int timer) {
  if (n != timer) return false;
  e.alpha += 0.1;
  // Re-arms without an end, so a fading button keeps timer 0 busy even after alpha passes 1.
  e.timer[static_cast<size_t>(timer)] = 1;
  return true;
}

void HoverButton::on_create() {
  frame = 0;
  anim_speed = 0;
  play = 1;
  if (opts_.fade_delay >= 0) fade_in_begin(*this, opts_.fade_delay);
}

void HoverButton::on_timer(int n) {
  if (opts_.fade_delay >= 0) fade_in_tick(*this, n);
}

void HoverButton::on_frame() {
  hovered_ = hover_step(*this, play, opts_.lit_frame, opts_.hover_sound);
}

void HoverButton::on_input() {
  // Tests the pointer afresh instead of reading hovered_.
  if (!world->pointer_pressed_on(*this)) return;
  if (opts_.press_sound) press_sound(*world);
  on_press();
}

}  // namespace zt
