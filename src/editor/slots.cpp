#include "editor/slots.h"
#include "frontend/namebox.h"
#include "runtime/world.h"
#include "state/game_state.h"
#include "state/save_files.h"

namespace zt {

namespace {

constexpr Colour kGrey = 8421504;

// The slot buttons' face: frame 1 of sprite86 with a grey caption on it.
void draw_slot_button(const Entity& e, const char* caption) {
  World& w = *e.world;
  w.set_alpha(1);
  w.set_colour(kGrey);
  w.set_font("fnt_LC");
  w.set_halign(HAlign::Centre);
  w.set_valign(VAlign::Middle);
  w.draw_sprite("sprite86", 1, e.x, e.y);
  w.draw_text(e.x, e.y, caption);
}

// The game-wide name of slot n (1 to 3), or nullptr.
std::string* slot_name(double n) {
  if (n == 1) return &G().LC1;
  if (n == 2) return &G().LC2;
  if (n == 3) return &G().LC3;
  return nullptr;
}

}  // namespace

// ---- Slot buttons -------------------------------------------------------------

void LC1_create::on_input() {
  if (!world->pointer_pressed_on(*this)) return;
  G().LC = 1;
  // A slot whose stored flag is set stays shut.
  if (G().can_LC1 == 0) world->goto_scene("rm_level_creator_one");
}

void LC1_create::on_draw() { draw_slot_button(*this, "Create"); }

void LC1_name::on_input() {
  if (!world->pointer_pressed_on(*this)) return;
  G().LC = 1;
  // The name box ends in the editor, so it stays shut when Create does.
  if (G().can_LC1 == 0) world->goto_scene("room_level_name");
}

void LC1_name::on_draw() { draw_slot_button(*this, "Name"); }

void LC1_d::on_input() {
  if (!world->pointer_pressed_on(*this)) return;
  // Only this run forgets the slot: nothing is written, so the stored name
  // and flag come back at the next start.
  G().can_LC1 = 0;
  G().LC1 = "Empty";
  destroy();
}

void LC_back::on_create() { scale_x = -1; }

void LC_back::on_input() {
  if (world->pointer_pressed_on(*this)) world->goto_scene("room_title_screen");
}

// ---- The level name box ---------------------------------------------------------

void namebox_LC1::visit_fields(FieldVisitor& v) {
  v.field("name_max", name_max);
  v.field("Sspark", Sspark);
  v.field("spark", spark);
  v.field("Sconfetti", Sconfetti);
  v.field("confetti", confetti);
  v.field("colllor", colllor);
  v.field("caption_angle", caption_angle);
  v.field("spin", spin);
}

void namebox_LC1::on_create() {
  Particles& p = world->particles;
  Sspark = p.system_create(-9);
  spark = p.type_create();
  p.type(spark) = namebox_spark_type();  // the same sparks and confetti as the profile box
  Sconfetti = p.system_create(-9);
  confetti = p.type_create();
  p.type(confetti) = namebox_confetti_type();
  timer[11] = 9;
  timer[0] = 1;
  timer[5] = 240;
  anim_speed = 0;
  frame = 1;
  alpha = 0;
  name_max = 7;
  caption_angle = 0;
  spin = 0;
  colllor = 0;
  // The buffer is not seeded: the field starts with whatever was typed last.
}

void namebox_LC1::on_timer(int n) {
  World& w = *world;
  switch (n) {
    case 11:
      w.particles.emit(Sconfetti, confetti, w.rng.real(w.scene_width()), 0, 5);
      timer[11] = 9;
      colllor = w.rng.choose({255.0, 65535.0, 32768.0, 8388736.0});
      break;
    case 0:
      visible = true;
      timer[1] = static_cast<int>(w.frame_rate / 2);
      break;
    case 1:
      timer[0] = static_cast<int>(w.frame_rate / 2);
      break;
    // The captions' spin alternates on and off, and both turns set it off:
    // the captions stay upright.
    case 5:
      spin = 0;
      timer[6] = 61;
      break;
    case 6:
      spin = 0;
      timer[5] = 240;
      break;
    default:
      break;
  }
}

void namebox_LC1::on_input() {
  World& w = *world;
  if (w.input.any_pressed) {
    for (double dx : {0.0, -48.0, 48.0}) w.particles.emit(Sspark, spark, x + dx, y, 10);
    w.sound_play("snd_click");
  }
  // The way back to the slots: the level keeps no name.
  if (w.key_pressed(K_ESCAPE) || w.pad_pressed(PB_EAST)) w.goto_scene("rm_level_creator_choose");
  else if (w.key_pressed(K_ENTER) || w.pad_pressed(3)) submit();
}

void namebox_LC1::submit() {
  World& w = *world;
  // Text typed in the frame of the submit has not been cut yet.
  if (utf8_length(w.typed_text) > name_max) w.typed_text = utf8_prefix(w.typed_text, name_max);
  std::string* slot = slot_name(G().LC);
  if (!slot) return;
  IniHandle save(w, save_files::kSave);
  if (typed_name_is_blank(w.typed_text)) {
    // Refused: the scene starts again, the blank text still in the field.
    w.restart_scene();
    return;
  }
  const int n = static_cast<int>(G().LC);
  save.write_text("LC" + std::to_string(n), "name", w.typed_text);
  *slot = w.typed_text;
  save.close();
  w.sound_play("snd_choose");
  w.goto_scene("rm_level_creator_one");
}

void namebox_LC1::on_frame() {
  World& w = *world;
  if (utf8_length(w.typed_text) > name_max) w.typed_text = utf8_prefix(w.typed_text, name_max);
  x = w.scene_width() / 2;
  y = w.scene_height() / 2;
  if (spin == 1) caption_angle += 6;
}

void namebox_LC1::on_draw() {
  World& w = *world;
  w.set_colour(16777215);
  w.set_alpha(1);
  w.set_font("fnt_title");
  w.set_halign(HAlign::Centre);
  w.set_valign(VAlign::Middle);
  w.draw_text_transformed(w.scene_width() / 2, 64, "Please Name Your Level", 1, 1, caption_angle);
  w.draw_sprite(sprite, 0, x, y);
  w.draw_sprite("spr_namebox", 1, x, y);
  w.set_halign(HAlign::Left);
  w.set_valign(VAlign::Middle);
  w.set_colour(static_cast<Colour>(colllor));
  w.set_alpha(1);
  w.draw_text(x - 90, y, w.typed_text);
  w.set_colour(kGrey);
  w.set_halign(HAlign::Centre);
  w.draw_text_transformed(w.scene_width() / 2, 416, "Press ENTER when you finish", 1, 1, caption_angle);
  // Beside the line above, the way back, small.
  w.set_font("fnt_text");
  w.draw_text(w.scene_width() / 2, 448, "ESC: back to the level slots");
  w.set_font("fnt_title");
}

void namebox_LC1::on_scene_end() {
  world->particles.clear(Sspark);
  world->particles.clear(Sconfetti);
}

// ---- The help panel ------------------------------------------------------------------

const char* const kEditorHelp =
    "ARROW KEYS - move around#"
    "A - change blocks#"
    "LEFT MOUSE BUTTON - place them, RIGHT BUTTON - remove them#"
    "SHIFT + LEFT BUTTON dragged - place along the way#"
    "SPACE - a cursor: ARROWS step it, SPACE places, BACKSPACE removes#"
    "PAD - D-PAD steps, A places, X removes, Y changes blocks#"
    "ENTER - play the level, and again to edit it#"
    "E - export a level you have won,  X - exit";

void how_to_LC::on_create() {
  tw.text_alpha = 1;
  tw.print.clear();
  tw.time = 0;
  color = 16777215;
  title_text(*world, tw, kEditorHelp, 1.8);
}

void how_to_LC::on_draw() { typewriter_draw(*world, tw, x, y, static_cast<Colour>(color)); }

}  // namespace zt
