// The sprite catalogue's painters: one coherent neon look. Each sprite gets a
// painter chosen from its name (what the thing is), so every kind a level or
// menu declares is drawn, and hazards read as dangerous at a glance.
#include "art/sprites.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include "art/paint.h"
#include "runtime/sdl/canvas_text.h"

namespace zt::art {

namespace {

const Rgb kCyan = hex(0x38E8FF), kBlue = hex(0x3A6BFF), kRed = hex(0xFF3030), kOrange = hex(0xFF8A1E),
          kYellow = hex(0xFFE04A), kGreen = hex(0x4DFF88), kViolet = hex(0xB05CFF), kPink = hex(0xFF4FD2),
          kWhite = hex(0xFFFFFF), kNight = hex(0x0A0E1E);

bool has(const std::string& s, const char* k) { return s.find(k) != std::string::npos; }

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Words on buttons and labels, by kind (the sprite is spr_<kind> or the kind).
const std::map<std::string, std::string>& labels() {
  static const std::map<std::string, std::string> m = {
      {"title_play", "PLAY"},          {"title_options", "OPTIONS"},      {"title_credits", "MORE GAMES"},
      {"title_exit", "EXIT"},          {"title_press_new", "NEW GAME"},   {"title_load_press", "LEVEL CREATOR"},
      {"quorv_games", "QUORV GAMES"},  {"title_press_full", "TOGGLE"}, {"title_screen_full", "FULL SCREEN"},
      {"title_press_2", "READ"},       {"title_change_music", "MUSIC"},   {"music_choose", "NEXT TRACK"},
      {"how_to_play", "HOW TO PLAY"},  {"bg_choose", "BACKGROUND"},       {"object163", "QUIT"},
      {"object164", "RESUME"},         {"object165", "RATE US"},          {"next", "NEXT LEVEL"},
      {"win_menu", "MENU"},            {"win_title", "LEVEL CLEAR"},      {"win_next", "NEXT"},   {"deaths_panel", "DEATHS"},
      {"paused", "PAUSED"},            {"paused_resume", "RESUME"},       {"paused_quit", "QUIT"},
      {"rate_back", "BACK"},           {"press_title", "PRESS SPACE OR CLICK"}, {"ritorna", "RUN BACK!"},
      {"ripartes", "RUN AGAIN!"},      {"title_loading", "LOADING..."},   {"credits_title", "CREDITS"},
      {"start_game_title", "START GAME"}, {"music_credit", "MUSIC: ZANTREL SYNTH"}, {"object166", "RESET"},
      {"decrease", "-"},               {"increase", "+"},
      {"lc1_create", "CREATE"},        {"lc2_create", "CREATE"},          {"lc3_create", "CREATE"},
      {"lc1_d", "DELETE"},             {"lc2_d", "DELETE"},               {"lc3_d", "DELETE"},
      {"no_save", "NOTHING TO LOAD#PRESS ANY KEY"},    {"shape_button", "SHAPE"},         {"c1_button", "COLOUR 1"},
      {"c2_button", "COLOUR 2"},       {"c3_button", "COLOUR 3"},         {"size_button", "SIZE"},
      {"game_title", "ZANTREL"},       {"game_title_2", "ZANTREL"},       {"logo", "ZANTREL"},
      {"quorv_presents", "QUORV PRESENTS"}, {"rate", "RATE US"},
  };
  return m;
}

std::string kind_of(const std::string& sprite) {
  std::string k = sprite.rfind("spr_", 0) == 0 ? sprite.substr(4) : sprite;
  return lower(k);
}

enum class Look {
  Spike, SpikeDown, Wall, DarkBlock, Bullet, Boss, Shooter, Player, Ghost, Goal, Checkpoint, Portal, Gravity,
  ArrowLeft, ArrowRight, Rotate, Home, Button, LevelButton, Locked, Panel, Title, Sign, Pause, Spark, Backdrop,
  Cursor, Star, Generic
};

Look look_of(const std::string& name) {
  std::string k = kind_of(name);
  if (name == "A") return Look::Pause;
  if (has(k, "level_locked")) return Look::Locked;
  if (k == "level" || has(k, "level_one") || has(k, "level_button")) return Look::LevelButton;
  if (has(k, "ritorna") || has(k, "ripartes")) return Look::Sign;
  if (has(k, "spike_down") || has(k, "spike_fall") || has(k, "spike_2") || has(k, "spikes_down")) return Look::SpikeDown;
  if (has(k, "bullet") || k == "shot" || has(k, "arrow_one") || has(k, "arrow_choose")) return Look::Bullet;
  if (has(k, "spike") || has(k, "obstancle") || has(k, "deadly") || has(k, "saw")) return Look::Spike;
  if (has(k, "boss")) return Look::Boss;
  if (k == "back" || has(k, "shooter") || has(k, "turret")) return Look::Shooter;
  if (has(k, "black_block")) return Look::DarkBlock;
  if (has(k, "wall") || has(k, "block") || has(k, "floor") || has(k, "ground") || has(k, "barrier") ||
      has(k, "level_creator"))
    return Look::Wall;
  if (has(k, "portal")) return Look::Portal;
  if (has(k, "gravity")) return Look::Gravity;
  if (has(k, "invertesx")) return Look::ArrowLeft;
  if (has(k, "invertedx") || k == "arrow") return Look::ArrowRight;
  if (has(k, "rotate")) return Look::Rotate;
  if (has(k, "home")) return Look::Home;
  if (has(k, "checkpoint") || has(k, "respawn")) return Look::Checkpoint;
  if (k == "win" || has(k, "goal") || has(k, "final") || has(k, "put_win") || k == "object146") return Look::Goal;
  if (has(k, "die") || has(k, "ghost")) return Look::Ghost;
  if (has(k, "cursor")) return Look::Cursor;
  if (has(k, "spark") || has(k, "jump_spark")) return Look::Spark;
  if (has(k, "background")) return Look::Backdrop;
  if (labels().count(k) && !has(k, "title") && !has(k, "logo") && !has(k, "presents") && !has(k, "paused") &&
      !has(k, "no_save") && !has(k, "deaths"))
    return Look::Button;
  if (has(k, "title_text") || k == "text" || has(k, "namebox") || has(k, "panel") || has(k, "box") ||
      has(k, "paused") || has(k, "no_save") || k == "sprite86")
    return Look::Panel;
  if (has(k, "game_title") || has(k, "logo") || has(k, "presents")) return Look::Title;
  if (labels().count(k) || has(k, "button") || has(k, "title_") || has(k, "choose") || has(k, "object16") ||
      has(k, "menu") || has(k, "lc") || k == "next" || k == "sprite128")
    return Look::Button;
  if (has(k, "player") || has(k, "byte") || has(k, "talk") || has(k, "character")) return Look::Player;
  if (has(k, "star") || has(k, "coin") || has(k, "item")) return Look::Star;
  return Look::Generic;
}

Rgb hue(double h) {
  h = std::fmod(h, 1.0) * 6;
  double f = h - std::floor(h);
  switch (static_cast<int>(h)) {
    case 0: return {1, f, 0.15};
    case 1: return {1 - f, 1, 0.15};
    case 2: return {0.15, 1, f};
    case 3: return {0.15, 1 - f, 1};
    case 4: return {f, 0.15, 1};
    default: return {1, 0.15, 1 - f};
  }
}

double name_hash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return (h % 1000) / 1000.0;
}

// ---- Painters by look ----------------------------------------------------------

void spikes(Canvas& cv, int frame, bool down) {
  double w = cv.w, h = cv.h;
  // Frames vary the teeth so a wall of hazards does not look stamped.
  int teeth = std::max(1, static_cast<int>(std::lround(w / 16.0)));
  if (frame % 3 == 1 && teeth > 1) teeth += 1;
  Rgb hot = mix(kRed, kOrange, (frame % 7) / 10.0);
  double tw = w / teeth, m = std::max(1.5, w / 24);
  for (int i = 0; i < teeth; ++i) {
    double x0 = i * tw + m * 0.4, x1 = (i + 1) * tw - m * 0.4, xm = (x0 + x1) / 2;
    double tip = m, base = h - m * 0.6;
    double jitter = (noise(i, frame, 7) - 0.5) * h * 0.12;
    std::vector<std::pair<double, double>> tri = {{x0, base}, {xm, tip + jitter}, {x1, base}};
    if (down)
      for (auto& p : tri) p.second = h - p.second;
    fill_polygon(cv, tri, scale(hot, 0.45), 0.9);
    glow_polyline(cv, tri, true, 1.6, hot, 2.5);
    auto [tx, ty] = tri[1];
    glow_circle(cv, tx, ty, 1.0, kYellow, 2.0, 0.8);
  }
  double by = down ? m * 0.6 : h - m * 0.6;
  glow_line(cv, 1, by, w - 2, by, 1.5, kOrange, 2.0);
}

void block(Canvas& cv, int frame, Rgb c, bool dark) {
  double w = cv.w, h = cv.h;
  double r = std::min(w, h) * 0.12;
  fill_round_rect(cv, 2, 2, w - 3, h - 3, r, dark ? hex(0x04050A) : mix(kNight, c, 0.16), 0.95);
  gradient(cv, 4, 4, static_cast<int>(w) - 5, static_cast<int>(h / 2), c, c, dark ? 0.02 : 0.10, 0.0);
  glow_rect_outline(cv, 2, 2, w - 3, h - 3, dark ? 1.0 : 1.6, dark ? scale(c, 0.35) : c, dark ? 1.5 : 3.0, r);
  if (!dark && w >= 24 && h >= 24) {
    // A faint inner circuit line; frames shift it so neighbours differ.
    double o = 7 + (frame % 3) * 2;
    glow_rect_outline(cv, o, o, w - 1 - o, h - 1 - o, 0.8, scale(c, 0.35), 1.0, r * 0.5);
    glow_circle(cv, o + 2, o + 2, 1.0, c, 1.5, 0.6);
  }
}

void orb(Canvas& cv, Rgb c) {
  double cx = cv.w / 2.0, cy = cv.h / 2.0, r = std::min(cv.w, cv.h) / 2.0;
  glow_circle(cv, cx, cy, r * 0.35, mix(c, kWhite, 0.5), r * 0.45);
  glow_circle(cv, cx, cy, r * 0.15, kWhite, r * 0.2, 0.8);
}

void boss(Canvas& cv, int frame) {
  double w = cv.w, h = cv.h, cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.36;
  std::vector<std::pair<double, double>> star;
  for (int i = 0; i < 16; ++i) {
    double a = i * kPi / 8 + frame * 0.1;
    double rr = i % 2 ? r * 0.72 : r * 1.12;
    star.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
  }
  fill_polygon(cv, star, hex(0x300008), 0.95);
  glow_polyline(cv, star, true, 2.0, kRed, 4.0);
  glow_circle(cv, cx - r * 0.3, cy - r * 0.1, r * 0.12, kYellow, r * 0.15);
  glow_circle(cv, cx + r * 0.3, cy - r * 0.1, r * 0.12, kYellow, r * 0.15);
  glow_line(cv, cx - r * 0.4, cy + r * 0.35, cx + r * 0.4, cy + r * 0.35, 2, kOrange, 3);
}

void shooter(Canvas& cv, int frame) {
  double w = cv.w, h = cv.h;
  block(cv, 0, kOrange, true);
  Rgb c = frame == 0 ? kRed : scale(kOrange, 0.6);
  glow_circle(cv, w * 0.45, h / 2, std::min(w, h) * 0.18, c, 3);
  glow_line(cv, w * 0.5, h / 2, w - 3, h / 2, std::max(3.0, h * 0.16), c, 2.5);
}

void byte(Canvas& cv, Rgb c, double alpha) {
  double w = cv.w, h = cv.h;
  glow_circle(cv, w / 2, h / 2, std::min(w, h) * 0.22, scale(mix(c, kWhite, 0.3), alpha), std::min(w, h) * 0.25, alpha);
  glow_rect_outline(cv, w * 0.2, h * 0.2, w * 0.8 - 1, h * 0.8 - 1, 1.2, scale(c, alpha), 2.5, 3);
}

void goal(Canvas& cv, int frame) {
  double w = cv.w, h = cv.h, cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.42;
  std::vector<std::pair<double, double>> star;
  for (int i = 0; i < 10; ++i) {
    double a = -kPi / 2 + i * kPi / 5 + frame * 0.05;
    double rr = i % 2 ? r * 0.45 : r;
    star.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
  }
  fill_polygon(cv, star, scale(kGreen, 0.35), 0.8);
  glow_polyline(cv, star, true, 1.8, kGreen, 3.5);
  glow_circle(cv, cx, cy, r * 0.18, kWhite, r * 0.3, 0.8);
}

void checkpoint(Canvas& cv, int frame) {
  double w = cv.w, h = cv.h;
  Rgb c = frame > 0 ? kGreen : kCyan;
  glow_line(cv, w * 0.3, h * 0.1, w * 0.3, h * 0.92, 2, c, 2.5);
  std::vector<std::pair<double, double>> flag = {{w * 0.3, h * 0.12}, {w * 0.85, h * 0.26}, {w * 0.3, h * 0.42}};
  fill_polygon(cv, flag, c, 0.35, true);
  glow_polyline(cv, flag, true, 1.4, c, 2.5);
  glow_line(cv, w * 0.12, h * 0.92, w * 0.55, h * 0.92, 2, c, 2.5);
}

void portal(Canvas& cv, int frame) {
  double w = cv.w, h = cv.h, cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.4;
  glow_ring(cv, cx, cy, r, 2.0, kViolet, 4);
  glow_ring(cv, cx, cy, r * 0.62, 1.4, kPink, 3);
  for (int i = 0; i < 3; ++i) {
    double a = frame * 0.6 + i * 2 * kPi / 3;
    glow_circle(cv, cx + std::cos(a) * r * 0.82, cy + std::sin(a) * r * 0.82, 1.2, kWhite, 2.5);
  }
  glow_circle(cv, cx, cy, r * 0.2, scale(kViolet, 0.8), r * 0.4, 0.7);
}

void arrow(Canvas& cv, double dir_x, double dir_y, Rgb c, bool boxed) {
  double w = cv.w, h = cv.h, cx = w / 2, cy = h / 2, s = std::min(w, h) * 0.32;
  if (boxed) block(cv, 0, c, true);
  double tx = cx + dir_x * s, ty = cy + dir_y * s, bx = cx - dir_x * s, by = cy - dir_y * s;
  glow_line(cv, bx, by, tx, ty, 2.2, c, 3);
  double px = -dir_y, py = dir_x;
  glow_line(cv, tx, ty, tx - dir_x * s * 0.6 + px * s * 0.5, ty - dir_y * s * 0.6 + py * s * 0.5, 2.2, c, 3);
  glow_line(cv, tx, ty, tx - dir_x * s * 0.6 - px * s * 0.5, ty - dir_y * s * 0.6 - py * s * 0.5, 2.2, c, 3);
}

void rotate_sign(Canvas& cv) {
  double w = cv.w, h = cv.h, cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.3;
  block(cv, 0, kYellow, true);
  std::vector<std::pair<double, double>> arc;
  for (int i = 0; i <= 20; ++i) {
    double a = kPi * 0.2 + i * kPi * 1.5 / 20;
    arc.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
  }
  glow_polyline(cv, arc, false, 2.0, kYellow, 3);
  auto [ex, ey] = arc.back();
  glow_line(cv, ex, ey, ex + r * 0.45, ey - r * 0.05, 2, kYellow, 3);
  glow_line(cv, ex, ey, ex + r * 0.05, ey + r * 0.45, 2, kYellow, 3);
}

void gravity_sign(Canvas& cv, int frame) {
  block(cv, 0, kViolet, true);
  double w = cv.w, h = cv.h;
  // Frame 0 points the arrows apart (gravity flips), other frames together.
  double dir = frame % 2 ? -1 : 1;
  glow_line(cv, w / 2, h * 0.2, w / 2, h * 0.8, 2, kViolet, 3);
  for (double y : {0.2, 0.8}) {
    double tip = h * y, d = (y < 0.5 ? 1 : -1) * h * 0.18 * dir;
    glow_line(cv, w / 2, tip, w * 0.3, tip + d, 2, kPink, 3);
    glow_line(cv, w / 2, tip, w * 0.7, tip + d, 2, kPink, 3);
  }
}

void home(Canvas& cv) {
  double w = cv.w, h = cv.h;
  std::vector<std::pair<double, double>> house = {{w * 0.2, h * 0.85}, {w * 0.2, h * 0.45}, {w * 0.5, h * 0.15},
                                                  {w * 0.8, h * 0.45}, {w * 0.8, h * 0.85}};
  fill_polygon(cv, house, scale(kBlue, 0.3), 0.7);
  glow_polyline(cv, house, true, 1.8, kCyan, 3);
}

void button(Canvas& cv, int frame, const std::string& label, Rgb c) {
  double w = cv.w, h = cv.h, r = std::min(h * 0.3, 14.0);
  bool hot = frame >= 1;
  fill_round_rect(cv, 2, 2, w - 3, h - 3, r, mix(kNight, c, hot ? 0.28 : 0.12), 0.92);
  if (frame >= 2) fill_round_rect(cv, 5, 5, w - 6, h - 6, r * 0.7, c, 0.35);
  glow_rect_outline(cv, 2, 2, w - 3, h - 3, hot ? 2.0 : 1.4, hot ? mix(c, kWhite, 0.35) : c, hot ? 4 : 2.5, r);
  if (!label.empty()) {
    double px = std::min(h * 0.5, 26.0);
    while (px > 8 && canvas_text_width(label, "fnt_title", px) > w - 14) px -= 1;
    glow_text(cv, w / 2, h / 2, label, "fnt_title", px, hot ? kWhite : mix(c, kWhite, 0.5));
  }
}

void level_button(Canvas& cv, int frame) {
  Rgb c = hue(0.5 + frame * 0.07);
  button(cv, 0, "", c);
  double px = std::min(cv.h * 0.55, 36.0);
  glow_text(cv, cv.w / 2.0, cv.h / 2.0, std::to_string(frame + 1), "fnt_title", px, c);
}

void locked(Canvas& cv) {
  double w = cv.w, h = cv.h;
  Rgb c = hex(0x6A7390);
  fill_round_rect(cv, 2, 2, w - 3, h - 3, std::min(h * 0.3, 14.0), hex(0x0B0D16), 0.92);
  glow_rect_outline(cv, 2, 2, w - 3, h - 3, 1.2, c, 2, std::min(h * 0.3, 14.0));
  double s = std::min(w, h);
  fill_round_rect(cv, w / 2 - s * 0.2, h * 0.48, w / 2 + s * 0.2, h * 0.78, 3, c, 0.9);
  glow_ring(cv, w / 2, h * 0.46, s * 0.13, 2.0, c, 1.5);
}

void panel(Canvas& cv, int frame, const std::string& label) {
  double w = cv.w, h = cv.h, r = std::min(12.0, std::min(w, h) * 0.2);
  fill_round_rect(cv, 1, 1, w - 2, h - 2, r, hex(0x070B1A), frame == 0 ? 0.78 : 0.88);
  glow_rect_outline(cv, 2, 2, w - 3, h - 3, 1.4, frame == 0 ? kBlue : kCyan, 3, r);
  if (!label.empty()) glow_text(cv, w / 2, h / 2, label, "fnt_title", std::min(h * 0.45, 28.0), kCyan);
}

void title(Canvas& cv, int frame, const std::string& text, int frames) {
  double w = cv.w, h = cv.h;
  double t = frames > 1 ? static_cast<double>(frame) / (frames - 1) : 1;
  Rgb c = mix(kCyan, kPink, 0.5 + 0.5 * std::sin(t * 2 * kPi));
  double px = h * 0.55;
  while (px > 8 && canvas_text_width(text, "fnt_title", px) > w - 16) px -= 1;
  glow_line(cv, w * 0.08, h * 0.88, w * 0.92, h * 0.88, 1.5, scale(c, 0.7), 3);
  glow_text(cv, w / 2, h * 0.46, text, "fnt_title", px, c);
  // A spark runs along the underline as the strip plays.
  glow_circle(cv, w * (0.08 + 0.84 * t), h * 0.88, 1.5, kWhite, 4);
}

void logo_jump(Canvas& cv, int frame) {
  double w = cv.w, h = cv.h;
  double hop = std::sin(frame * kPi / 3) * h * 0.25;
  glow_line(cv, w * 0.1, h * 0.85, w * 0.9, h * 0.85, 1.5, kBlue, 3);
  byte(cv, kCyan, 1);
  glow_circle(cv, w / 2, h * 0.55 - hop, std::min(w, h) * 0.1, kPink, std::min(w, h) * 0.12);
}

void spark(Canvas& cv, int frame, int frames) {
  double w = cv.w, h = cv.h, cx = w / 2, cy = h / 2;
  double t = frames > 1 ? static_cast<double>(frame) / (frames - 1) : 0;
  double r = std::min(w, h) * (0.15 + 0.3 * std::sin(t * kPi));
  glow_line(cv, cx - r, cy, cx + r, cy, 1.2, kYellow, 2.5);
  glow_line(cv, cx, cy - r, cx, cy + r, 1.2, kYellow, 2.5);
  glow_circle(cv, cx, cy, 1.2, kWhite, r * 0.5);
}

void backdrop(Canvas& cv, int frame, int frames) {
  double w = cv.w, h = cv.h;
  double t = frames > 1 ? static_cast<double>(frame) / (frames - 1) : 1;
  gradient(cv, 0, 0, cv.w - 1, cv.h - 1, hex(0x060818), hex(0x18082A), t, t);
  // A horizon grid that brightens as the strip plays.
  for (int i = 0; i <= 12; ++i) {
    double x = w * i / 12;
    glow_line(cv, w / 2, h * 0.55, x, h, 1.0, scale(kViolet, 0.35 * t), 1.5);
  }
  for (int j = 1; j <= 5; ++j) {
    double y = h * 0.55 + (h * 0.45) * (j * j) / 25.0;
    glow_line(cv, 0, y, w, y, 1.0, scale(kPink, 0.3 * t), 1.5);
  }
  for (int s = 0; s < 60; ++s) {
    double sx = noise(s, 1) * w, sy = noise(s, 2) * h * 0.5;
    int px = static_cast<int>(sx), py = static_cast<int>(sy);
    add_light(cv, px, py, kWhite, (0.3 + 0.7 * noise(s, 3)) * t);
  }
}

void pause_key(Canvas& cv) {
  double w = cv.w, h = cv.h, r = std::min(w, h) * 0.42;
  fill_round_rect(cv, w / 2 - r, h / 2 - r, w / 2 + r, h / 2 + r, r, kNight, 0.6);
  glow_ring(cv, w / 2, h / 2, r, 1.6, kCyan, 2.5);
  glow_line(cv, w * 0.42, h * 0.33, w * 0.42, h * 0.67, 3, kCyan, 2.5);
  glow_line(cv, w * 0.58, h * 0.33, w * 0.58, h * 0.67, 3, kCyan, 2.5);
}

void cursor(Canvas& cv) {
  double w = cv.w, h = cv.h;
  glow_rect_outline(cv, 1, 1, w - 2, h - 2, 1.2, kWhite, 2, 2);
  glow_circle(cv, w / 2, h / 2, 1.2, kWhite, 2);
}

void star_item(Canvas& cv, int frame) {
  double cx = cv.w / 2.0, cy = cv.h / 2.0, r = std::min(cv.w, cv.h) * 0.4;
  std::vector<std::pair<double, double>> star;
  for (int i = 0; i < 8; ++i) {
    double a = i * kPi / 4 + frame * 0.2;
    double rr = i % 2 ? r * 0.4 : r;
    star.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
  }
  fill_polygon(cv, star, kYellow, 0.5, true);
  glow_polyline(cv, star, true, 1.4, kYellow, 2.5);
}

void generic(Canvas& cv, int frame, const std::string& name) {
  Rgb c = hue(name_hash(name) + frame * 0.03);
  double w = cv.w, h = cv.h;
  double r = std::min(w, h) * 0.15;
  glow_rect_outline(cv, 2, 2, w - 3, h - 3, 1.4, c, 2.5, r);
  glow_circle(cv, w / 2, h / 2, std::min(w, h) * 0.1, c, std::min(w, h) * 0.15, 0.8);
}

}  // namespace

SpritePainter painter_for(const std::string& name, int frames) {
  Look look = look_of(name);
  std::string k = kind_of(name);
  std::string label;
  if (auto it = labels().find(k); it != labels().end()) label = it->second;
  switch (look) {
    case Look::Spike: return [](Canvas& c, int f) { spikes(c, f, false); };
    case Look::SpikeDown: return [](Canvas& c, int f) { spikes(c, f, true); };
    case Look::Wall: {
      Rgb col = has(k, "barrier") ? kOrange : has(k, "move") ? kViolet : has(k, "fall") ? kYellow
              : has(k, "cut") ? kPink : kCyan;
      return [col](Canvas& c, int f) { block(c, f, col, false); };
    }
    case Look::DarkBlock: return [](Canvas& c, int f) { block(c, f, kBlue, true); };
    case Look::Bullet: {
      Rgb col = has(k, "arrow") ? kCyan : kOrange;
      return [col](Canvas& c, int) { orb(c, col); };
    }
    case Look::Boss: return [](Canvas& c, int f) { boss(c, f); };
    case Look::Shooter: return [](Canvas& c, int f) { shooter(c, f); };
    case Look::Player: return [](Canvas& c, int) { byte(c, kCyan, 1); };
    case Look::Ghost: return [](Canvas& c, int) { byte(c, hex(0xC8D6FF), 0.6); };
    case Look::Goal: return [](Canvas& c, int f) { goal(c, f); };
    case Look::Checkpoint: return [](Canvas& c, int f) { checkpoint(c, f); };
    case Look::Portal: return [](Canvas& c, int f) { portal(c, f); };
    case Look::Gravity: return [](Canvas& c, int f) { gravity_sign(c, f); };
    case Look::ArrowLeft: return [](Canvas& c, int) { arrow(c, -1, 0, kYellow, true); };
    case Look::ArrowRight: return [](Canvas& c, int) { arrow(c, 1, 0, kYellow, true); };
    case Look::Rotate: return [](Canvas& c, int) { rotate_sign(c); };
    case Look::Home: return [](Canvas& c, int) { home(c); };
    case Look::Button: {
      Rgb col = hue(0.5 + name_hash(k) * 0.35);
      return [label, col](Canvas& c, int f) { button(c, f, label, col); };
    }
    case Look::LevelButton: return [](Canvas& c, int f) { level_button(c, f); };
    case Look::Locked: return [](Canvas& c, int) { locked(c); };
    case Look::Panel: return [label](Canvas& c, int f) { panel(c, f, label); };
    case Look::Title: {
      std::string text = label.empty() ? "ZANTREL" : label;
      if (has(k, "logo_jump")) return [](Canvas& c, int f) { logo_jump(c, f); };
      return [text, frames](Canvas& c, int f) { title(c, f, text, frames); };
    }
    case Look::Sign: return [label](Canvas& c, int) { panel(c, 1, label); };
    case Look::Pause: return [](Canvas& c, int) { pause_key(c); };
    case Look::Spark: return [frames](Canvas& c, int f) { spark(c, f, frames); };
    case Look::Backdrop: return [frames](Canvas& c, int f) { backdrop(c, f, frames); };
    case Look::Cursor: return [](Canvas& c, int) { cursor(c); };
    case Look::Star: return [](Canvas& c, int f) { star_item(c, f); };
    case Look::Generic: break;
  }
  return [name](Canvas& c, int f) { generic(c, f, name); };
}

void declare_named_sprites() {
  // Sprites the menus and scenes name directly; a kind's own declaration
  // (size, frames, mask) wins when it exists.
  struct D {
    const char* name;
    int w, h, frames;
    bool centred;
  };
  static const D kNamed[] = {
      {"spr_level", 64, 64, 9, false},        {"spr_level_locked", 64, 64, 1, false},
      {"spr_level_one", 64, 64, 1, false},    {"spr_namebox", 320, 48, 2, true},
      {"spr_text", 640, 150, 2, false},       {"sprite86", 128, 40, 2, true},
      {"sprite128", 256, 64, 1, true},        {"spr_player", 32, 32, 1, false},
      {"spr_wall", 32, 32, 7, false},         {"spr_spikes", 32, 32, 7, false},
      {"spr_spike_down", 32, 32, 7, false},   {"spr_win", 32, 32, 1, false},
      {"spr_cursor", 32, 32, 1, false},       {"logo_jump", 96, 96, 4, true},
      {"title_background", 640, 480, 16, false}, {"title_jump_spark", 32, 32, 8, true},
      {"game_title", 400, 96, 8, true},       {"game_title_2", 400, 96, 8, true},
      {"logo", 320, 96, 1, true},             {"quorv_presents", 400, 64, 1, true},
      {"A", 70, 70, 1, false},
  };
  for (const D& d : kNamed) {
    if (sprite_def(sprite_index(d.name))) continue;
    // A kind's sprite of the same picture under the spr_ prefix serves.
    if (std::string(d.name).rfind("spr_", 0) != 0 && sprite_index(std::string("spr_") + d.name) >= 0) continue;
    SpriteDef s;
    s.name = d.name;
    s.width = d.w;
    s.height = d.h;
    s.frames = d.frames;
    s.origin_x = d.centred ? d.w / 2.0 : 0;
    s.origin_y = d.centred ? d.h / 2.0 : 0;
    s.bbox_left = 0;
    s.bbox_top = 0;
    s.bbox_right = d.w;
    s.bbox_bottom = d.h;
    add_sprite(std::move(s));
  }
}

void paint_all_sprites() {
  for (const SpriteDef& d : all_sprites()) {
    if (d.painter) continue;
    SpritePainter p = painter_for(d.name, d.frames);
    set_sprite_painter(d.name, [p](Canvas& c, int f) {
      // A sprite a few pixels small is a tintable solid (fades, markers).
      if (c.w <= 4 || c.h <= 4) {
        std::fill(c.px.begin(), c.px.end(), 0xFFFFFFFFu);
        return;
      }
      p(c, f);
    });
  }
}

}  // namespace zt::art
