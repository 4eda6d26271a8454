#include "frontend/namebox.h"
#include <cmath>
#include "runtime/assets.h"
#include "runtime/world.h"
#include "story/text.h"
#include "state/game_state.h"
#include "state/save_files.h"

namespace zt {

namespace {
constexpr const char* kNameSection = "Player";
constexpr const char* kNameKey = "Name";
constexpr const char* kSuffix = "byte";
}  // namespace

// Twelve or more spaces do not count as blank. The box does not meet that case while name_max is
// 7, because submit cuts the text first.
bool typed_name_is_blank(const std::string& s) {
  if (s.empty()) return true;
  if (s.size() > 11) return false;
  return s.find_first_not_of(' ') == std::string::npos;
}

bool typed_name_is_hidden(const std::string& s) { return s == "vude" || s == "Vude" || s == "VUDE"; }

std::string cut_typed_name(const std::string& s, int max) { return utf8_prefix(s, max); }

ParticleType namebox_spark_type() {
  ParticleType t;
  t.shape = PS_SQUARE;
  t.size_min = 0.5;
  t.size_max = 1;
  t.size_wiggle = 1;
  t.scale_x = t.scale_y = 0.5;
  t.colour[0] = 255;
  t.colour[1] = 32768;
  t.colour[2] = 16711680;
  t.speed_min = 1;
  t.speed_max = 2;
  t.dir_min = 0;
  t.dir_max = 359;
  t.orient_relative = false;
  t.gravity = 0.5;
  t.gravity_dir = 270;
  t.additive = true;
  t.life_min = 15;
  t.life_max = 30;
  return t;
}

ParticleType namebox_confetti_type() {
  // Confetti starts as a copy of the spark, so whatever is not overridden below (size, scale,
  // gravity, additive drawing) changes along with the spark type.
  ParticleType t = namebox_spark_type();
  t.shape = PS_PIXEL;
  t.colour[0] = 8454143;
  t.colour[1] = 8453888;
  t.colour[2] = 8421631;
  t.speed_min = 2;
  t.speed_max = 4;
  t.dir_min = 0;
  t.dir_max = 270;
  t.life_min = 60;
  t.life_max = 120;
  return t;
}

void namebox::on_create() {
  Particles& p = world->particles;
  spark_system = p.system_create(-9);
  spark_type = p.type_create();
  p.type(spark_type) = namebox_spark_type();
  confetti_system = p.system_create();
  confetti_type = p.type_create();
  p.type(confetti_type) = namebox_confetti_type();
  timer[11] = 9;
  timer[0] = 1;
  anim_speed = 1;
  frame = 0;
  alpha = 1;
  name_max = 7;

  IniHandle ini(*world, save_files::kSave);
  world->typed_text = ini.read_text(kNameSection, kNameKey, "");
  ini.close();
}

void namebox::on_timer(int n) {
  World& w = *world;
  if (n == 11) {
    w.particles.emit(confetti_system, confetti_type, w.rng.real(w.scene_width()), 0, 5);
    timer[11] = 9;
  } else if (n == 0) {
    visible = true;
    timer[1] = static_cast<int>(w.frame_rate / 2);
  } else if (n == 1) {
    timer[0] = static_cast<int>(w.frame_rate / 2);
  }
}

void namebox::on_frame() {
  World& w = *world;
  // Nothing in this class limits the typing itself, so text that has grown too long is cut back
  // here.
  if (w.typed_text.size() > 0) w.typed_text = cut_typed_name(w.typed_text, name_max);
  x = w.scene_width() / 2;
  y = w.scene_height() / 2;
}

void namebox::on_input() {
  World& w = *world;
  if (w.input.any_pressed) {
    for (double dx : {0.0, -48.0, 48.0}) w.particles.emit(spark_system, spark_type, x + dx, y, 10);
    w.sound_play("snd_click");
  }
  if (w.key_pressed(K_ESCAPE) || w.pad_pressed(PB_EAST)) {
    // The way back to the title: nothing typed is stored.
    w.typed_text.clear();
    w.goto_scene("room_title_screen");
  } else if (w.key_pressed(K_ENTER)) {
    submit("VezUrar");
  } else if (w.input.touch_pressed && w.typed_text.empty()) {
    // On a touch screen the first touch raises the phone's keyboard to type
    // the name; a touch once something is typed (or its Enter) takes it.
  } else if (w.mouse_pressed()) {
    submit("PL1");
  } else if (w.pad_pressed(3)) {
    submit_pad();
  }
}

// The box is a timed entry: when its animation has played through once the
// name is submitted by itself.
void namebox::on_animation_end() {
  // Without this test, an animation ending while an earlier submit's scene change is still pending
  // would store the name and play the sound a second time.
  if (!world->scene_change_pending()) submit("VezUrar");
}

void namebox::submit(const char* default_name) {
  World& w = *world;
  GameState& g = G();
  // Text typed in the frame of the submit has not been cut yet.
  w.typed_text = cut_typed_name(w.typed_text, name_max);
  IniHandle ini(w, save_files::kSave);
  if (typed_name_is_blank(w.typed_text)) {
    w.typed_text = default_name;
    ini.write_text(kNameSection, kNameKey, w.typed_text);
    g.player_name = w.typed_text;
    ini.close();
    w.sound_play("snd_choose");
    w.goto_scene("rm_choose_color");
  } else if (typed_name_is_hidden(w.typed_text)) {
    // Nothing is stored and the profile name stays as it was.
    w.goto_scene("room_scary");
  } else {
    ini.write_text(kNameSection, kNameKey, w.typed_text);
    g.player_name = w.typed_text + kSuffix;
    ini.close();
    w.sound_play("snd_choose");
    w.goto_scene("rm_choose_color");
  }
}

void namebox::submit_pad() {
  World& w = *world;
  w.typed_text = cut_typed_name(w.typed_text, name_max);
  IniHandle ini(w, save_files::kSave);
  if (w.typed_text.empty()) {
    // Start again from the stored name (spaces count as a name on this path).
    w.restart_scene();
    return;
  }
  ini.write_text(kNameSection, kNameKey, w.typed_text);
  G().player_name = w.typed_text;
  ini.close();
  w.sound_play("snd_choose");
  w.next_scene();
}

void namebox::on_draw() {
  World& w = *world;
  const double pw = 360, ph = 120;
  const double l = x - pw / 2, t = y - ph / 2;
  // Panel: a dark plate with a glowing frame.
  w.set_alpha(0.85 * std::min(1.0, alpha));
  w.set_colour(make_colour(14, 10, 28));
  w.draw_rect(l, t, l + pw, t + ph);
  // A glowing frame: a bright edge with two fainter halos around it.
  const double a = std::min(1.0, alpha);
  const Colour glow = make_colour(120, 220, 255);
  w.set_colour(glow);
  const double halo[][2] = {{6, 0.12}, {3, 0.3}, {0, 1}};
  for (const auto& [grow, op] : halo) {
    w.set_alpha(op * a);
    w.draw_rect(l - grow, t - grow, l + pw + grow, t + ph + grow, true);
  }
  w.set_alpha(a);

  w.set_font("fnt_title");
  w.set_halign(HAlign::Centre);
  w.set_valign(VAlign::Middle);
  w.set_colour(make_colour(200, 190, 255));
  w.draw_text(x, t - 28, "ENTER YOUR NAME");

  // What has been typed, with a blinking caret after it.
  const std::string& name = w.typed_text;
  w.set_colour(c_white);
  w.draw_text(x, y - 6, name);
  const double tw = w.text_width(name);
  const bool caret_on = (w.scene_frame / 20) % 2 == 0;
  if (caret_on) {
    const double cx = x + tw / 2 + 3;
    w.set_colour(make_colour(120, 220, 255));
    w.draw_line(cx, y - 20, cx, y + 8, 2);
  }

  // Time left before the name is taken as it stands.
  const SpriteDef* d = sprite_def(sprite);
  const double frames = d ? d->frames : 1;
  const double left = std::max(0.0, 1.0 - frame / frames);
  w.set_colour(make_colour(40, 40, 70));
  w.draw_rect(l + 24, t + ph - 22, l + pw - 24, t + ph - 16);
  w.set_colour(make_colour(255, 170, 60));
  w.draw_rect(l + 24, t + ph - 22, l + 24 + (pw - 48) * left, t + ph - 16);

  w.set_font("fnt_text");
  w.set_halign(HAlign::Right);
  w.set_colour(make_colour(150, 140, 190));
  w.draw_text(l + pw - 24, t + 18, std::to_string(utf8_length(name)) + " / " + std::to_string(name_max));
  w.set_halign(HAlign::Centre);
  w.draw_text(x, t + ph + 26, "up to 7 letters  -  ENTER or click to go on  -  ESC back");
  w.set_font("fnt_title");
  w.set_colour(c_white);
}

void namebox::on_scene_end() {
  world->particles.system_destroy(spark_system);
  world->particles.system_destroy(confetti_system);
  spark_system = confetti_system = -1;
}

void namebox::visit_fields(FieldVisitor& v) {
  v.field("name_max", name_max);
  v.field("spark_system", spark_system);
  v.field("spark_type", spark_type);
  v.field("confetti_system", confetti_system);
  v.field("confetti_type", confetti_type);
}

}  // namespace zt
