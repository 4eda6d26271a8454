// The running byte: runs by itself in the run direction, jumps, lands, falls
// up or down by its gravity mode, leaves a trail, drives the camera and its
// tilt, and hosts the time rewind. Also its on-screen Escape button.
#include <string>
#include "player/player.h"
#include "runtime/assets.h"
#include "runtime/world.h"
#include "state/controls.h"
#include "state/game_state.h"
#include "state/roles.h"

namespace zt {

namespace {
bool is_one_of(const Entity& e, const auto& names) {
  for (const char* n : names)
    if (e.is(n)) return true;
  return false;
}
}  // namespace

void player::visit_fields(FieldVisitor& v) {
  v.field("left", left);
  v.field("right", right);
  v.field("movement", movement);
  v.field("rotate_direction", rotate_direction);
  v.field("time_travel", time_travel);
  v.field("grav", grav);
  v.field("gravD", gravD);
  v.field("grav_collision", grav_collision);
  v.field("grav_jump", grav_jump);
  v.field("ac", ac);
  v.field("jump", jump);
  v.field("salto", salto);
  v.field("Sname", Sname);
  v.field("tail", tail);
  v.field("time_path", time_path);
}

void player::on_create() {
  World& w = *world;
  G().verso = 0;
  w.create<control>(x, y);
  left = 0;
  right = 1;
  movement = right;
  rotate_direction = 0;
  time_travel = 0;
  grav = 0;
  gravD = 270;
  grav_collision = 1;
  grav_jump = -kJumpSpeed;
  ac = kRunStep;
  jump = 1;
  salto = 0;
  time_mech_create_main(*this);
  scale_y = 1;
  w.view.angle = 0;
  timer[0] = 1;
  Sname = w.particles.system_create(-9);
  tail = w.particles.type_create();
  w.particles.type(tail) = ParticleType::trail(static_cast<int>(G().shape), G().size,
                                               static_cast<Colour>(G().c1), static_cast<Colour>(G().c2),
                                               static_cast<Colour>(G().c3));
}

void player::set_trail_colours(bool reversed) {
  const GameState& g = G();
  ParticleType& t = world->particles.type(tail);
  t.colour[0] = static_cast<Colour>(reversed ? g.c3 : g.c1);
  t.colour[1] = static_cast<Colour>(g.c2);
  t.colour[2] = static_cast<Colour>(reversed ? g.c1 : g.c3);
}

// The trail is emitted at the start of each frame, where the last frame left
// the player.
void player::on_timer(int n) {
  if (n != 0) return;
  timer[0] = 1;
  world->particles.emit(Sname, tail, x, y, kTrailPerFrame);
}

void player::on_input() {
  World& w = *world;
  if (w.key_pressed(K_N)) w.next_scene();
  // Pressed, then held: a held pointer jumps again at each landing.
  for (bool on : {w.mouse_pressed(), w.mouse_held()})
    if (on && jump == 1 && time_travel == 0) {
      vel_y = grav_jump + salto;
      jump = 0;
    }
}

void player::tilt(double amount) {
  world->view.angle += rotate_direction == 0 ? amount : -amount;
}

void player1::run_swing(int verso) {
  if (time_travel != 0) return;
  // The sense of the right key while running right, of the left key while
  // running left.
  tilt(verso == 0 ? 0.1 : -0.1);
}

void player::on_frame() {
  World& w = *world;
  GameState& g = G();

  // 1. Run.
  if (feq(g.verso, 0)) {
    run_swing(0);
    if (time_travel == 0 && is_free(x + kLookAhead, y)) {
      movement = right;
      x += ac;
    }
  }
  if (feq(g.verso, 1)) {
    run_swing(1);
    if (time_travel == 0 && is_free(x - kLookAhead, y)) {
      movement = left;
      x -= ac;
    }
  }

  // 2. Gravity mode.
  if (grav == 0) {
    gravD = 270;
    grav_collision = 1;
    grav_jump = -kJumpSpeed;
  } else if (grav == 1) {
    gravD = 90;
    grav_collision = -1;
    grav_jump = kJumpSpeed;
  }

  // 3. A dialogue swaps the player for its frozen copy (no ghost: talking is
  // 1). The rest of this handler still runs.
  if (feq(g.talking, 1)) {
    w.create<player_talking>(x, y);
    destroy();
  }

  // 4. Gravity only while nothing is directly under (above, flipped) the player.
  if (is_free(x, y + grav_collision) && time_travel == 0) {
    gravity = kGravity;
    gravity_dir = gravD;
  } else {
    gravity = 0;
  }

  // 5. Only the downward speed is capped.
  if (fgt(vel_y, kFallCap)) vel_y = kFallCap;

  // 6, 7. The direction keys add to the run and swing the tilt (the arrows
  // or their rebound keys, D and A, the pad's run buttons and its stick).
  if (action_held(w, Action::RunRight) && time_travel == 0) {
    tilt(kTiltStep);
    if (is_free(x + kLookAhead, y)) {
      movement = right;
      x += ac;
    }
  }
  if (action_held(w, Action::RunLeft) && time_travel == 0) {
    tilt(-kTiltStep);
    if (is_free(x - kLookAhead, y)) {
      movement = left;
      x -= ac;
    }
  }

  // 8. Keyboard jump: up held keeps rising; a W press jumps even in mid-air;
  // W held jumps again at each landing. No boost. The jump key and the pad's
  // jump button act as up does.
  if (time_travel == 0 &&
      (action_held(w, Action::Jump) || w.key_pressed(K_W) || (w.key_held(K_W) && jump == 1))) {
    vel_y = grav_jump;
    jump = 0;
  }

  // 9. Camera.
  Cameras(*this);

  // 10. Falling out of the bottom of the scene is a death.
  if (fgt(y, w.scene_height()) && alive) destroy();

  // 11. The tilt turns back at +-40 while the key held agrees with movement.
  const double a = w.view.angle;
  if (fge(a, kTiltTurn) && rotate_direction == 0 && movement == right) {
    rotate_direction = 1;
  } else if (fle(a, -kTiltTurn) && rotate_direction == 1 && movement == right) {
    rotate_direction = 0;
  }
  if (fge(a, kTiltTurn) && rotate_direction == 1 && movement == left) {
    rotate_direction = 0;
  } else if (fle(a, -kTiltTurn) && rotate_direction == 0 && movement == left) {
    rotate_direction = 1;
  }

  // 12. Rewind: one recorder step (twice the frame rate: a sample every
  // frame), then SHIFT.
  time_mech_step(w, 2 * w.frame_rate);
  if (action_held(w, Action::Rewind)) {
    if (!w.sound_playing("snd_time_travel")) w.sound_play("snd_time_travel");
    set_trail_colours(true);
    time_travel = 1;
    time_mech_back(w);
  } else {
    if (w.sound_playing("snd_time_travel")) w.sound_stop("snd_time_travel");
    set_trail_colours(false);
    time_travel = 0;
    g.time_mech = 0;
  }
}

// The runtime has already put the player back where it stood at the start of
// the frame when the partner is solid.
void player::landing_rule(Entity& other, bool flipped) {
  if (!is_free(x, y + vel_y)) {
    vel_y = 0;
    anim_speed = 0;
    // A ceiling (the partner beyond the player's head) does not give the
    // jump back.
    const bool ceiling = flipped ? fgt(other.y, y) : flt(other.y, y);
    if (!ceiling) jump = 1;
  }
  if (!is_free(x + vel_x, y)) vel_x = 0;
}

void player::leave_for_goal() { world->destroy_all("player"); }
void player1::leave_for_goal() { destroy(); }

void player::on_touch(Entity& other) {
  World& w = *world;
  if (other.is(roles::main_wall)) {
    salto = 0;
    landing_rule(other, grav == 1);
  } else if (other.is(roles::solid[0]) || other.is(roles::solid[1])) {
    landing_rule(other, grav == 1);
  } else if (other.is(roles::solid[2])) {
    landing_rule(other, false);
  } else if (is_one_of(other, roles::deadly)) {
    if (w.assists.invincible) return;  // the assist: hazards pass through
    w.sound_play("snd_die");
    destroy();
  } else if (other.is(roles::goal)) {
    w.sound_play("snd_win");
    w.create("win_follow", 0, 0);
    w.create("player_win", x, y);
    leave_for_goal();
  } else if (other.is(roles::final_goal)) {
    w.sound_play("snd_win");
    w.create<wight_bg>(x, y);
    w.goto_scene("rm_credits");
  } else if (other.is(roles::push)) {
    if (is_free(x + kLookAhead, y)) {
      movement = right;
      x += 4;
    }
  } else if (other.is(roles::jump_boost)) {
    salto = kBoost;
  }
}

void player::on_destroy() {
  World& w = *world;
  w.activate_all();
  if (feq(G().talking, 0)) w.create<player_die>(x, y);
}

void player::on_scene_end() {
  world->particles.system_destroy(Sname);
  Sname = -1;
}

// ---- control ----------------------------------------------------------------------

void control::visit_fields(FieldVisitor& v) {
  v.field("gui_width", gui_width);
  v.field("gui_height", gui_height);
}

void control::on_create() {
  World& w = *world;
  w.set_gui_size(gui_width, gui_height);
  // The on-screen button stands for the pause key, whatever it is bound to.
  w.add_virtual_key(C()[Action::Pause].key, gui_width - 40, gui_height - 630, 70, 70);
}

void control::on_overlay() {
  World& w = *world;
  // Hidden under a dialogue box, and over the win screen, where the level is
  // over and its buttons take the taps.
  if (w.exists(roles::hides_control) || w.exists("win_follow")) return;
  w.set_gui_size(gui_width, gui_height);
  // The button's corner stays at (440, 10); it is drawn round on screen and
  // wholly inside it, whatever the view's shape: its width is what is left
  // of the overlay right of the corner (less a margin), and its height the
  // same length on screen, through the overlay's own stretch.
  const double left = gui_width - 40, top = gui_height - 630;
  const double ow = (gui_width - left) * 0.9;
  const double view_w = w.view.width > 0 ? w.view.width : 640, view_h = w.view.height > 0 ? w.view.height : 480;
  const double screen_px = ow * view_w / gui_width;  // its width on the view's port
  const double oh = screen_px * gui_height / view_h;
  const SpriteDef* a = sprite_def(sprite_index("A"));
  const double sw = a && a->width > 0 ? a->width : 70, sh = a && a->height > 0 ? a->height : 70;
  w.draw_sprite("A", frame, left, top, ow / sw, oh / sh);
}

}  // namespace zt
