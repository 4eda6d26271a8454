/*
 * Plays the opening cards as a chain: logo leaves by next_scene, quorv_presents creates game_title
 * at its own position, and game_title goes to the title scene by name. Timers armed in on_create
 * step alpha or the frame, and a step that repeats arms its timer again. The two cards clamp alpha
 * in on_frame because their ticks go on after full opacity.
 */
#include "frontend/splash.h"
#include <cmath>
#include "runtime/world.h"

namespace zt {

// --- logo ---------------------------------------------------------------------

void logo::on_create() {
  World& w = *world;
  w.sound_play("snd_logo");
  alpha = 0;
  scale_x = scale_y = 0.9;
  timer[0] = 16;  // grow-in tick
  timer[1] = 32;  // leave the scene
  const double cx = w.scene_width() / 2, cy = w.scene_height() / 2;
  for (int i = 0; i < 4; ++i) w.create("title_jump_spark", cx, cy);
  w.create("logo_jump", cx, cy);
}

void logo::on_timer(int n) {
  // The first tick, at frame 16, ends the sparks. One step takes the scale from 0.9 to 1, while
  // alpha needs ten steps, two frames apart.
  if (n == 0) {
    world->destroy_all("title_jump_spark");
    if (flt(alpha, 1)) alpha += 0.1;
    if (flt(scale_x, 1)) {
      scale_x += 0.1;
      scale_y += 0.1;
    }
    timer[0] = 2;
  } else if (n == 1) {
    world->next_scene();
  }
}

// --- logo_jump ----------------------------------------------------------------

void logo_jump::on_create() {
  disappear = 0;
  alpha = 1;
  anim_speed = 0;
  frame = 0;
  timer[1] = 3;
  timer[0] = 24;
}

// Counted from creation: frame 1 at 3, frame 2 at 24, frame 3 at 48, fade from 60. Timer 1 must
// fire first, because timer 0 finding frame 0 matches no branch and is not armed again.
void logo_jump::on_timer(int n) {
  if (n == 1) {
    frame = 1;
    return;
  }
  if (n != 0) return;
  if (feq(frame, 1)) {
    frame = 2;
    timer[0] = 24;
  } else if (feq(frame, 2)) {
    frame = 3;
    timer[0] = 12;
  } else if (feq(frame, 3)) {
    disappear = 1;
    frame = 0;
  }
}

void logo_jump::on_frame() {
  if (disappear == 1) alpha -= 0.1;
}

// --- title_jump_spark -----------------------------------------------------------

void jump_to_random_free_spot(Entity& e) {
  World& w = *e.world;
  const Entity::Box b = e.box_at(0, 0);  // box offsets from the origin
  // A centred 32 by 32 sprite in a 640 by 480 scene may have x from 16 to 624 and y from 16 to
  // 464.
  const double lo_x = -b.l, hi_x = w.scene_width() - b.r;
  const double lo_y = -b.t, hi_y = w.scene_height() - b.b;
  if (hi_x < lo_x || hi_y < lo_y) return;  // the box cannot fit at all
  const int64_t x0 = static_cast<int64_t>(std::ceil(lo_x));
  const int64_t y0 = static_cast<int64_t>(std::ceil(lo_y));
  const int64_t nx = static_cast<int64_t>(std::floor(hi_x)) - x0;
  const int64_t ny = static_cast<int64_t>(std::floor(hi_y)) - y0;
  // Rounding inwards can leave no whole pixel: limits 0.2 and 0.8 give 1 and 0, so nx is -1. Zero
  // passes, as one position still fits.
  if (nx < 0 || ny < 0) return;
  for (int i = 0; i < 100; ++i) {
    const double px = static_cast<double>(x0 + w.rng.integer(nx));
    const double py = static_cast<double>(y0 + w.rng.integer(ny));
    if (w.is_free(e, px, py)) {
      e.x = px;
      e.y = py;
      return;
    }
  }
}

void title_jump_spark::on_create() {
  jump_to_random_free_spot(*this);
  anim_speed = 0.33;
  timer[0] = 24;
}

void title_jump_spark::on_timer(int n) {
  if (n != 0) return;
  jump_to_random_free_spot(*this);
  frame = 0;
  anim_speed = 0.33;
  timer[0] = 24;
}

// Sparks keep off the jumping figure and off one another.
void title_jump_spark::on_touch(Entity&) { jump_to_random_free_spot(*this); }

void title_jump_spark::on_animation_end() {
  anim_speed = 0;
  frame = 0;
}

// --- quorv_presents -------------------------------------------------------------

void quorv_presents::on_create() {
  alpha = 0;
  minus = 0;
  timer[0] = 64;   // fade tick
  timer[1] = 150;  // start of the fade-out
  world->sound_play("snd_logo");
}

void quorv_presents::on_timer(int n) {
  if (n == 0) {
    alpha += minus == 0 ? 0.1 : -0.1;
    timer[0] = 2;
  } else if (n == 1) {
    minus = 1;
  }
}

void quorv_presents::on_frame() {
  // Ticks keep adding 0.1 during the hold. Unclamped, alpha would be about 4.3 by frame 150 and
  // the fade-out would stay unseen for over 30 ticks.
  if (alpha > 1) alpha = 1;
  // The opacity keeps falling below 0 for a while after the card has gone:
  // that is the pause before the title card.
  if (flt(alpha, -1) && !world->exists("game_title")) world->create("game_title", x, y);
}

// --- game_title -----------------------------------------------------------------

void game_title::on_create() {
  anim_speed = 0.33;
  alpha = 0;
  timer[0] = 32;
  timer[1] = 96;
}

void game_title::on_timer(int n) {
  if (n == 0) {
    // Twenty ticks from frame 32 reach full opacity near frame 70, before the scene changes at 96.
    alpha += 0.05;
    timer[0] = 2;
  } else if (n == 1) {
    world->goto_scene("room_title_screen");
  }
}

void game_title::on_frame() {
  if (alpha > 1) alpha = 1;
}

void game_title_2::on_create() {
  depth = -99;
  alpha = 1;
  anim_speed = 0.9;
}

}  // namespace zt
