#include "services/rate.h"
#include "runtime/assets.h"
#include "runtime/kinds.h"
#include "runtime/world.h"
#include "services/declare.h"
#include "player/player.h"
#include "services/system.h"
#include "state/game_state.h"
#include "state/save_files.h"

namespace zt {

namespace {
constexpr double kGuiW = 640, kGuiH = 480;
constexpr int kCaptionFirst = 48, kCaptionShown = 64, kCaptionHidden = 9;
}  // namespace

void rate_game(World& w) {
  w.sound_play("snd_title_selected");
  services::open_store_page(w);
  G().voto = 1;
  IniHandle score(w, save_files::kScore);
  score.write_number("score", "highscore", 1);
  score.close();
}

void votami::on_create() {
  timer[0] = kCaptionFirst;
  draw = 1;
  world->set_gui_size(kGuiW, kGuiH);
  world->add_virtual_key(K_Y, 220, 250, 200, 60);
}

void votami::on_timer(int n) {
  if (n == 0) {
    timer[1] = kCaptionHidden;
    draw = 0;
  } else if (n == 1) {
    timer[0] = kCaptionShown;
    draw = 1;
  }
}

void votami::on_input() {
  // The caption's blink does not matter: Y always rates, and again each time.
  // The pad's south button rates as Y does.
  if (world->key_pressed(K_Y) || world->pad_pressed(PB_SOUTH)) rate_game(*world);
}

void votami::on_overlay() {
  world->set_gui_size(kGuiW, kGuiH);
  if (second_key == 0) {
    world->add_virtual_key(K_Y, 220, 150, 200, 60);
    second_key = 1;
  }
}

void votami::on_draw() {
  World& w = *world;
  const double cx = w.scene_width() / 2;
  w.draw_sprite("sprite128", 0, cx, 428);
  if (draw != 1) return;
  w.set_alpha(1);
  w.set_font("font4");
  w.set_halign(HAlign::Centre);
  w.set_valign(VAlign::Middle);
  // White under yellow, one pixel up and left: a thin light edge.
  w.set_colour(c_white);
  w.draw_text(cx, 500, "Rate us");
  w.set_colour(c_yellow);
  w.draw_text(cx + 1, 501, "Rate us");
}

namespace {

// The pause snapshot holds GameState as it was when the level was left, so
// loading it would take back a rating made here. For that one load the
// world's GameState goes through this wrapper, which keeps a rating of 1; it
// hands GameState back to the world as soon as it has been used.
class KeepRating : public FieldHost {
 public:
  World* world = nullptr;
  FieldHost* state = nullptr;
  void visit_fields(FieldVisitor& v) override {
    const bool rated = feq(G().voto, 1);
    state->visit_fields(v);
    if (rated) G().voto = 1;
    world->game_state = state;
  }
};

}  // namespace

void leave_rate(World& w) {
  // The level controller saved the level under this name on its way here.
  if (w.load_snapshot(pause_snapshot_file())) {
    static KeepRating keep;
    if (w.game_state && w.game_state != &keep) {
      keep.world = &w;
      keep.state = w.game_state;
      w.game_state = &keep;
    }
    return;
  }
  pause_quit(w);
}

void rate_back::on_input() {
  HoverButton::on_input();
  if (world->key_pressed(K_ESCAPE)) {
    press_sound(*world);
    on_press();
  }
}

void rate_back::on_press() { leave_rate(*world); }

void register_rate_kinds() {
  if (Kinds::get().find("votami")) return;
  // The rating picture stands on its bottom centre.
  services::declare_sprite("sprite128", 320, 240, 1, 160, 240);
  services::declare_sprite("spr_rate_back", 128, 48, 2, 64, 24);
  Kinds::get().add<votami>(services::kind_info("votami"));
  Kinds::get().add<rate_back>(services::kind_info("rate_back", "spr_rate_back"));
}

}  // namespace zt
