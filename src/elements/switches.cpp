/*
 * Acts on whatever touches an element or on the frames that pass, and changes the run through two
 * values: the touching player's grav and the shared G().verso, where 1 runs left and 0 right. The
 * run-back signs form a chain in which the end of one creates the next, and the last sets verso to
 * 0. The movable blocks turn a request into go_back, which the next frame's go_home_step serves
 * and timer 3 clears. Kinds that fade or grow in keep their progress in appear and image_choose,
 * which reveal_step works on each frame.
 */
#include "elements/switches.h"
#include "elements/hazards.h"
#include "player/player.h"
#include "runtime/world.h"
#include "state/game_state.h"
#include "state/roles.h"

namespace zt {

// ---- Gravity switches ------------------------------------------------------------

void gravity_switch::on_create() {
  anim_speed = 0;
  appear = 0;
}

void gravity_switch::on_frame() { frame_swap_step(*this, reveal::gravity_switch, appear); }

void gravity_switch::on_touch(Entity& other) {
  // The value comes from the virtual grav_on_touch, 1 here and 0 in object146, so both switches
  // share this handler. A runner that is not a player object fails the cast and is left alone.
  if (!other.is(roles::running_player)) return;
  if (auto* p = dynamic_cast<player*>(&other)) p->grav = grav_on_touch();
}

void gravity_switch::visit_fields(FieldVisitor& v) { v.field("appear", appear); }

// ---- Run switches ------------------------------------------------------------

void inverteSX::on_touch(Entity& other) {
  if (other.is(roles::running_player)) G().verso = 1;
}

void inverteDX::on_touch(Entity& other) {
  if (other.is(roles::running_player)) G().verso = 0;
}

void inverteDX::on_destroy() { G().verso = 0; }

// ---- Run-back signs ------------------------------------------------------------

void spikeindietro1::on_create() {
  // The direction is copied into angle before it is cleared; in the other order the sprite would
  // lose its tilt.
  angle = direction();
  set_direction(0);
  scale_x = scale_y = 0;
  alpha = 0;
  appear = 0;
  image_choose = 0;
  anim_speed = 0;
}

void spikeindietro1::on_frame() { reveal_step(*this, reveal::spikeindietro1, appear, image_choose); }

void spikeindietro1::on_touch(Entity& other) {
  if (other.is(roles::running_player)) destroy();
}

void spikeindietro1::on_destroy() {
  // Created on removal rather than in on_touch, so the sign follows however the trigger is
  // destroyed. With the view at (1000, 200) it appears at (1150, 350).
  world->create<ritorna>(world->view.x + ritorna::kLeft, world->view.y + ritorna::kTop);
}

void spikeindietro1::visit_fields(FieldVisitor& v) {
  v.field("appear", appear);
  v.field("image_choose", image_choose);
}

void ritorna::on_create() { timer[0] = kShown; }

void ritorna::on_frame() {
  // Follows the view each frame, so the sign keeps its place on the screen while the scene
  // scrolls.
  x = world->view.x + kLeft;
  y = world->view.y + kTop;
}

void ritorna::on_timer(int n) {
  if (n == 0) destroy();
}

// The new sign starts at this one's spot, 150 below the view's top; its own on_frame then moves it
// to 100 below.
void ritorna::on_destroy() { world->create<ripartes>(x, y); }

void ripartes::on_create() { timer[0] = kShown; }

void ripartes::on_frame() {
  x = world->view.x + kLeft;
  y = world->view.y + kTop;
}

void ripartes::on_timer(int n) {
  if (n != 0) return;
  destroy();
  // Set by the timer and not in an on_destroy, so a sign removed early leaves verso as it was. The
  // run turns right 190 + 40 = 230 frames after the trigger goes.
  G().verso = 0;
}

// ---- Portal ------------------------------------------------------------

void portal::on_create() {
  alpha = 0;
  angle = direction();
  set_direction(0);
  scale_x = scale_y = 0;
  appear = 0;
  image_choose = 0;
  visible = true;
}

void portal::on_frame() { reveal_step(*this, reveal::portal, appear, image_choose); }

void portal::on_touch(Entity& other) {
  if (other.is(roles::main_wall)) {
    // Each axis is tested alone, so a portal resting on a floor keeps its sideways speed.
    if (!is_free(x, y + vel_y)) vel_y = 0;
    if (!is_free(x + vel_x, y)) vel_x = 0;
    return;
  }
  if (!other.is(roles::running_player)) return;
  // Sounds before the destination is checked, so a portal with xx or yy still unset is heard but
  // moves nobody.
  world->sound_play("snd_cancel");
  // The destination is not checked for free space: levels place it.
  if (!has_destination()) return;
  for (Entity* p : world->all(roles::running_player)) {
    p->x = xx;
    p->y = yy;
  }
}

void portal::visit_fields(FieldVisitor& v) {
  v.field("xx", xx);
  v.field("yy", yy);
  v.field("appear", appear);
  v.field("image_choose", image_choose);
}

// ---- Movable blocks ------------------------------------------------------------

void wall_move::on_create() {
  go_back = 0;
  scale_x = scale_y = 1;
  appear = 0;
  image_choose = 0;
  anim_speed = 0;
  alpha = 1;
}

// Sending home takes three frames: the request sets go_back, the next frame
// puts the block at its start and arms timer 3, the frame after puffs there.
void wall_move::go_home_step() {
  if (go_back != 1) return;
  x = start_x;
  y = start_y;
  timer[3] = 1;
}

void wall_move::arrived_home() {
  // go_home_step leaves go_back set, so it must be cleared here; otherwise each frame would put
  // the block back at its start and arm the timer again.
  white_puff(*this);
  go_back = 0;
}

void wall_move::on_timer(int n) {
  if (n == 3) arrived_home();
}

void wall_move::on_frame() {
  // Comes before the key test, so a request made below waits for the next frame.
  go_home_step();
  if ((world->key_pressed(K_UP) || world->mouse_pressed(MB_LEFT)) && flt(distance_to("master"), kReach))
    go_back = 1;
  reveal_step(*this, reveal::wall_move, appear, image_choose);
}

void wall_move::on_touch(Entity& other) {
  if (other.is(roles::running_player)) x += kPush;
  else if (other.is(roles::home_sending)) go_back = 1;
}

void wall_move::visit_fields(FieldVisitor& v) {
  v.field("go_back", go_back);
  v.field("appear", appear);
  v.field("image_choose", image_choose);
}

void wall_move_new::on_create() {
  wall_move::on_create();
  attach = 1;
  can_move = 0;
}

void wall_move_new::steer(int dir) {
  // Looks 6 ahead but moves 4: from x = 100 the block needs 106 to be free and goes to 104, so
  // steering stops it at least 2 pixels short of a wall.
  if (can_move == 1 && is_free(x + dir * kLook, y)) x += dir * kStep;
}

// The stick steers for as long as it is pushed, like a held key, and on top
// of the keys: both together move the block twice in a frame.
void wall_move_new::on_input() {
  if (world->stick_right_held()) steer(+1);
  if (world->stick_left_held()) steer(-1);
}

void wall_move_new::on_frame() {
  go_home_step();
  if (attach == 1) {
    // Contact with one player carries all running players. They are placed before the key steering
    // below, so after a step they trail the block by 4 pixels until the next frame places them
    // again.
    if (meets(x, y, roles::running_player)) {
      can_move = 1;
      for (Entity* p : world->all(roles::running_player)) {
        p->x = x;
        p->y = y;
      }
    } else {
      can_move = 0;
    }
  }
  if ((world->key_pressed(K_UP) || world->pad_held(kPadSendHome)) && flt(distance_to("master"), kReach)) {
    // Clearing attach along with go_back makes the next frame skip the carrying, so the block goes
    // home without taking the player along. Holding the pad button within reach keeps it released.
    attach = 0;
    go_back = 1;
  } else {
    attach = 1;
  }
  reveal_step(*this, reveal::wall_move_new, appear, image_choose);
  if (world->key_held(K_RIGHT) || world->key_held(K_D)) steer(+1);
  if (world->key_held(K_LEFT) || world->key_held(K_A)) steer(-1);
}

// Does not call wall_move::on_touch, so this block is neither pushed by a player's contact nor
// sent home by a home_sending object.
void wall_move_new::on_touch(Entity& other) {
  if (!other.is(roles::main_wall)) return;
  if (!is_free(x, y + vel_y)) vel_y = 0;
  if (!is_free(x + vel_x, y)) vel_x = 0;
}

void wall_move_new::visit_fields(FieldVisitor& v) {
  wall_move::visit_fields(v);
  v.field("attach", attach);
  v.field("can_move", can_move);
}

// ---- Markers ------------------------------------------------------------

void rotate::on_create() { anim_speed = 0; }

void rotate::on_touch(Entity& other) {
  if (other.is(roles::running_player)) visible = false;
}

// Direction 90 is up. Nothing slows the block on the way, so it rises until on_leave_scene clears
// its speed.
void black_block::on_create() { motion_set(90, 3); }

void black_block::on_leave_scene() { set_speed(0); }

}  // namespace zt
