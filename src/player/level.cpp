// The level controller (background, tilt straightening during dialogues, the
// pause, rating and restart keys) and the pause scene with its buttons.
#include <cctype>
#include "player/player.h"
#include "runtime/ini.h"
#include "runtime/files.h"
#include "runtime/world.h"
#include "state/controls.h"
#include "state/game_state.h"
#include "state/save_files.h"

namespace zt {

std::string pause_snapshot_file() { return profile_file_stem(G().player_name) + save_files::kPauseSuffix; }

std::string pause_snapshot_to_resume(const World& w) {
  const std::string now = pause_snapshot_file();
  const std::string earlier = earlier_profile_file_stem(G().player_name) + save_files::kPauseSuffix;
  // A pause kept before names with spaces kept their own name.
  return earlier != now && !w.save_file_exists(now) && w.save_file_exists(earlier) ? earlier : now;
}

// ---- go -------------------------------------------------------------------------

void go::visit_fields(FieldVisitor& v) { v.field("can_rotate", can_rotate); }

void go::on_create() { can_rotate = 0; }

void go::on_scene_start() { G().deaths = 0; }

void go::on_frame() {
  World& w = *world;
  w.background = static_cast<Colour>(G().BG);
  double& angle = w.view.angle;
  can_rotate = feq(G().talking, 1) && fne(angle, 0) ? 1 : 0;
  if (can_rotate == 1) {
    // Both steps run: a tilt between -0.5 and 0 stays where it is.
    if (flt(angle, 0)) angle += 0.5;
    if (fgt(angle, 0)) angle -= 0.5;
  }
}

void go::on_input() {
  World& w = *world;
  // Leaving for the pause or rating scene first stores the whole game so that
  // the way back is loading it. If the store fails the level keeps running:
  // leaving would lose it.
  // Pause: Escape and pad button 1 (Start) unless the player rebound them.
  // A hidden page pauses the level as the Pause action would.
  if ((action_pressed(w, Action::Pause) || w.input.hidden) && w.scene_name() != "rm_paused") {
    if (w.save_snapshot(pause_snapshot_file())) w.goto_scene("rm_paused");
  }
  if (w.key_pressed(K_V) && feq(G().voto, 0) && w.scene_name() != "rate") {
    if (w.save_snapshot(pause_snapshot_file())) w.goto_scene("rate");
  }
  if (action_pressed(w, Action::Restart)) w.restart_scene();
}

// ---- paused ---------------------------------------------------------------------

void paused::visit_fields(FieldVisitor& v) {
  v.field("gui_width", gui_width);
  v.field("gui_height", gui_height);
}

void paused::on_create() {
  World& w = *world;
  w.set_gui_size(gui_width, gui_height);
  w.add_virtual_key(K_Z, gui_width - 470, gui_height - 880, 250, 60);
  w.add_virtual_key(K_X, gui_width - 470, gui_height - 780, 250, 60);
}

void pause_quit(World& w) {
  w.destroy_all("music_player");
  w.destroy_all("go");
  w.sound_stop_all();
  w.goto_scene("room_title_screen");
}

void paused::on_input() {
  World& w = *world;
  if (w.key_pressed(K_Z)) w.load_snapshot(pause_snapshot_to_resume(w));
  if (w.key_pressed(K_X)) pause_quit(w);
}

// ---- pause_card -------------------------------------------------------------------

std::string level_display_name(const std::string& scene) {
  static const char* const kNumbers[][2] = {{"one", "ONE"},   {"two", "TWO"},     {"three", "THREE"},
                                            {"four", "FOUR"}, {"five", "FIVE"},   {"six", "SIX"},
                                            {"seven", "SEVEN"}, {"eight", "EIGHT"}};
  if (scene.rfind("level_", 0) == 0)
    for (const auto& n : kNumbers)
      if (scene.substr(6) == n[0]) return std::string("LEVEL ") + n[1];
  if (scene.rfind("rm_level_creator", 0) == 0) return "YOUR LEVEL";
  std::string out;
  for (char c : scene) out += c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void pause_card::on_draw() {
  World& w = *world;
  w.set_alpha(1);
  w.draw_sprite("spr_pause_backdrop", 0, 0, 0);
  w.draw_sprite("spr_pause_heading", 0, 320, 58);
  // The level that waits, and its deaths so far (the count lives on in the
  // game state while the level is away).
  const std::string name = level_display_name(w.previous_scene());
  w.set_halign(HAlign::Centre);
  w.set_valign(VAlign::Middle);
  w.set_font("font4");
  w.set_colour(0xFFE838);  // pale cyan
  if (!name.empty()) w.draw_text(320, 282, name);
  w.set_font("fnt_title");
  w.set_colour(0x8080FF);  // soft red
  w.draw_text(320, 326, "DEATHS  " + format_number(G().deaths));
  w.set_colour(c_white);
  w.set_halign(HAlign::Left);
  w.set_valign(VAlign::Top);
}

// ---- buttons ----------------------------------------------------------------------

void object163::on_create() { anim_speed = 0.7; }
void object163::on_input() {
  if (world->pointer_pressed_on(*this)) pause_quit(*world);
}

void object164::on_create() { anim_speed = 0.7; }
void object164::on_input() {
  if (world->pointer_pressed_on(*this)) world->load_snapshot(pause_snapshot_to_resume(*world));
}

void object165::on_input() {
  if (world->pointer_pressed_on(*this)) world->next_scene();
}

}  // namespace zt
