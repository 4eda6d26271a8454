#include "frontend/options.h"
#include <algorithm>
#include <array>
#include "frontend/caption_plate.h"
#include "runtime/world.h"
#include "state/controls.h"
#include "state/game_state.h"
#include "state/save_files.h"

namespace zt {

namespace {
// `caption` is the button's caption field; `shown` is how it is written on
// the screen, all five in one letter case (the field keeps "AQUA").
struct Named {
  double value;
  const char* caption;
  const char* shown;
};
constexpr std::array<Named, 5> kBackgrounds = {{{0, "Black", "Black"},
                                                {16776960, "AQUA", "Aqua"},
                                                {16711935, "Fuchsia", "Fuchsia"},
                                                {4210752, "Gray", "Gray"},
                                                {128, "Maroon", "Maroon"}}};

// The caption as it is written on the button.
std::string shown_caption(const std::string& caption) {
  for (const Named& n : kBackgrounds)
    if (caption == n.caption) return n.shown;
  return caption;
}

int background_index(double c) {
  for (size_t i = 0; i < kBackgrounds.size(); ++i)
    if (feq(kBackgrounds[i].value, c)) return static_cast<int>(i);
  return -1;
}
}  // namespace

const char* const kHowToText =
    "Arrow keys: move#"
    "WASD keys: move#"
    "Joystick: move#"
    "Enter: change texts#"
    "Escape: pause#"
    "Shift: go back in time#"
    "#"
    "        Press Enter to go back";

std::string how_to_text() {
  using A = Action;
  bool defaults = true;
  for (A a : {A::RunRight, A::RunLeft, A::Jump, A::Pause, A::Rewind}) defaults = defaults && is_default_binding(a);
  if (defaults) return kHowToText;
  auto key = [](A a) { return key_label(C()[a].key); };
  auto pad = [](A a) { return pad_label(C()[a].pad); };
  return key(A::RunLeft) + ", " + key(A::RunRight) + ", " + key(A::Jump) + ": move#"
         "A, D, W keys: move#"
         "Joystick: move; pad " + pad(A::RunLeft) + ", " + pad(A::RunRight) + ", " + pad(A::Jump) + "#"
         "Enter: change texts#" +
         key(A::Pause) + " or " + pad(A::Pause) + ": pause#" +
         key(A::Rewind) + " or " + pad(A::Rewind) + ": go back in time#"
         "#"
         "        Press Enter to go back";
}

const char* background_caption(double c) {
  const int i = background_index(c);
  return i < 0 ? nullptr : kBackgrounds[static_cast<size_t>(i)].caption;
}

double next_background(double c) {
  const int i = background_index(c);
  // The remainder closes the cycle: Maroon at index 4 gives 5 % 5 = 0, which is Black.
  return i < 0 ? c : kBackgrounds[static_cast<size_t>(i + 1) % kBackgrounds.size()].value;
}

void create_options_grid(World& w) {
  w.create("title_screen_full", 1952, 704);
  w.create("how_to_play", 1952, 768);
  w.create("title_change_music", 1952, 832);
  w.create("BG_choose", 1952, 896);
  w.create("title_press_full", 2176, 704);
  w.create("title_press_2", 2176, 768);
  w.create("music_choose", 2176, 832);
  w.create("bg_color", 2176, 896);
}

void fading_label::on_create() {
  anim_speed = 0;
  frame = 0;
  fade_in_begin(*this, 12);
}

void fading_label::on_timer(int n) {
  if (n != 0) return;
  // Once alpha is past 1 the tick is skipped, and with it the re-arming, so the timer stays off.
  if (fle(alpha, 1)) fade_in_tick(*this, n);
}

void title_press_full::on_press() { world->set_fullscreen(!world->fullscreen()); }

void title_press_2::on_press() {
  World& w = *world;
  w.create("titlle_how_play", 1888, 672);
  for (const char* k : {"title_screen_full", "how_to_play", "title_press_full", "title_press_2",
                        "title_change_music", "music_choose", "BG_choose", "bg_color"})
    w.destroy_all(k);
}

void bg_color::on_frame() {
  world->background = static_cast<Colour>(G().BG);
  HoverButton::on_frame();
  // A colour without a caption leaves the previous text in place.
  if (const char* c = background_caption(G().BG)) color_choose = c;
}

void bg_color::on_input() {
  if (!world->pointer_pressed_on(*this)) return;
  GameState& g = G();
  IniHandle ini(*world, save_files::kSave);
  press_sound(*world);
  if (background_caption(g.BG)) {
    g.BG = next_background(g.BG);
    ini.write_number("BG", "color", g.BG);
  }
  ini.close();
}

void bg_color::on_draw() {
  World& w = *world;
  w.set_alpha(1);
  w.set_colour(c_white);
  w.set_halign(HAlign::Centre);
  w.set_valign(VAlign::Middle);
  w.set_font("fnt_title");  // fixed, whatever font was set last
  // A button's body around the caption, lit under the pointer, so the row's
  // right half reads as the button it is.
  w.draw_sprite("spr_bg_color_frame", hovered() ? 1 : 0, x + 32, y + 16);
  // On a plate of its own: the white caption would vanish on the bright
  // background colours it names.
  const std::string shown = shown_caption(color_choose);
  if (!shown.empty()) caption_plate(w, x + 32, y + 16, shown, c_white);
  w.set_colour(c_white);
  w.draw_text(x + 32, y + 16, shown);
}

void titlle_how_play::on_create() {
  tw.text_alpha = 1;
  tw.print.clear();
  tw.time = 0;
  color = c_white;
  title_text(*world, tw, how_to_text(), 1.8);
}

void titlle_how_play::on_draw() {
  World& w = *world;
  // A dark card behind the text and its Enter cue, as the Controls screen
  // has: white words would vanish on the bright background colours.
  // The card is as wide as its widest line (the bound controls' names can
  // be longer than the defaults').
  double right = 344;
  w.set_font(tw.font);
  size_t from = 0;
  while (from <= tw.text.size()) {
    const size_t to = std::min(tw.text.find('#', from), tw.text.size());
    right = std::max(right, tw.padding + w.text_width(tw.text.substr(from, to - from)) + 16);
    from = to + 1;
  }
  w.set_alpha(0.94);
  w.set_colour(kDarkPlate);
  w.draw_rect(x - 8, y - 4, x + right, y + 236);
  w.set_alpha(1);
  w.set_colour(0xC08020);  // a blue rim
  w.draw_rect(x - 5, y - 1, x + right - 3, y + 233, true);
  typewriter_draw(*world, tw, x, y, static_cast<Colour>(color));
  // Once the text is out, the Enter cue that every waiting text shows.
  if (fge(tw.time, tw.text_length))
    world->draw_sprite("spr_text_next", static_cast<double>((world->scene_frame / 3) % 4), x + 300, y + 200);
}

// Enter brings the grid back wherever the camera is.
void titlle_how_play::on_input() {
  // Enter, or the pad's south or east button.
  if (!world->key_pressed(K_ENTER) && !world->pad_pressed(PB_SOUTH) && !world->pad_pressed(PB_EAST)) return;
  create_options_grid(*world);
  destroy();
}

}  // namespace zt
