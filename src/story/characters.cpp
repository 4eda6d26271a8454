#include "story/characters.h"
#include <vector>
#include "elements/reveal.h"
#include "runtime/world.h"
#include "state/game_state.h"
#include "state/roles.h"

namespace zt {

// ---- Trails ----------------------------------------------------------------------

namespace {
constexpr int kTrailPerFrame = 5;
constexpr double kTrailDepth = -9;
}  // namespace

void trail_character::visit_fields(FieldVisitor& v) {
  v.field("trail_system", trail_system);
  v.field("trail_type", trail_type);
}

void trail_character::make_trail(double size, Colour c1, Colour c2, Colour c3) {
  Particles& p = world->particles;
  trail_type = p.type_create();
  p.type(trail_type) = ParticleType::trail(PS_FLARE, size, c1, c2, c3);
  trail_system = p.system_create(kTrailDepth);
}

void trail_character::on_frame() {
  Particles& p = world->particles;
  if (p.system_exists(trail_system) && p.type_exists(trail_type))
    p.emit(trail_system, trail_type, x, y, kTrailPerFrame);
}

void trail_character::on_scene_end() {
  if (world->particles.system_exists(trail_system)) world->particles.system_destroy(trail_system);
  trail_system = -1;
}

// A character gone mid-scene takes its trail with it.
void trail_character::on_destroy() { on_scene_end(); }

namespace {
// Draws `sprite` (a figure larger than the character's mask) where the
// entity stands, at its opacity, scale and angle. Drawing only.
void draw_figure(Entity& e, const std::string& sprite, double frame) {
  e.world->draw_sprite(sprite, frame, e.x, e.y, e.scale_x, e.scale_y, e.angle, c_white, e.alpha);
}
}  // namespace

// The sprite name is built from the kind, so king draws spr_king_figure and a new trailed kind
// needs a sprite named the same way. Each step is held for 5 frames: scene frame 12 gives 12 / 5 =
// 2, and frame 20 starts again at 0. A character at rest keeps frame 0.
void trail_character::on_draw() {
  // A walker's feet step while it moves.
  const double step = fne(vel_x, 0) || fne(vel_y, 0) ? static_cast<double>((world->scene_frame / 5) % 4) : 0;
  draw_figure(*this, "spr_" + kind_name() + "_figure", step);
}

void malrus::on_draw() { draw_figure(*this, "spr_malrus_figure", frame); }

void story_setting::on_draw() {
  World& w = *world;
  // Drawn at the view's corner and scaled with it: 1 for a view of 640 by 480, 2 for one twice as
  // wide and high.
  w.draw_sprite("spr_setting_" + place, 0, w.view.x, w.view.y, w.view.width / 640, w.view.height / 480);
}

// ---- king, lory, core, jack ------------------------------------------------------

void king::on_create() { make_trail(0.7, c_red, c_green, c_blue); }

void king::on_frame() {
  trail_character::on_frame();
  world->particles.effect(Effect::Puff, x, y, EffectSize::Small, c_yellow, false);
}

void lory::on_create() {
  make_trail(0.7, c_blue, c_green, c_red);
  vel_x = kWalk;
}

void lory::on_leave_scene() { world->next_scene(); }

void core::on_create() {
  make_trail(6, c_red, c_green, c_blue);
  motion_set(world->rng.choose({90.0, 270.0}), kSpeed);
}

// Bounces off the barrier as off a box: the axis along which the move ran
// into it turns back; when neither alone did, both turn back.
void core::on_touch(Entity& other) {
  if (!other.is(roles::shot_stop)) return;
  const double vx = vel_x, vy = vel_y;
  // Goes back to where the move began, so that each axis can be tried alone from there. A core
  // with vel_y -3 and a barrier above it finds only y blocked and leaves with vel_y 3.
  x = prev_x;
  y = prev_y;
  const bool hits_x = meets(x + vx, y, roles::shot_stop) != nullptr;
  const bool hits_y = meets(x, y + vy, roles::shot_stop) != nullptr;
  if (hits_x) vel_x = -vx;
  if (hits_y) vel_y = -vy;
  if (!hits_x && !hits_y) {
    vel_x = -vx;
    vel_y = -vy;
  }
}

void jack::on_create() { make_trail(0.7, c_green, c_red, c_blue); }

void jack::on_leave_scene() { destroy(); }

void jack::on_destroy() {
  trail_character::on_destroy();
  world->particles.effect(Effect::Smoke, x, y, EffectSize::Medium, c_blue, false);
}

// ---- malrus --------------------------------------------------------------------------

void malrus::visit_fields(FieldVisitor& v) {
  v.field("appear", appear);
  v.field("image_choose", image_choose);
  v.field("dir", dir);
}

void malrus::on_create() {
  dir = 0;
  reveal_hide(*this, reveal::malrus, appear, image_choose);
}

void malrus::on_frame() {
  // dir is the value that counts: an angle set directly is overwritten here on the next frame.
  angle = dir;
  reveal_step(*this, reveal::malrus, appear, image_choose);
}

void malrus::on_leave_scene() { destroy(); }

void malrus::on_destroy() {
  constexpr Colour kMaroon = 128;
  world->particles.effect(Effect::Smoke, x, y, EffectSize::Large, kMaroon, true);
}

// ---- The hidden scene ------------------------------------------------------------------

void scary::on_create() {
  world->view.width = 640;
  world->view.height = 480;
  anim_speed = 0.33;
  shake = 0;
  timer[0] = 32;
}

void scary::on_timer(int n) {
  if (n != 0) return;
  if (G().talking == 0) {
    shake = 1;
    timer[0] = static_cast<int>(world->rng.choose({12.0, 32.0, 48.0}));
  } else {
    timer[0] = 1;  // look again next frame
  }
}

void scary::on_frame() {
  World& w = *world;
  if (shake == 1) {
    scale_x += kGrowth;
    scale_y += kGrowth;
    w.view.angle = -20 + w.rng.real(30);
    w.sound_play("snd_crunchy");
    shake = 0;
  } else {
    w.view.angle = 0;
  }
  if (feq(scale_x, kSecondTextScale) && !w.exists("text_scary_2")) w.create<text_scary_2>(80, 192);
}

void text_scary_2::on_create() {
  tw.text_alpha = 0;
  tw.print.clear();
  tw.time = 0;
  title_text(*world, tw, "It has seen your name.#It will remember it.#Press ESC and forget this place.", 0.5);
  tw.font = font_line.name;
  tw.font_size = font_line.size;
}

void text_scary_2::on_draw() { typewriter_draw(*world, tw, x, y, c_red); }

void scary_exit::on_input() {
  // Escape or Enter, or on a pad its south or east button.
  World& w = *world;
  if (w.key_pressed(K_ESCAPE) || w.key_pressed(K_ENTER) || w.pad_pressed(PB_SOUTH) || w.pad_pressed(PB_EAST))
    w.goto_scene("room_title_screen");
}

void scary_exit::on_overlay() {
  World& w = *world;
  w.set_alpha(0.35);
  w.set_colour(c_white);
  w.set_font(font_panel.name);
  w.set_halign(HAlign::Centre);
  w.set_valign(VAlign::Bottom);
  w.draw_text(w.gui_w() / 2, w.gui_h() - 8, "ESC: back to the title");
  w.set_alpha(1);
}

// ---- Final credits ---------------------------------------------------------------------

namespace {
// Each row of the credits; an empty row is a gap. "@" stands for the
// player's name.
const std::vector<const char*>& credit_rows() {
  static const std::vector<const char*> rows = {
      "Z A N T R E L",
      "",
      "A tale of one small, glowing byte",
      "",
      "",
      "Design, code and levels",
      "The Zantrel team",
      "",
      "Art",
      "Painted pixel by pixel by our own code",
      "",
      "Sound and music",
      "Synthesised by our own code",
      "",
      "Story",
      "The King, Lory, Malrus and a neutral byte",
      "",
      "Built with",
      "SDL2, SDL2_ttf, SDL2_mixer, SDL2_image",
      "nlohmann-json, GoogleTest, CMake",
      "DejaVu fonts",
      "",
      "",
      "Thank you for playing, @!",
      "",
      "The galaxy is a little less neutral now.",
  };
  return rows;
}
}  // namespace

// Gaps count as full rows, just as on_draw spaces them: 26 rows of 28 pixels make 728. Both must
// use the same step, or the credits would end too early or too late.
double credits_final::height() { return static_cast<double>(credit_rows().size()) * kLineStep; }

void credits_final::on_create() { motion_set(90, kSpeed); }

void credits_final::on_draw() {
  World& w = *world;
  w.set_alpha(1);
  w.set_font(font_line.name);
  w.set_halign(HAlign::Centre);
  w.set_valign(VAlign::Top);
  const double mid = w.scene_width() / 2;
  double row_y = y;
  bool heading = true;  // the first row and each row after a gap stand out
  bool title = true;    // the first row in the title font
  for (const char* row : credit_rows()) {
    w.set_font(title ? "fnt_title" : font_line.name);
    title = false;
    std::string text = row;
    // The thanks name the player; a game continued from the level select
    // never asked for the name, and then the thanks stand without one.
    if (auto at = text.find('@'); at != std::string::npos) {
      const std::string& name = G().player_name;
      if (name.empty()) {
        const size_t from = at >= 2 && text.compare(at - 2, 2, ", ") == 0 ? at - 2 : at;
        text.erase(from, at + 1 - from);
      } else {
        text.replace(at, 1, name);
      }
    }
    if (text.empty()) {
      heading = true;
    } else {
      w.set_colour(heading ? c_yellow : c_white);
      w.draw_text(mid, row_y, text);
      heading = false;
    }
    row_y += kLineStep;
  }
}

void credits_final::on_leave_scene() {
  World& w = *world;
  w.destroy_all("go");
  w.destroy_all("music_player");
  w.sound_stop_all();
  w.goto_scene("room_title_screen");
}

}  // namespace zt
