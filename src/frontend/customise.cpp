#include "frontend/customise.h"
#include "state/menu_focus.h"
#include <array>
#include <cstdio>
#include "frontend/caption_plate.h"
#include "frontend/title_run.h"
#include "runtime/world.h"
#include "state/game_state.h"
#include "state/save_files.h"

namespace zt {

namespace {

struct Named {
  double value;
  const char* caption;
};
// Cycle orders: top to bottom, then back to the top.
constexpr std::array<Named, 5> kColours = {{
    {255, "Red"}, {16711680, "Blue"}, {32768, "Green"}, {8388736, "Purple"}, {4235519, "Orange"}}};
constexpr std::array<Named, 9> kShapes = {{{8, "Flare"}, {5, "Circle"}, {2, "Square"}, {12, "Smoke"},
                                           {9, "Sparke"}, {0, "Pixel"}, {6, "Ring"}, {13, "Snow"},
                                           {3, "Line"}}};

// Finds a value's place in a table, comparing with feq because the look is held as doubles. The
// result is -1 when nothing matches, and callers must test for that before indexing.
template <size_t N>
int index_of(const std::array<Named, N>& table, double v) {
  for (size_t i = 0; i < N; ++i)
    if (feq(table[i].value, v)) return static_cast<int>(i);
  return -1;
}

constexpr double kDefaultSize = 0.7;
constexpr Colour kSilver = 12632256;

// The section and key names, "Choosen" included, are the ones the buttons write too. Renaming one
// here alone would spread the saved look over two keys.
void write_look(IniHandle& ini) {
  const GameState& g = G();
  ini.write_number("Color", "Choosen", g.c1);
  ini.write_number("Color2", "Choosen", g.c2);
  ini.write_number("Color3", "Choosen", g.c3);
  ini.write_number("Choose", "Shape", g.shape);
  ini.write_number("Size", "Numb", g.size);
}

// Captions are drawn centred on their point in the title font.
void caption_state(World& w) {
  w.set_alpha(1);
  w.set_halign(HAlign::Centre);
  w.set_valign(VAlign::Middle);
  w.set_font("fnt_title");
}

}  // namespace

// Null for a colour outside the table; the colour button then keeps its last caption and does not
// advance.
const char* trail_colour_caption(double c) {
  const int i = index_of(kColours, c);
  return i < 0 ? nullptr : kColours[static_cast<size_t>(i)].caption;
}
double next_trail_colour(double c) {
  const int i = index_of(kColours, c);
  // Wraps at the end: Orange has index 4, and (4 + 1) % 5 gives 0, Red. An unknown colour comes
  // back unchanged.
  return i < 0 ? c : kColours[static_cast<size_t>(i + 1) % kColours.size()].value;
}
const char* trail_shape_caption(double s) {
  const int i = index_of(kShapes, s);
  return i < 0 ? nullptr : kShapes[static_cast<size_t>(i)].caption;
}
double next_trail_shape(double s) {
  const int i = index_of(kShapes, s);
  // The same wrap over nine entries: Line has index 8, and (8 + 1) % 9 leads back to 0, Flare.
  return i < 0 ? s : kShapes[static_cast<size_t>(i + 1) % kShapes.size()].value;
}

void reset_trail_look(World& w) {
  GameState& g = G();
  IniHandle ini(w, save_files::kSave);
  g.c1 = 255;
  g.c2 = 32768;
  g.c3 = 16711680;
  g.shape = 8;
  g.size = kDefaultSize;
  write_look(ini);
  ini.close();
}

void random_trail_look(World& w) {
  GameState& g = G();
  Random& r = w.rng;
  IniHandle ini(w, save_files::kSave);
  g.c1 = r.choose({255.0, 16711680.0, 8388736.0, 4235519.0, 32768.0});
  g.c2 = r.choose({255.0, 16711680.0, 8388736.0, 4235519.0, 32768.0});
  g.c3 = r.choose({255.0, 16711680.0, 8388736.0, 4235519.0, 32768.0});
  g.shape = r.choose({8.0, 5.0, 3.0, 0.0, 12.0, 13.0, 9.0});  // never square or ring
  g.size = r.real(5);
  write_look(ini);
  ini.close();
}

// --- The preview byte ---------------------------------------------------------------

void choose_color::on_create() {
  jump = 0;
  timer[0] = 1;
  system = world->particles.system_create(-9);
  type = make_title_trail_type(*world);
}

void choose_color::on_timer(int n) {
  if (n != 0) return;
  // Emits 5 particles, then re-arms the timer for one frame later. Without the re-arm the stream
  // would end after a single burst.
  world->particles.emit(system, type, x, y, 5);
  timer[0] = 1;
}

void choose_color::on_frame() {
  // Every change of the look shows on the next particles.
  const GameState& g = G();
  ParticleType& t = world->particles.type(type);
  t.shape = static_cast<int>(g.shape);
  t.colour[0] = static_cast<Colour>(g.c1);
  t.colour[1] = static_cast<Colour>(g.c2);
  t.colour[2] = static_cast<Colour>(g.c3);
  // Equal bounds give new particles one common size, leaving the wiggle to vary it.
  t.size_min = t.size_max = g.size;
  t.size_wiggle = 1;

  title_byte_gravity(*this);
  // Unlike the title byte, a jump asked for in mid-air is dropped.
  if (jump == 1) {
    // Gravity has already run, so it does not alter the -9 in the frame the jump starts. Something
    // solid one pixel below counts as standing. The request is cleared either way, which is what
    // drops it in mid-air.
    if (!is_free(x, y + 1)) vel_y = -9;
    jump = 0;
  }
}

void choose_color::on_touch(Entity&) { title_byte_land(*this); }

void choose_color::on_scene_end() {
  // The id goes back to -1 once the system is freed, so it no longer names a live one.
  world->particles.system_destroy(system);
  system = -1;
}

void choose_color::visit_fields(FieldVisitor& v) {
  v.field("jump", jump);
  v.field("system", system);
  v.field("type", type);
}

// --- Colour and shape buttons ----------------------------------------------------------

c1_button::c1_button() : colour_button(&G().c1, "Color") {}
c2_button::c2_button() : colour_button(&G().c2, "Color2") {}
c3_button::c3_button() : colour_button(&G().c3, "Color3") {}

void colour_button::on_frame() {
  HoverButton::on_frame();
  if (const char* c = trail_colour_caption(*value_)) color_choose = c;
}

void colour_button::on_input() {
  if (!world->pointer_pressed_on(*this)) return;
  IniHandle ini(*world, save_files::kSave);
  press_sound(*world);
  if (trail_colour_caption(*value_)) {
    *value_ = next_trail_colour(*value_);
    ini.write_number(section_, "Choosen", *value_);
  }
  ini.close();
}

namespace {
// A soft light chip behind a caption keeps the darker colours (blue,
// purple) readable on the dark background.
void caption_chip(World& w, double cx, double cy, const std::string& text, Colour edge, bool hovered) {
  // The button's body around the chip, lit under the pointer: the choice
  // reads as the button it is, beside its plain label.
  w.draw_sprite("spr_choice_frame", hovered ? 1 : 0, cx, cy);
  caption_plate(w, cx, cy, text, edge);
}
}  // namespace

void colour_button::on_draw() {
  World& w = *world;
  caption_state(*world);
  const Colour c = static_cast<Colour>(*value_);
  caption_chip(*world, x + 32, y + 16, color_choose, c, hovered());
  w.set_colour(c);
  w.draw_text(x + 32, y + 16, color_choose);
  w.set_colour(c_white);
}

void shape_button::on_frame() {
  HoverButton::on_frame();
  if (const char* c = trail_shape_caption(G().shape)) shape_choose = c;
}

void shape_button::on_input() {
  if (!world->pointer_pressed_on(*this)) return;
  IniHandle ini(*world, save_files::kSave);
  press_sound(*world);
  GameState& g = G();
  if (const char* c = trail_shape_caption(g.shape)) {
    (void)c;
    g.shape = next_trail_shape(g.shape);
    shape_choose = trail_shape_caption(g.shape);
    ini.write_number("Choose", "Shape", g.shape);
  }
  ini.close();
}

void shape_button::on_draw() {
  World& w = *world;
  caption_state(*world);
  caption_chip(*world, x + 32, y + 16, shape_choose, kSilver, hovered());
  w.set_colour(kSilver);
  w.draw_text(x + 32, y + 16, shape_choose);
  w.set_colour(c_white);
}

// --- Size buttons ------------------------------------------------------------------

void size_button::on_create() {
  alpha = 1;
  frame = 0;
  anim_speed = 0;
  can_press = 1;
}

void size_button::on_frame() {
  // An equality test on purpose: a size off the 0.1 grid passes the limit.
  can_press = feq(G().size, limit_) ? 0 : 1;
  if (world->pointer_on(*this)) {
    // Frame 1 is the hovered look and frame 2 the hovered look at the limit; frame 0 is used when
    // the pointer is elsewhere.
    frame = can_press == 1 ? 1 : 2;
    // play lets the sound through once per hover: it is cleared here and set again when the
    // pointer leaves. Without it the sound would start in every hovered frame.
    if (play == 1) {
      world->sound_play("snd_title_choose");
      play = 0;
    }
  } else {
    frame = 0;
    play = 1;
  }
}

void size_button::on_input() {
  if (!world->pointer_pressed_on(*this)) return;
  GameState& g = G();
  IniHandle ini(*world, save_files::kSave);
  if (!feq(g.size, limit_)) {
    g.size += step_;
    ini.write_number("Size", "Numb", g.size);
    press_sound(*world);
  } else {
    world->sound_play("snd_cannot");
  }
  ini.close();
}

void object166::on_input() {
  if (world->pointer_pressed_on(*this)) reset_trail_look(*world);
}

// --- Keys ---------------------------------------------------------------------------

void color_keys::on_create() {
  world->set_alpha(1);
  world->set_font("fnt_title");
  // A touch screen has no Enter: an on-screen one (shown once a touch is
  // seen) in the free corner below the buttons goes on.
  world->add_virtual_key(K_ENTER, world->gui_w() - 170, world->gui_h() - 70, 150, 50);
  const GameState& g = G();
  was_c1 = g.c1;
  was_c2 = g.c2;
  was_c3 = g.c3;
  was_shape = g.shape;
  was_size = g.size;
}

// Every change was stored at once; going back stores the look of before
// again, so what was chosen in this visit is not kept.
void color_keys::go_back() {
  World& w = *world;
  GameState& g = G();
  const struct {
    double& now;
    double was;
    const char* section;
    const char* key;
  } rows[] = {{g.c1, was_c1, "Color", "Choosen"},
              {g.c2, was_c2, "Color2", "Choosen"},
              {g.c3, was_c3, "Color3", "Choosen"},
              {g.shape, was_shape, "Choose", "Shape"},
              {g.size, was_size, "Size", "Numb"}};
  IniHandle ini(w, save_files::kSave);
  for (const auto& r : rows)
    if (r.now != r.was) {
      r.now = r.was;
      ini.write_number(r.section, r.key, r.was);
    }
  ini.close();
  w.goto_scene("room_namebox");
}

// Draws nothing itself; it sets the opacity, font, alignment and colour that later drawing can
// inherit.
void color_keys::on_draw() {
  World& w = *world;
  w.set_alpha(1);
  w.set_halign(HAlign::Centre);
  w.set_valign(VAlign::Middle);
  w.set_font("fnt_title");
  w.set_colour(c_white);
}

void color_keys::on_input() {
  World& w = *world;
  if (w.key_pressed(K_ESCAPE) || w.pad_pressed(PB_EAST)) {
    go_back();
    return;
  }
  if (w.key_pressed(K_A)) random_trail_look(w);
  if (w.key_pressed(K_SHIFT)) reset_trail_look(w);
  // Enter, or Start on a pad (its south button presses the focused button),
  // goes on; once the arrows have shown the focus Enter presses the focused
  // button instead, as on every screen.
  if ((w.key_pressed(K_ENTER) && !menu_focus_shown(w)) || w.pad_pressed(PB_START)) w.next_scene();
}

void color_keys::on_overlay() {
  World& w = *world;
  const View& v = w.view;
  auto gui = [&](const Entity& e, double dx, double dy, double& gx, double& gy) {
    gx = (e.x + dx - v.x) * w.gui_w() / v.width;
    gy = (e.y + dy - v.y) * w.gui_h() / v.height;
  };
  const Colour dim = 0xB0A0A0;  // soft lilac grey
  w.set_alpha(1);
  w.set_font("fnt_title");
  w.set_halign(HAlign::Centre);
  w.set_valign(VAlign::Top);
  w.set_colour(c_white);
  w.draw_text(w.gui_w() / 2, 24, "CUSTOMISE YOUR BYTE");

  // Row labels, to the left of each button's caption.
  w.set_font("fnt_text");
  w.set_halign(HAlign::Right);
  w.set_valign(VAlign::Middle);
  w.set_colour(dim);
  const std::pair<const char*, const char*> rows[] = {
      {"c1_button", "Start colour"}, {"c2_button", "Middle colour"}, {"c3_button", "End colour"},
      {"shape_button", "Shape"}};
  double gx = 0, gy = 0;
  for (const auto& [kind, label] : rows)
    if (Entity* e = w.first(kind)) {
      gui(*e, -48, 16, gx, gy);
      w.draw_text(gx, gy, label);
    }
  // The size row: "Size", the two steps and the value between them.
  Entity* dec = w.first("decrease");
  Entity* inc = w.first("increase");
  if (dec) {
    gui(*dec, -16, 16, gx, gy);
    w.draw_text(gx, gy, "Size");
  }
  if (dec && inc) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", G().size);
    double ax = 0, ay = 0;
    gui(*dec, 32, 16, ax, ay);
    gui(*inc, 0, 16, gx, gy);
    w.set_halign(HAlign::Centre);
    w.set_colour(c_white);
    w.draw_text((ax + gx) / 2, gy, buf);
  }

  w.set_halign(HAlign::Centre);
  w.set_valign(VAlign::Bottom);
  w.set_colour(dim);
  w.draw_text(w.gui_w() / 2, w.gui_h() - 16, "A  random look    SHIFT  reset    ENTER  continue    ESC  back");
  // Leave the state the captions rely on.
  w.set_valign(VAlign::Middle);
  w.set_font("fnt_title");
  w.set_colour(c_white);
}

}  // namespace zt
