#include "frontend/title.h"
#include <algorithm>
#include "player/player.h"
#include "runtime/world.h"
#include "services/music.h"
#include "services/system.h"
#include "state/game_state.h"

namespace zt {

void start_camera_path(World& w, const std::string& path) {
  for (Entity* cam : w.all("camera_title")) w.path_start(*cam, path, kTitlePathSpeed, PathEnd::Stop, true);
}

void camera_title::on_frame() { Cameras1(*this); }

// --- Start --------------------------------------------------------------------

void press_title::on_create() {
  depth = -99999;
  anim_speed = 0.33;
}

void press_title::on_input() {
  World& w = *world;
  if (w.mouse_pressed()) {
    // The pointer start: a looping random track, no music keeper. Back on
    // the title with music going (a keeper's, or the loop an earlier pointer
    // start left), that music goes on as it is: no second track over it.
    const int track = static_cast<int>(w.rng.choose({double(track_c), double(track_a), double(track_b)}));
    if (!w.exists("music_player") && !music_track_playing(w)) w.sound_play(track, true);
    start_camera_path(w, "path0");
    destroy();
  } else if (w.key_pressed(K_SPACE)) {
    // The Space start: the stored track once, then the music keeper takes
    // over. Back on the title with the keeper still alive (from the editor,
    // a prompt, a story scene), the music it keeps goes on as it is; the
    // loop of an earlier pointer start gives way to the keeper's music.
    press_sound(w);
    if (!w.exists("music_player")) music_stop_tracks(w);
    if (!w.sound_playing(static_cast<int>(G().Music))) w.sound_play(static_cast<int>(G().Music));
    music_keeper_ensure(w);
    start_camera_path(w, "path0");
    destroy();
  }
}

void title_effect::on_frame() {
  fade -= 0.01;
  if (fle(fade, 0)) destroy();
}

void title_effect::on_draw() {
  World& w = *world;
  w.set_colour(c_black);
  w.set_alpha(fade);
  w.draw_rect(0, 0, 640, 480);
  // Put the drawing state back at once, so the fade never tints the texts
  // drawn after it in the same frame.
  w.set_alpha(1);
  w.set_colour(c_white);
}

void title_effect::on_destroy() { world->set_alpha(1); }

// --- Panel dressing -------------------------------------------------------------

void title_background::on_animation_end() {
  anim_speed = 0;
  frame = 15;
}

void title_background::on_destroy() { world->create("background_destroy", x, y); }

void credits_title::on_create() {
  alpha = 1;
  anim_speed = 0;
  timer[0] = 16;
}

void credits_title::on_timer(int n) {
  if (n != 0) return;
  frame = frame >= 2 ? 0 : frame + 1;
  timer[0] = 16;
}

void title_loading::on_frame() {
  if (world->count("title_play") > 0) destroy();
}

// --- Main panel -------------------------------------------------------------------

void title_play::on_press() {
  World& w = *world;
  w.create("show_4", 1664, 1120);
  for (const char* k : {"title_Exit", "title_Options", "title_credits", "title_background"}) w.destroy_all(k);
  start_camera_path(*world, "path_start_game");
  destroy();
}

void title_Options::on_press() {
  World& w = *world;
  for (const char* k : {"title_Exit", "title_play", "title_credits", "title_background"}) w.destroy_all(k);
  w.create("show_3", 2144, 671);
  start_camera_path(*world, "path_options");
  destroy();
}

void title_credits::on_press() { services::open_store_page(*world); }

void title_Exit::on_press() { world->end_game(); }

// --- Start-game panel ---------------------------------------------------------------

void zoom_button::on_frame() {
  HoverButton::on_frame();
  if (pressed != 1) return;
  View& v = world->view;
  v.width -= 20;
  // A view wider than tall would reach a zero height first; hold it at one
  // pixel so the picture stays drawable to the end of the zoom.
  v.height = std::max(1.0, v.height - 20);
  if (fle(v.width, 32)) leave();
}

void title_press_new::leave() { world->next_scene(); }

void title_load_press::on_input() {
  if (world->pointer_released_on(*this)) on_press();
}

void title_load_press::leave() { world->goto_scene("rm_level_creator_choose"); }

// --- Back arrows and triggers -------------------------------------------------------

void back_arrow::on_press() {
  start_camera_path(*world, back_path());
  world->create("show", 1248, 608);
  destroy();
}

void panel_trigger::on_touch(Entity& other) {
  if (!other.is("camera_title")) return;
  fire();
  destroy();
}

void show::fire() {
  World& w = *world;
  w.create("title_play", 1152, 572);
  w.create("title_Options", 1152, 636);
  w.create("title_credits", 1152, 700);
  // The main panel looks the same every time it is shown: the exit button
  // and the backdrop, which leaving the panel removes, come back where the
  // layout first placed them.
  if (!w.exists("title_Exit")) w.create("title_Exit", kExitX, kExitY);
  if (!w.exists("title_background")) w.create("title_background", kBackdropX, kBackdropY);
}

void show_2::fire() { world->create("arrow_back", 640, 576); }

void show_3::fire() {
  if (Entity* a = world->create("arrow_back_2", 1856, 576)) a->scale_x = -1;
}

void show_4::fire() {
  if (Entity* a = world->create("arrow_back_3", 1376, 992)) a->scale_x = -1;
}

}  // namespace zt
