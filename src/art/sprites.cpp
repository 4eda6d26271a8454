// The sprite catalogue's painters: one coherent neon look. Each sprite gets a
// painter chosen from its name (what the thing is), so every kind a level or
// menu declares is drawn, and hazards read as dangerous at a glance.
#include "art/sprites.h"
#include "runtime/assets.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include "art/paint.h"
#include "runtime/sdl/canvas_text.h"
#include "state/level_look.h"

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
      {"title_exit", "EXIT"},          {"title_continue", "CONTINUE"},    {"select_back", "BACK"},
      {"controls_button", "CHANGE"},   {"controls_reset", "RESET"},       {"controls_back", "BACK"},
      {"title_press_new", "NEW GAME"},   {"title_load_press", "LEVEL CREATOR"},
      {"quorv_games", "ZANTREL TEAM"},  {"title_press_full", "TOGGLE"}, {"title_screen_full", "FULL SCREEN"},
      {"title_press_2", "READ"},       {"title_change_music", "MUSIC"},   {"music_choose", "NEXT TRACK"},
      {"how_to_play", "HOW TO PLAY"},  {"bg_choose", "BACKGROUND"},       {"object163", "QUIT"},
      {"object164", "RESUME"},         {"object165", "RATE US"},          {"next", "NEXT"},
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
      {"quorv_presents", "THE ZANTREL TEAM PRESENTS"}, {"rate", "RATE US"},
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

// Spike teeth drawn exactly as the sprite's touch area: each piece is a
// tooth listed base, tip, base (image pixels of a w x h sprite). Frames vary
// the heat of the colour so a row of hazards does not look stamped, never
// the shape.
void teeth(Canvas& cv, int frame, const std::vector<MaskPiece>& shape, double w, double h) {
  const double sx = cv.w / w, sy = cv.h / h;
  Rgb hot = mix(kRed, kOrange, (frame % 7) / 10.0);
  double base_y = -1;
  for (const MaskPiece& piece : shape) {
    std::vector<std::pair<double, double>> tri;
    for (const auto& c : piece) tri.push_back({c[0] * sx, c[1] * sy});
    fill_polygon(cv, tri, scale(hot, 0.45), 0.9);
    glow_polyline(cv, tri, true, 1.6, hot, 2.5);
    if (tri.size() >= 3) {
      glow_circle(cv, tri[1].first, tri[1].second, 1.0, kYellow, 2.0, 0.6 + 0.2 * noise(frame, 3, 7));
      base_y = tri[0].second;
    }
  }
  if (base_y >= 0) {
    const double by = std::clamp(base_y, 1.0, cv.h - 1.0);
    glow_line(cv, 1, by, cv.w - 2, by, 1.5, kOrange, 2.0);
  }
}

// ---- Colour-safe hazards ----------------------------------------------------------
// With the comfort option, hazards trade their red glow for a look every kind
// of colour vision tells apart from walls, the backdrop and the byte: solid
// vermilion (of Okabe and Ito's palette for colour-blind readers) framed in
// white, with a black core, so they differ in lightness as well as hue and in
// shape (a hollowed, framed tooth; no wall has one).
const Rgb kSafeHot = hex(0xE06000), kSafeRim = hex(0xFFFFFF), kSafeCore = hex(0x000000);

void safe_tooth(Canvas& cv, const std::vector<std::pair<double, double>>& tri) {
  if (tri.size() < 3) return;
  double cx = 0, cy = 0;
  for (const auto& p : tri) cx += p.first, cy += p.second;
  cx /= static_cast<double>(tri.size()), cy /= static_cast<double>(tri.size());
  fill_polygon(cv, tri, kSafeHot, 1.0);
  glow_polyline(cv, tri, true, std::max(1.6, cv.w / 40.0), kSafeRim, 0.8);
  std::vector<std::pair<double, double>> core;
  for (const auto& p : tri) core.push_back({cx + (p.first - cx) * 0.4, cy + (p.second - cy) * 0.4});
  fill_polygon(cv, core, kSafeCore, 1.0);
}

void safe_spikes(Canvas& cv, int frame, bool down) {
  double w = cv.w, h = cv.h;
  int teeth = std::max(1, static_cast<int>(std::lround(w / 16.0)));
  if (frame % 3 == 1 && teeth > 1) teeth += 1;
  double tw = w / teeth, m = std::max(1.5, w / 24);
  for (int i = 0; i < teeth; ++i) {
    double x0 = i * tw + m * 0.4, x1 = (i + 1) * tw - m * 0.4, xm = (x0 + x1) / 2;
    std::vector<std::pair<double, double>> tri = {{x0, h - m * 0.6}, {xm, m}, {x1, h - m * 0.6}};
    if (down)
      for (auto& p : tri) p.second = h - p.second;
    safe_tooth(cv, tri);
  }
}

void safe_teeth(Canvas& cv, const std::vector<MaskPiece>& shape, double w, double h) {
  const double sx = cv.w / w, sy = cv.h / h;
  for (const MaskPiece& piece : shape) {
    std::vector<std::pair<double, double>> tri;
    for (const auto& c : piece) tri.push_back({c[0] * sx, c[1] * sy});
    safe_tooth(cv, tri);
  }
}

// A shot: a white ring round a vermilion disc with a white-hot centre (a
// shot is small: a black centre would read as a hole in the dark).
void safe_shot(Canvas& cv) {
  const double cx = cv.w / 2.0, cy = cv.h / 2.0, r = std::min(cv.w, cv.h) * 0.42;
  std::vector<std::pair<double, double>> disc, core;
  for (int i = 0; i < 24; ++i) {
    const double a = i * kPi / 12;
    disc.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    core.push_back({cx + std::cos(a) * r * 0.3, cy + std::sin(a) * r * 0.3});
  }
  fill_polygon(cv, disc, kSafeHot, 1.0);
  glow_polyline(cv, disc, true, std::max(1.6, r / 4), kSafeRim, 0.8);
  fill_polygon(cv, core, kSafeRim, 1.0);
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

// A checkpoint's flag on its pole, waving over the frames: unlit (a pale
// outline) until touched; the respawn point that replaces it is the same
// flag alight, filled and glowing green with a halo at its foot.
void checkpoint(Canvas& cv, int frame, bool lit) {
  double w = cv.w, h = cv.h;
  Rgb c = lit ? kGreen : hex(0x9AB4D8);
  double wave = std::sin(frame * kPi / 2) * h * 0.05;
  if (lit) glow_circle(cv, w * 0.3, h * 0.92, w * 0.18, scale(kGreen, 0.35), w * 0.2, 0.6);
  glow_line(cv, w * 0.3, h * 0.08, w * 0.3, h * 0.92, lit ? 2 : 1.6, lit ? mix(kGreen, kWhite, 0.3) : c, 2.5);
  std::vector<std::pair<double, double>> flag = {
      {w * 0.3, h * 0.1}, {w * 0.58, h * 0.14 + wave}, {w * 0.86, h * 0.24}, {w * 0.58, h * 0.34 - wave},
      {w * 0.3, h * 0.42}};
  fill_polygon(cv, flag, c, lit ? 0.75 : 0.18, lit);
  glow_polyline(cv, flag, true, 1.4, lit ? mix(kGreen, kWhite, 0.4) : c, lit ? 3.5 : 2);
  glow_line(cv, w * 0.12, h * 0.92, w * 0.55, h * 0.92, 2, c, 2.5);
  if (lit) glow_circle(cv, w * 0.3, h * 0.08, 1.5, kWhite, 3);
}

// A shot as a hazard: a hot red core in a ring of spikes with a dark rim,
// so it reads as dangerous on any background; the spikes turn over the frames.
void shot_body(Canvas& cv, int frame, Rgb c) {
  double w = cv.w, h = cv.h, cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.22;
  std::vector<std::pair<double, double>> star;
  for (int i = 0; i < 12; ++i) {
    double a = i * kPi / 6 + frame * kPi / 24;
    double rr = i % 2 ? r * 1.05 : r * 1.9;
    star.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
  }
  fill_polygon(cv, star, hex(0x1A0004), 0.9);
  glow_polyline(cv, star, true, 1.2, c, 2.0);
  glow_circle(cv, cx, cy, r * 0.9, c, r * 0.5);
  glow_circle(cv, cx, cy, r * 0.4, kYellow, r * 0.3, 0.9);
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
  fill_round_rect(cv, 2, 2, w - 3, h - 3, r, mix(kNight, c, hot ? 0.28 : 0.12), 0.97);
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

// A dark plate behind a heading or prompt that stands straight on the
// scene's background, so it reads on every colour the options offer
// (aqua and fuchsia wash out the light captions).
void caption_plate(Canvas& cv) {
  const double w = cv.w, h = cv.h;
  fill_round_rect(cv, 2, 2, w - 3, h - 3, std::min(h * 0.3, 14.0), kNight, 0.88);
}

void title(Canvas& cv, int frame, const std::string& text, int frames) {
  double w = cv.w, h = cv.h;
  caption_plate(cv);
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

// ---- Sprites with a picture of their own ---------------------------------------

// The largest size up to `px` at which `text` fits in `width`.
double fit_px(const std::string& text, const std::string& font, double px, double width) {
  while (px > 7 && canvas_text_width(text, font, px) > width) px -= 1;
  return px;
}

// Glowing words with no plate: headings and prompts. `level` (0..1) sets how
// bright this frame glows, so a strip of frames can pulse.
void caption(Canvas& cv, const std::string& text, Rgb c, double level, double max_px, bool underline) {
  double w = cv.w, h = cv.h;
  double px = fit_px(text, "fnt_title", std::min(max_px, h * 0.62), w - 12);
  Rgb lit = mix(scale(c, 0.55), c, level);
  if (underline) glow_line(cv, w * 0.1, h * 0.9, w * 0.9, h * 0.9, 1.2, scale(lit, 0.6), 2.5);
  glow_text(cv, w / 2, underline ? h * 0.45 : h / 2, text, "fnt_title", px, lit);
}

// A heading that glows up and down over its frames.
void pulsing_caption(Canvas& cv, int frame, int frames, const std::string& text, Rgb c, bool underline) {
  double t = frames > 1 ? static_cast<double>(frame) / frames : 0;
  caption_plate(cv);
  caption(cv, text, c, 0.6 + 0.4 * std::cos(t * 2 * kPi), 40, underline);
}

// "LOADING..." with its dots lighting one after another.
void loading(Canvas& cv, int frame) {
  const std::string word = "LOADING";
  double h = cv.h, px = fit_px(word + "...", "fnt_title", h * 0.7, cv.w - 8);
  double ww = canvas_text_width(word, "fnt_title", px), dot = canvas_text_width(".", "fnt_title", px);
  double x0 = (cv.w - ww - 3 * dot) / 2;
  glow_text(cv, x0, h / 2, word, "fnt_title", px, kCyan, HAlign::Left);
  for (int i = 0; i < 3; ++i) {
    bool on = i < frame % 4;
    glow_text(cv, x0 + ww + i * dot, h / 2, ".", "fnt_title", px, on ? kWhite : scale(kCyan, 0.35), HAlign::Left);
  }
}

// A plate with words whose rim breathes over the frames (the reset button).
void breathing_button(Canvas& cv, int frame, int frames, const std::string& label, Rgb c) {
  double t = frames > 1 ? static_cast<double>(frame) / frames : 0;
  double k = 0.55 + 0.45 * std::cos(t * 2 * kPi);
  double w = cv.w, h = cv.h, r = std::min(h * 0.3, 14.0);
  fill_round_rect(cv, 2, 2, w - 3, h - 3, r, mix(kNight, c, 0.1 + 0.12 * k), 0.92);
  glow_rect_outline(cv, 2, 2, w - 3, h - 3, 1.4, mix(scale(c, 0.6), kWhite, 0.3 * k), 2 + 2 * k, r);
  glow_text(cv, w / 2, h / 2, label, "fnt_title", fit_px(label, "fnt_title", h * 0.5, w - 14), mix(c, kWhite, 0.5));
}

// The size steps: frame 0 idle, 1 lit (pressed), 2 refused (at its limit).
void step_button(Canvas& cv, int frame, bool plus) {
  double w = cv.w, h = cv.h, cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.4;
  Rgb c = frame == 2 ? hex(0xA02030) : frame == 1 ? kWhite : kCyan;
  fill_round_rect(cv, 2, 2, w - 3, h - 3, 6, frame == 2 ? hex(0x1A0608) : mix(kNight, kCyan, frame == 1 ? 0.3 : 0.1),
                  0.92);
  glow_rect_outline(cv, 2, 2, w - 3, h - 3, 1.2, frame == 2 ? scale(c, 0.8) : c, frame == 1 ? 3.5 : 2, 6);
  double a = frame == 2 ? 0.6 : 1;
  glow_line(cv, cx - r * 0.6, cy, cx + r * 0.6, cy, 2.4, scale(c, a), 2.5);
  if (plus) glow_line(cv, cx, cy - r * 0.6, cx, cy + r * 0.6, 2.4, scale(c, a), 2.5);
}

// A comet flying left: a white-hot head at the left end, its tail fading and
// thinning to the right.
void comet(Canvas& cv) {
  double w = cv.w, h = cv.h, cy = h / 2, head = h * 0.5;
  for (int x = 0; x < cv.w; ++x) {
    if (asset_work_abandoned()) return;
    double t = std::clamp((x - head) / (w - head), 0.0, 1.0);
    double half = (h * 0.28) * (1 - t) + 0.6;
    double k = std::pow(1 - t, 1.6);
    Rgb c = mix(mix(kWhite, kCyan, std::min(1.0, t * 3)), kViolet, t);
    for (int y = 0; y < cv.h; ++y) {
      double d = std::fabs(y + 0.5 - cy);
      double a = d < half ? 1 : std::exp(-std::pow((d - half) / (1.5 + 3 * (1 - t)), 2));
      add_light(cv, x, y, c, a * k * (x < head ? 0 : 0.8));
    }
  }
  // Sparks shed along the tail.
  for (int i = 0; i < 26; ++i) {
    double t = noise(i, 5), x = head + t * (w - head), y = cy + (noise(i, 6) - 0.5) * h * 0.7 * t;
    glow_circle(cv, x, y, 0.7, mix(kCyan, kPink, noise(i, 7)), 1.5, 1 - t);
  }
  glow_circle(cv, head, cy, h * 0.22, kWhite, h * 0.3);
}

// The loading screen's clock hand: a bar glowing brighter toward its tip.
void load_bar(Canvas& cv, int frame) {
  double w = cv.w, h = cv.h, cy = h / 2;
  Rgb c = mix(kCyan, kPink, frame / 4.0);
  glow_line(cv, 2, cy, w - 4, cy, h * 0.35, scale(c, 0.7), h * 0.25);
  glow_line(cv, w * 0.6, cy, w - 4, cy, h * 0.2, kWhite, h * 0.2, 0.6);
  glow_circle(cv, w - 5, cy, h * 0.22, kWhite, h * 0.3);
  glow_circle(cv, 3, cy, h * 0.25, c, h * 0.2);
}

// A dark plate with lines of text ('#' breaks them), brightest in its middle.
void text_panel(Canvas& cv, const std::string& text, Rgb c) {
  double w = cv.w, h = cv.h, r = std::min(14.0, h * 0.2);
  fill_round_rect(cv, 1, 1, w - 2, h - 2, r, hex(0x070B1A), 0.9);
  glow_rect_outline(cv, 2, 2, w - 3, h - 3, 1.4, c, 3, r);
  std::vector<std::string> lines;
  for (size_t a = 0, b; a <= text.size(); a = b + 1) {
    b = text.find('#', a);
    if (b == std::string::npos) b = text.size();
    lines.push_back(text.substr(a, b - a));
  }
  double px = h * 0.6 / static_cast<double>(lines.size());
  for (const std::string& l : lines) px = fit_px(l, "fnt_title", px, w - 28);
  double step = px * 1.35, y0 = h / 2 - step * (static_cast<double>(lines.size()) - 1) / 2;
  for (size_t i = 0; i < lines.size(); ++i)
    glow_text(cv, w / 2, y0 + step * static_cast<double>(i), lines[i], "fnt_title", px, i == 0 ? c : scale(c, 0.75));
}

// The win screen's death counter: the number is drawn by the game in the
// left box; the word stands on the right.
void deaths_panel(Canvas& cv) {
  double w = cv.w, h = cv.h;
  fill_round_rect(cv, 1, 1, w - 2, h - 2, 12, hex(0x070B1A), 1);  // opaque: the red number reads on any background
  glow_rect_outline(cv, 2, 2, w - 3, h - 3, 1.4, kBlue, 3, 12);
  glow_rect_outline(cv, 6, 6, 58, h - 7, 1.0, scale(kRed, 0.5), 2, 8);
  glow_text(cv, 118, h / 2, "DEATHS", "fnt_title", fit_px("DEATHS", "fnt_title", 24, 104), kCyan);
}

// A level button: a little picture of the level (a skyline of blocks, a
// few spikes, a goal star) with its number large over it, in the level's
// own colour, so the button already looks like the level it opens.
void level_picture(Canvas& cv, int level) {
  double w = cv.w, h = cv.h, r = std::min(h * 0.2, 12.0);
  int count = 0;
  const LevelLook* looks = all_level_looks(count);
  Rgb c = level >= 1 && level <= count ? hex(looks[level - 1].main) : hue(0.5 + (level - 1) * 0.07);
  fill_round_rect(cv, 2, 2, w - 3, h - 3, r, mix(kNight, c, 0.1), 0.95);
  // The skyline: column heights from the level number, so each picture differs.
  int cols = 9;
  double cw = (w - 16) / cols, base = h - 9;
  for (int i = 0; i < cols; ++i) {
    double ch = (0.06 + 0.16 * noise(i, level, 11)) * h;
    double x0 = 8 + i * cw;
    fill_round_rect(cv, x0 + 0.5, base - ch, x0 + cw - 1, base, 1.5, scale(c, 0.3), 0.9);
    glow_line(cv, x0 + 0.5, base - ch, x0 + cw - 1, base - ch, 0.8, scale(c, 0.8), 1.2);
    if (noise(i, level, 12) < 0.3) {  // a spike on this column
      double xm = x0 + cw / 2, top = base - ch;
      glow_polyline(cv, {{x0 + 1.5, top}, {xm, top - cw * 0.8}, {x0 + cw - 2, top}}, false, 1.0, kRed, 1.5);
    }
  }
  glow_circle(cv, w - 16, 16, 2.0, kGreen, 4);
  glow_rect_outline(cv, 2, 2, w - 3, h - 3, 1.6, c, 3, r);
  // The number, with a dark halo so it reads over the picture.
  std::string n = std::to_string(level);
  double px = std::min(h * 0.5, 40.0);
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) canvas_text(cv, w / 2 + dx, h * 0.4 + dy, n, "fnt_title", px, 0x1A0A06, 0.35);
  glow_text(cv, w / 2, h * 0.4, n, "fnt_title", px, mix(c, kWhite, 0.2));
}

// A locked level: a dim plate and a padlock.
void padlock(Canvas& cv) {
  double w = cv.w, h = cv.h, s = std::min(w, h), r = std::min(h * 0.2, 12.0);
  Rgb c = hex(0x6A7390);
  fill_round_rect(cv, 2, 2, w - 3, h - 3, r, hex(0x0B0D16), 0.92);
  glow_rect_outline(cv, 2, 2, w - 3, h - 3, 1.2, scale(c, 0.8), 2, r);
  double cx = w / 2, top = h * 0.5;
  // The shackle: an arch over the body.
  std::vector<std::pair<double, double>> arch;
  for (int i = 0; i <= 16; ++i) {
    double a = kPi + i * kPi / 16;
    arch.push_back({cx + std::cos(a) * s * 0.13, top + std::sin(a) * s * 0.16});
  }
  glow_polyline(cv, arch, false, 2.2, c, 1.5);
  fill_round_rect(cv, cx - s * 0.2, top, cx + s * 0.2, top + s * 0.3, 3, c, 0.95);
  fill_round_rect(cv, cx - 1.5, top + s * 0.09, cx + 1.5, top + s * 0.2, 1.5, hex(0x0B0D16), 1);
}

// The dialogue band (frame 1): dark and mostly opaque with a thin glowing
// rim; the words go inside. Frame 0 is never drawn and stays empty.
void dialogue_band(Canvas& cv, int frame) {
  if (frame == 0) return;
  double w = cv.w, h = cv.h;
  fill_round_rect(cv, 0, 0, w - 1, h - 1, 10, hex(0x050818), 0.86);
  glow_rect_outline(cv, 2, 2, w - 3, h - 3, 1.0, scale(kCyan, 0.8), 2.5, 10);
  glow_line(cv, 24, h - 6, w - 24, h - 6, 0.8, scale(kBlue, 0.5), 1.5);
}

// The Enter cue: the word ENTER in a key cap left of a chevron pointing
// down that bobs over the frames (the chevron keeps the marker's corner).
void chevron_down(Canvas& cv, int frame) {
  double h = cv.h, cx = cv.w - 12.0;
  double bob = std::sin(frame * kPi / 2) * h * 0.12;
  double k = 0.75 + 0.25 * std::cos(frame * kPi / 2);
  double y0 = h * 0.32 + bob, y1 = h * 0.66 + bob;
  glow_polyline(cv, {{cx - 8, y0}, {cx, y1}, {cx + 8, y0}}, false, 2.2, scale(kCyan, k), 2.5);
  double x1 = cv.w - 28.0, x0 = 4;
  fill_round_rect(cv, x0, 3, x1, h - 4, 5, hex(0x050818), 0.9);
  glow_rect_outline(cv, x0, 3, x1, h - 4, 1.0, scale(kCyan, 0.5 + 0.5 * k), 1.8, 5);
  glow_text(cv, (x0 + x1) / 2, h / 2, "ENTER", "fnt_title", fit_px("ENTER", "fnt_title", h * 0.5, x1 - x0 - 8),
            mix(kCyan, kWhite, 0.6 * k));
}

// Two eyes that look toward `look` (-1 left .. 1 right), each a white
// glow with a dark pupil; `lid` closes them from above (0 open, 1 shut).
void eyes(Canvas& cv, double cx, double cy, double gap, double r, double look, double lid = 0) {
  for (double side : {-1.0, 1.0}) {
    double ex = cx + side * gap / 2;
    fill_polygon(cv, [&] {
      std::vector<std::pair<double, double>> e;
      for (int i = 0; i < 16; ++i) {
        double a = i * 2 * kPi / 16, yy = std::sin(a) * r;
        e.push_back({ex + std::cos(a) * r, cy + std::max(yy, -r + 2 * r * lid)});
      }
      return e;
    }(), hex(0xF4F8FF), 1.0);
    if (lid < 0.8) glow_circle(cv, ex + look * r * 0.4, cy + r * 0.15, r * 0.45, hex(0x101020), 0.5, 1);
    glow_circle(cv, ex + look * r * 0.4 - r * 0.2, cy - r * 0.2, r * 0.14, kWhite, 0.6, 1);
  }
}

// An arc for a mouth: `curve` > 0 smiles, < 0 frowns, 0 is a flat line.
void mouth(Canvas& cv, double cx, double cy, double half, double curve, Rgb c, double width = 1.4) {
  std::vector<std::pair<double, double>> m;
  for (int i = 0; i <= 10; ++i) {
    double t = -1 + i / 5.0;
    m.push_back({cx + t * half, cy + curve * (1 - t * t)});
  }
  glow_polyline(cv, m, false, width, c, 1.5);
}

// The byte's face, drawn over the white glow of its talking copy: dark
// eyes and a small smile, so the player's byte meets the other
// characters with a face of its own.
void byte_face(Canvas& cv, int frame) {
  double w = cv.w, h = cv.h, cx = w / 2, cy = h / 2;
  const Rgb ink = hex(0x14102A);
  const double lid = frame == 3 ? 0.7 : 0;  // a blink on the last frame
  for (double side : {-1.0, 1.0}) {
    const double ex = cx + side * w * 0.15, ey = cy - h * 0.06, rx = w * 0.07, ry = h * 0.11;
    std::vector<std::pair<double, double>> e;
    for (int i = 0; i < 16; ++i) {
      const double a = i * 2 * kPi / 16, yy = std::sin(a) * ry;
      e.push_back({ex + std::cos(a) * rx, ey + std::max(yy, -ry + 2 * ry * lid)});
    }
    fill_polygon(cv, e, ink, 1.0);
  }
  mouth(cv, cx, cy + h * 0.13, w * 0.11, h * 0.05, ink, 1.2);
}

// The king: a robed figure of gold light with a three-pointed crown set
// with jewels, a stern brow and a beard.
void king_figure(Canvas& cv) {
  double w = cv.w, cx = w / 2;
  std::vector<std::pair<double, double>> robe = {{cx - 11, 34}, {cx + 11, 34}, {cx + 22, 70}, {cx - 22, 70}};
  fill_polygon(cv, robe, hex(0x3A2A06), 0.92);
  glow_polyline(cv, robe, true, 1.4, kYellow, 3);
  glow_line(cv, cx, 40, cx, 68, 1.0, scale(kYellow, 0.5), 1.5);  // the robe's seam
  glow_line(cv, cx - 14, 50, cx + 14, 50, 1.2, kOrange, 2);        // a sash
  fill_round_rect(cv, cx - 12, 12, cx + 12, 36, 10, hex(0x2A1C08), 0.97);
  glow_rect_outline(cv, cx - 12, 12, cx + 12, 36, 1.2, kYellow, 2.5, 10);
  eyes(cv, cx, 22, 9, 2.8, -0.6);
  glow_line(cv, cx - 8, 17.5, cx - 2, 19, 1.2, kYellow, 1);  // brows, drawn down in a frown
  glow_line(cv, cx + 8, 17.5, cx + 2, 19, 1.2, kYellow, 1);
  std::vector<std::pair<double, double>> beard = {{cx - 9, 29}, {cx + 9, 29}, {cx + 4, 40}, {cx, 43}, {cx - 4, 40}};
  fill_polygon(cv, beard, hex(0xE8D8A0), 0.85);
  mouth(cv, cx, 29.5, 3.5, -0.8, hex(0x402000), 1.2);
  std::vector<std::pair<double, double>> crown = {{cx - 12, 12}, {cx - 12, 2},  {cx - 6, 8}, {cx, 0},
                                                  {cx + 6, 8},   {cx + 12, 2}, {cx + 12, 12}};
  fill_polygon(cv, crown, kYellow, 0.95);
  glow_polyline(cv, crown, true, 1.0, mix(kYellow, kWhite, 0.5), 2);
  glow_circle(cv, cx, 6.5, 1.4, kRed, 1.5);
  glow_circle(cv, cx - 8, 8.5, 1.0, kCyan, 1.5);
  glow_circle(cv, cx + 8, 8.5, 1.0, kCyan, 1.5);
}

// A small walker of light with big eyes, an antenna and stepping feet
// (lory, and jack in its own colour with a cap).
void walker_figure(Canvas& cv, int frame, Rgb c, bool cap) {
  double w = cv.w, cx = w / 2, cy = 22;
  double step = std::sin(frame * kPi / 2) * 3;
  glow_line(cv, cx - 5, cy + 12, cx - 6 - step, 42, 1.6, c, 2);
  glow_line(cv, cx + 5, cy + 12, cx + 6 + step, 42, 1.6, c, 2);
  if (!cap) {
    glow_line(cv, cx + 2, cy - 12, cx + 6, 3, 1.0, c, 1.5);
    glow_circle(cv, cx + 6, 3, 1.6, mix(c, kWhite, 0.5), 2.5);
  }
  std::vector<std::pair<double, double>> body;
  for (int i = 0; i < 24; ++i) {
    double a = i * 2 * kPi / 24;
    body.push_back({cx + std::cos(a) * 14, cy + std::sin(a) * 13});
  }
  fill_polygon(cv, body, mix(kNight, c, 0.3), 0.95);
  glow_polyline(cv, body, true, 1.4, c, 3);
  if (cap) {
    std::vector<std::pair<double, double>> hat = {{cx - 13, cy - 6}, {cx - 8, cy - 14}, {cx + 8, cy - 14},
                                                  {cx + 13, cy - 6}, {cx + 18, cy - 5}};
    fill_polygon(cv, hat, c, 0.9);
  }
  eyes(cv, cx + 1, cy - 2, 11, 3.6, 0.8);
  mouth(cv, cx + 2, cy + 6, 4, 1.8, kWhite, 1.2);
}

// The neutral byte: a cube of pale light, "01" on its face, a level gaze
// and a flat mouth: it is neither friend nor foe.
void core_figure(Canvas& cv) {
  double w = cv.w, h = cv.h;
  Rgb c = hex(0xE0F4FF);
  fill_round_rect(cv, 3, 3, w - 4, h - 4, 5, hex(0x0C1828), 0.95);
  glow_rect_outline(cv, 3, 3, w - 4, h - 4, 1.3, c, 3, 5);
  eyes(cv, w / 2, h * 0.4, 10, 3, 0, 0.35);
  mouth(cv, w / 2, h * 0.68, 4, 0, c, 1.2);
  glow_text(cv, w / 2, h * 0.86, "01", "fnt_title", 6, scale(kCyan, 0.8));
}

// The painted settings behind the story scenes, 640 by 480.
// The king's hall: pillars of light, hanging banners, a tall throne where
// the king stands (x 480) and a floor under the characters' feet (y 340).
void setting_throne(Canvas& cv) {
  double w = cv.w, h = cv.h, floor_y = 340;
  gradient(cv, 0, 0, cv.w - 1, static_cast<int>(floor_y), hex(0x0A0620), hex(0x1C0C30), 1, 1);
  gradient(cv, 0, static_cast<int>(floor_y), cv.w - 1, cv.h - 1, hex(0x140A24), hex(0x05030C), 1, 1);
  for (double px : {60.0, 200.0, 360.0, 600.0}) {  // pillars, the throne's gap left open
    fill_round_rect(cv, px - 14, 40, px + 14, floor_y, 4, hex(0x150C2C), 0.9);
    glow_rect_outline(cv, px - 14, 40, px + 14, floor_y, 1.0, scale(kViolet, 0.55), 2, 4);
    glow_line(cv, px - 22, 40, px + 22, 40, 2, scale(kViolet, 0.7), 3);
  }
  for (double bx : {130.0, 280.0, 530.0}) {  // banners between them
    std::vector<std::pair<double, double>> b = {{bx - 18, 50}, {bx + 18, 50}, {bx + 18, 150}, {bx, 134}, {bx - 18, 150}};
    fill_polygon(cv, b, scale(kPink, 0.35), 0.85);
    glow_polyline(cv, b, true, 1.0, scale(kPink, 0.8), 2);
    glow_circle(cv, bx, 88, 5, scale(kYellow, 0.6), 4, 0.7);
  }
  // The throne: a tall back with a crest, and steps up to it.
  fill_round_rect(cv, 444, 196, 516, floor_y, 8, hex(0x2A1A06), 0.95);
  glow_rect_outline(cv, 444, 196, 516, floor_y, 1.4, scale(kYellow, 0.8), 3, 8);
  glow_circle(cv, 480, 214, 7, kYellow, 5, 0.8);
  for (int s = 0; s < 3; ++s)
    glow_line(cv, 420 - s * 12, floor_y + 8 + s * 10, 540 + s * 12, floor_y + 8 + s * 10, 1.2,
              scale(kYellow, 0.35), 2);
  // The floor: a glowing edge and tiles in perspective.
  glow_line(cv, 0, floor_y, w, floor_y, 1.6, scale(kCyan, 0.7), 3);
  for (int i = 0; i <= 16; ++i) {
    double x = w * i / 16;
    glow_line(cv, w / 2 + (x - w / 2) * 0.6, floor_y, x + (x - w / 2) * 0.6, h, 0.8, scale(kBlue, 0.3), 1.2);
  }
  for (int s = 0; s < 40; ++s)  // dust of light in the air
    add_light(cv, static_cast<int>(noise(s, 31) * w), static_cast<int>(noise(s, 32) * floor_y), kYellow,
              0.1 + 0.3 * noise(s, 33));
}

// Deep space with a spiral galaxy, the story's home, right of the words.
void setting_galaxy(Canvas& cv) {
  double w = cv.w, h = cv.h;
  gradient(cv, 0, 0, cv.w - 1, cv.h - 1, hex(0x02030C), hex(0x0A0418), 1, 1);
  for (int s = 0; s < 160; ++s)
    add_light(cv, static_cast<int>(noise(s, 41) * w), static_cast<int>(noise(s, 42) * h), kWhite,
              0.2 + 0.6 * noise(s, 43));
  double gx = w * 0.7, gy = h * 0.73;  // low and right: the narration runs above it
  glow_circle(cv, gx, gy, 5, mix(kYellow, kWhite, 0.6), 18, 0.9);
  for (int arm = 0; arm < 2; ++arm)
    for (int i = 0; i < 360; ++i) {
      double t = i / 360.0, a = arm * kPi + t * 1.7 * kPi, r = 8 + t * 150;
      double spread = 3 + 14 * t;
      double jx = (noise(i, arm, 44) - 0.5) * spread, jy = (noise(i, arm, 45) - 0.5) * spread;
      Rgb c = mix(mix(kYellow, kPink, std::min(1.0, t * 2)), kCyan, t * t);
      double px = gx + std::cos(a) * r + jx, py = gy + std::sin(a) * r * 0.42 + jy * 0.6;
      glow_circle(cv, px, py, 0.6, c, 1.8, 0.55 * (1 - t * 0.5));
    }
}

// A quiet starfield with a far nebula (the credits).
void setting_stars(Canvas& cv) {
  double w = cv.w, h = cv.h;
  gradient(cv, 0, 0, cv.w - 1, cv.h - 1, hex(0x04061A), hex(0x10061C), 1, 1);
  glow_circle(cv, w * 0.25, h * 0.3, 60, scale(kViolet, 0.12), 120, 0.5);
  glow_circle(cv, w * 0.8, h * 0.75, 50, scale(kCyan, 0.10), 110, 0.5);
  for (int s = 0; s < 140; ++s)
    add_light(cv, static_cast<int>(noise(s, 51) * w), static_cast<int>(noise(s, 52) * h), kWhite,
              0.15 + 0.55 * noise(s, 53));
}

// A story character's byte: a white-hot core with a halo of its colour.
void character_byte(Canvas& cv, Rgb c, bool square) {
  double w = cv.w, h = cv.h, s = std::min(w, h);
  glow_circle(cv, w / 2, h / 2, s * 0.2, c, s * 0.28);
  if (square) glow_rect_outline(cv, w * 0.3, h * 0.3, w * 0.7 - 1, h * 0.7 - 1, 1.0, mix(c, kWhite, 0.5), 1.5, 2);
  glow_circle(cv, w / 2, h / 2, s * 0.12, kWhite, s * 0.1);
}

// A navy creature of light: a soft body, two eyes, feelers that sway.
void malrus(Canvas& cv, int frame) {
  double w = cv.w, h = cv.h, cx = w / 2, cy = h * 0.46;
  double ph = frame * kPi / 2;
  Rgb navy = hex(0x2E4DFF), deep = hex(0x101E70);
  for (int i = 0; i < 4; ++i) {
    double x = w * (0.26 + 0.16 * i), sway = std::sin(ph + i) * w * 0.06;
    glow_line(cv, x, cy + h * 0.12, x + sway, h * 0.9, 1.2, navy, 2);
  }
  std::vector<std::pair<double, double>> body;
  for (int i = 0; i < 24; ++i) {
    double a = i * 2 * kPi / 24;
    double rr = w * 0.3 * (1 + 0.06 * std::sin(3 * a + ph));
    body.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr * 0.8});
  }
  fill_polygon(cv, body, deep, 0.9);
  glow_polyline(cv, body, true, 1.2, navy, 3);
  // A face: wide eyes that blink on the last frame, and a wavering grin.
  eyes(cv, cx, cy - h * 0.05, w * 0.24, w * 0.075, -0.5, frame == 3 ? 0.85 : 0);
  mouth(cv, cx, cy + h * 0.1, w * 0.1, h * 0.03 * (1 + 0.5 * std::sin(ph)), hex(0xB8D0FF), 1.3);
}

// Something that should not be there: a pale-rimmed dark head with two
// hollow, drooping eye pits and a long ragged mouth, twitching between frames.
void scary(Canvas& cv, int frame) {
  double w = cv.w, h = cv.h, cx = w / 2 + (noise(frame, 1, 3) - 0.5) * 3, cy = h / 2;
  double k = frame % 2 ? 0.65 : 1.0;
  glow_circle(cv, cx, cy, w * 0.3, scale(hex(0x400018), 0.8), w * 0.22, 0.7);  // a sick aura
  std::vector<std::pair<double, double>> head;
  for (int i = 0; i < 32; ++i) {
    double a = i * 2 * kPi / 32;
    double rr = 1 + 0.08 * (noise(i, frame, 4) - 0.5);
    double jaw = std::sin(a) > 0 ? 1 + 0.12 * std::sin(a) : 1;  // a long chin
    head.push_back({cx + std::cos(a) * w * 0.34 * rr, cy + std::sin(a) * h * 0.42 * rr * jaw});
  }
  fill_polygon(cv, head, hex(0x1C1220), 0.97);
  glow_polyline(cv, head, true, 1.2, scale(hex(0xD02040), k), 3.5);
  for (double side : {-1.0, 1.0}) {
    // Tall pits that droop toward the outside, black as holes.
    double ex = cx + side * w * 0.13, ey = cy - h * 0.08;
    std::vector<std::pair<double, double>> eye;
    for (int i = 0; i < 20; ++i) {
      double a = i * 2 * kPi / 20;
      double droop = std::sin(a) > 0 ? side * std::cos(a) * h * 0.03 : 0;
      eye.push_back({ex + std::cos(a) * w * 0.085, ey + std::sin(a) * h * 0.13 + droop});
    }
    fill_polygon(cv, eye, hex(0x000000), 1.0);
    glow_circle(cv, ex + side * 1.5, ey + h * 0.04, 0.8, scale(kRed, k), 1.5, 0.9 * k);  // an ember far inside
  }
  std::vector<std::pair<double, double>> mouth;
  for (int i = 0; i <= 12; ++i) {
    double x = cx - w * 0.2 + i * w * 0.4 / 12;
    double sag = std::sin(i * kPi / 12) * h * 0.05;
    mouth.push_back({x, cy + h * 0.2 + sag + (i % 2 ? 2.5 : -1.5) + (noise(i, frame, 9) - 0.5) * 3});
  }
  fill_polygon(cv, mouth, hex(0x000000), 0.9);
  glow_polyline(cv, mouth, false, 1.2, scale(hex(0xE02850), k), 2.5);
}

// The editor's tool panel: a dark plate with a glowing rim in the tool's
// colour and a frame for the tool's own picture in the middle.
void tool_panel(Canvas& cv, int frame) {
  static const Rgb tools[] = {kCyan, kBlue, kRed, kGreen};
  Rgb c = tools[((frame % 4) + 4) % 4];
  double w = cv.w, h = cv.h;
  fill_round_rect(cv, 2, 2, w - 3, h - 3, 12, hex(0x070B1A), 0.92);
  glow_rect_outline(cv, 2, 2, w - 3, h - 3, 1.6, c, 3.5, 12);
  glow_rect_outline(cv, w / 2 - 34, h / 2 - 34, w / 2 + 33, h / 2 + 33, 0.8, scale(c, 0.35), 1.5, 6);
}

// Delete: a red cross on a dark round plate.
void delete_button(Canvas& cv) {
  double w = cv.w, h = cv.h, cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.42;
  fill_round_rect(cv, cx - r, cy - r, cx + r, cy + r, r, hex(0x1A0508), 0.92);
  glow_ring(cv, cx, cy, r, 1.4, kRed, 3);
  double k = r * 0.45;
  glow_line(cv, cx - k, cy - k, cx + k, cy + k, 2.6, kRed, 3);
  glow_line(cv, cx - k, cy + k, cx + k, cy - k, 2.6, kRed, 3);
}

// A round arrow button (back arrows mirror it): frame 1 lit.
void round_arrow(Canvas& cv, int frame, double dir) {
  double w = cv.w, h = cv.h, cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.42;
  bool hot = frame >= 1;
  fill_round_rect(cv, cx - r, cy - r, cx + r, cy + r, r, mix(kNight, kCyan, hot ? 0.3 : 0.1), 0.92);
  glow_ring(cv, cx, cy, r, hot ? 1.8 : 1.3, hot ? mix(kCyan, kWhite, 0.4) : kCyan, hot ? 4 : 2.5);
  double s = r * 0.5;
  Rgb c = hot ? kWhite : mix(kCyan, kWhite, 0.3);
  glow_line(cv, cx - dir * s, cy, cx + dir * s, cy, 2.4, c, 2.5);
  glow_polyline(cv, {{cx + dir * s * 0.1, cy - s * 0.9}, {cx + dir * s, cy}, {cx + dir * s * 0.1, cy + s * 0.9}}, false,
                2.4, c, 2.5);
}

// A little jump pad: an upward chevron over a glowing strip; the chevron
// rises over the frames.
void jump_pad(Canvas& cv, int frame, int frames) {
  double w = cv.w, h = cv.h;
  double t = frames > 1 ? static_cast<double>(frame) / frames : 0;
  glow_line(cv, 1, h - 1.5, w - 2, h - 1.5, 1.0, kGreen, 1.2);
  double lift = t * 2;
  glow_polyline(cv, {{w * 0.2, h * 0.8 - lift}, {w * 0.5, h * 0.25 - lift}, {w * 0.8, h * 0.8 - lift}}, false, 1.0,
                mix(kGreen, kWhite, 0.4), 1.0);
}

// The rate-us picture: five stars in an arc over a glowing heart.
void rate_picture(Canvas& cv) {
  double w = cv.w, h = cv.h, cx = w / 2;
  std::vector<std::pair<double, double>> heart;
  for (int i = 0; i < 64; ++i) {
    double t = i * 2 * kPi / 64;
    double x = 16 * std::pow(std::sin(t), 3);
    double y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    heart.push_back({cx + x * h * 0.0105, h * 0.64 - y * h * 0.0105});
  }
  fill_polygon(cv, heart, scale(kPink, 0.45), 0.85);
  glow_polyline(cv, heart, true, 2.0, kPink, 5);
  for (int s = 0; s < 5; ++s) {
    double a = kPi * (0.85 - 0.175 * s);
    double sx = cx + std::cos(a) * w * 0.36, sy = h * 0.62 - std::sin(a) * h * 0.44, r = h * 0.075;
    std::vector<std::pair<double, double>> star;
    for (int i = 0; i < 10; ++i) {
      double b = -kPi / 2 + i * kPi / 5;
      double rr = i % 2 ? r * 0.45 : r;
      star.push_back({sx + std::cos(b) * rr, sy + std::sin(b) * rr});
    }
    fill_polygon(cv, star, kYellow, 0.6, true);
    glow_polyline(cv, star, true, 1.4, kYellow, 3);
  }
}

// The editor's name box: a panel with the name field inset in its middle
// (224 by 48, where the typed name is written).
void name_panel(Canvas& cv) {
  double w = cv.w, h = cv.h;
  fill_round_rect(cv, 1, 1, w - 2, h - 2, 12, hex(0x070B1A), 1);  // opaque: the red number reads on any background
  glow_rect_outline(cv, 2, 2, w - 3, h - 3, 1.4, kBlue, 3, 12);
  double fx0 = w / 2 - 112, fy0 = h / 2 - 24, fx1 = w / 2 + 111, fy1 = h / 2 + 23;
  fill_round_rect(cv, fx0, fy0, fx1, fy1, 6, hex(0x02030A), 0.95);
  glow_rect_outline(cv, fx0, fy0, fx1, fy1, 1.2, kCyan, 2.5, 6);
}

// The menu backdrop: a dark glass panel with a glowing rim and a faint
// horizon grid. `t` 0..1 opens it from a bright line in the middle to the
// whole panel; the closing strip plays it backwards.
void menu_backdrop(Canvas& cv, double t) {
  double w = cv.w, h = cv.h, cy = h / 2;
  double e = t * t * (3 - 2 * t);  // ease in and out
  double half = std::max(2.0, (h / 2 - 3) * e), r = std::min(26.0, half);
  double y0 = cy - half, y1 = cy + half;
  fill_round_rect(cv, 3, y0, w - 4, y1, r, hex(0x06101E), 0.55 + 0.35 * e);
  gradient(cv, 6, static_cast<int>(y0 + 2), cv.w - 7, static_cast<int>(cy), kCyan, kCyan, 0.10 * e, 0.0);
  // A floor running to a horizon: the lines start spread along it, so no
  // bright knot forms where they would all meet.
  const double horizon = cy + half * 0.2;
  for (int i = 0; i <= 10 && e > 0.3; ++i) {
    double x = w * (0.1 + 0.8 * i / 10);
    glow_line(cv, w / 2 + (x - w / 2) * 0.12, horizon, x, y1 - 6, 0.8, scale(kBlue, 0.3 * e), 1.2);
  }
  if (e > 0.3) glow_line(cv, w * 0.38, horizon, w * 0.62, horizon, 0.6, scale(kBlue, 0.2 * e), 1.0);
  glow_rect_outline(cv, 3, y0, w - 4, y1, 1.6, mix(kWhite, kCyan, std::min(1.0, e * 2)), 3.5, r);
}

// The blinking launcher: a glowing triangle pointing right.
void launcher(Canvas& cv) {
  double w = cv.w, h = cv.h;
  std::vector<std::pair<double, double>> tri = {{w * 0.25, h * 0.2}, {w * 0.8, h * 0.5}, {w * 0.25, h * 0.8}};
  fill_polygon(cv, tri, scale(kYellow, 0.5), 0.6, true);
  glow_polyline(cv, tri, true, 1.6, kYellow, 3);
}

// The shot it fires: a dart flying right, hot at the tip.
void dart(Canvas& cv) {
  double w = cv.w, h = cv.h, cy = h / 2;
  glow_line(cv, 2, cy, w * 0.7, cy, 1.4, scale(kYellow, 0.7), 2);
  glow_polyline(cv, {{w * 0.55, cy - h * 0.32}, {w - 2, cy}, {w * 0.55, cy + h * 0.32}}, true, 1.2, kYellow, 2);
  glow_circle(cv, w - 3, cy, 1.0, kWhite, 2);
}

// The pause screen's backdrop: deep night with a faint floor grid running
// to a horizon, a soft glow behind the heading and a dim frame.
void pause_backdrop(Canvas& cv) {
  double w = cv.w, h = cv.h;
  gradient(cv, 0, 0, cv.w - 1, cv.h - 1, hex(0x070A1C), hex(0x150826), 1, 1);
  glow_circle(cv, w / 2, h * 0.12, w * 0.18, scale(kCyan, 0.10), w * 0.2, 0.5);
  const double horizon = h * 0.76;
  for (int i = 0; i <= 16; ++i) {
    double x = w * i / 16;
    glow_line(cv, w / 2 + (x - w / 2) * 0.1, horizon, x + (x - w / 2) * 0.8, h, 0.8, scale(kViolet, 0.22), 1.2);
  }
  for (int j = 1; j <= 6; ++j) {
    double y = horizon + (h - horizon) * (j * j) / 36.0;
    glow_line(cv, 0, y, w, y, 0.8, scale(kPink, 0.18), 1.2);
  }
  for (int s = 0; s < 70; ++s)
    add_light(cv, static_cast<int>(noise(s, 21) * w), static_cast<int>(noise(s, 22) * horizon), kWhite,
              0.15 + 0.45 * noise(s, 23));
  glow_rect_outline(cv, 10, 10, w - 11, h - 11, 1.0, scale(kBlue, 0.5), 2.5, 16);
}

// A wide button with its key shown in a key cap at the right: the word says
// what it does, the cap which key does the same. Frames pulse the rim.
void key_button(Canvas& cv, int frame, int frames, const std::string& label, const std::string& key, Rgb c) {
  double w = cv.w, h = cv.h, r = std::min(h * 0.3, 14.0);
  double t = frames > 1 ? static_cast<double>(frame) / frames : 0;
  double k = 0.6 + 0.4 * std::cos(t * 2 * kPi);
  fill_round_rect(cv, 2, 2, w - 3, h - 3, r, mix(kNight, c, 0.16), 0.95);
  glow_rect_outline(cv, 2, 2, w - 3, h - 3, 1.8, mix(c, kWhite, 0.25 * k), 2.5 + 1.5 * k, r);
  double cap = h - 18, cx1 = w - 12, cx0 = cx1 - cap;
  fill_round_rect(cv, cx0, 9, cx1, 9 + cap, 5, hex(0x02040C), 0.95);
  glow_rect_outline(cv, cx0, 9, cx1, 9 + cap, 1.2, mix(c, kWhite, 0.5), 1.5, 5);
  glow_text(cv, (cx0 + cx1) / 2, 9 + cap / 2, key, "fnt_title", cap * 0.62, kWhite);
  double px = fit_px(label, "fnt_title", h * 0.5, cx0 - 24);
  glow_text(cv, (cx0 - 6) / 2 + 6, h / 2, label, "fnt_title", px, mix(c, kWhite, 0.7));
}

// A heading on a dark band, so it reads over any background colour.
void banner(Canvas& cv, const std::string& text, Rgb c) {
  double w = cv.w, h = cv.h;
  double px = fit_px(text, "fnt_title", h * 0.55, w - 40);
  double half = canvas_text_width(text, "fnt_title", px) / 2 + 40;
  fill_round_rect(cv, w / 2 - half, h * 0.12, w / 2 + half, h * 0.88, 14, hex(0x050818), 0.88);
  glow_rect_outline(cv, w / 2 - half, h * 0.12, w / 2 + half, h * 0.88, 1.2, scale(c, 0.7), 3, 14);
  glow_text(cv, w / 2, h / 2, text, "fnt_title", px, c);
}

// An option's label: words on a dark strip with a bar of colour at its
// left, no rim and no hover frame, so it never reads as a button; the
// strip keeps it readable on every background colour of the options.
void option_label(Canvas& cv, const std::string& text, Rgb c) {
  double w = cv.w, h = cv.h;
  fill_round_rect(cv, 0, 3, w - 1, h - 4, 4, hex(0x060A18), 0.9);
  fill_round_rect(cv, 0, 3, 4, h - 4, 2, c, 1);
  glow_text(cv, 14, h / 2, text, "fnt_title", fit_px(text, "fnt_title", h * 0.5, w - 22), hex(0xDCE6FF),
            HAlign::Left);
}

// ---- Level looks -----------------------------------------------------------------

// A wall tile in a level's colours with its own pattern; frames vary the
// detail so neighbouring tiles differ.
void themed_tile(Canvas& cv, int frame, const LevelLook& look) {
  const Rgb c = hex(look.main), a = hex(look.accent);
  double w = cv.w, h = cv.h, r = 4;
  fill_round_rect(cv, 2, 2, w - 3, h - 3, r, mix(kNight, c, 0.16), 0.95);
  gradient(cv, 4, 4, cv.w - 5, cv.h / 2, c, c, 0.10, 0.0);
  glow_rect_outline(cv, 2, 2, w - 3, h - 3, 1.5, c, 2.6, r);
  const Rgb d = scale(a, 0.5);
  const double v = (frame % 3) * 1.5;
  switch (look.tiles) {
    case TilePattern::Circuit:
      glow_rect_outline(cv, 7 + v, 7 + v, w - 8 - v, h - 8 - v, 0.8, scale(c, 0.35), 1.0, 2);
      glow_circle(cv, 9 + v, 9 + v, 1.0, c, 1.5, 0.6);
      break;
    case TilePattern::Brick:
      glow_line(cv, 4, h / 2, w - 5, h / 2, 0.8, d, 1.0);
      glow_line(cv, w * (frame % 2 ? 0.35 : 0.6), 4, w * (frame % 2 ? 0.35 : 0.6), h / 2, 0.8, d, 1.0);
      glow_line(cv, w * (frame % 2 ? 0.7 : 0.3), h / 2, w * (frame % 2 ? 0.7 : 0.3), h - 5, 0.8, d, 1.0);
      break;
    case TilePattern::Crate:
      glow_line(cv, 6, 6, w - 7, h - 7, 0.8, d, 1.0);
      if (frame % 2) glow_line(cv, w - 7, 6, 6, h - 7, 0.8, d, 1.0);
      glow_rect_outline(cv, 6, 6, w - 7, h - 7, 0.7, scale(c, 0.3), 0.8, 1);
      break;
    case TilePattern::Hex: {
      std::vector<std::pair<double, double>> hx;
      const double cx = w / 2, cy = h / 2, rr = 7 + (frame % 3);
      for (int i = 0; i < 6; ++i) hx.push_back({cx + std::cos(i * kPi / 3) * rr, cy + std::sin(i * kPi / 3) * rr});
      glow_polyline(cv, hx, true, 0.8, d, 1.2);
      break;
    }
    case TilePattern::Chevron:
      for (double y0 : {h * 0.35, h * 0.62})
        glow_polyline(cv, {{7, y0 + 4}, {w / 2, y0 - 3 + (frame % 2)}, {w - 8, y0 + 4}}, false, 0.8, d, 1.0);
      break;
    case TilePattern::Crystal:
      glow_line(cv, 5, h * (0.3 + 0.1 * (frame % 3)), w - 6, h * 0.7, 0.7, scale(a, 0.45), 1.0);
      glow_line(cv, w * 0.4, 5, w * 0.6, h - 6, 0.7, scale(a, 0.35), 1.0);
      add_light(cv, static_cast<int>(w * 0.7), static_cast<int>(h * 0.3), a, 0.8);
      break;
    case TilePattern::Rim:
      glow_rect_outline(cv, 5, 5, w - 6, h - 6, 0.9, d, 1.2, 3);
      glow_line(cv, 8, h - 9 - v, w - 9, h - 9 - v, 0.7, scale(a, 0.35), 1.0);
      break;
    case TilePattern::Studs:
      for (double sx : {9.0, w - 10}) {
        for (double sy : {9.0, h - 10}) glow_circle(cv, sx, sy, 1.3, a, 1.6, 0.7);
      }
      if (frame % 2) glow_circle(cv, w / 2, h / 2, 2.0, scale(a, 0.7), 2, 0.6);
      break;
  }
}

// Adds a glow at (x, y) and at its copies one width and height away, so a
// layer tiles without a seam.
void wrapped_glow(Canvas& cv, double x, double y, double r, Rgb c, double glow, double strength, bool rows) {
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = rows ? -1 : 0; dy <= (rows ? 1 : 0); ++dy)
      glow_circle(cv, x + dx * cv.w, y + dy * cv.h, r, c, glow, strength);
}

// The far layer: soft clouds of the level's two colours and a few stars,
// faint over the background colour; it tiles both ways.
void backdrop_far(Canvas& cv, const LevelLook& look, int seed) {
  const Rgb c = hex(look.main), a = hex(look.accent);
  for (int i = 0; i < 7; ++i) {
    double x = noise(i, seed, 61) * cv.w, y = noise(i, seed, 62) * cv.h;
    wrapped_glow(cv, x, y, 6 + 14 * noise(i, seed, 63), scale(i % 2 ? a : c, 0.13), 30 + 30 * noise(i, seed, 64), 0.5,
                 true);
  }
  for (int s = 0; s < 50; ++s)
    add_light(cv, static_cast<int>(noise(s, seed, 65) * cv.w), static_cast<int>(noise(s, seed, 66) * cv.h),
              mix(kWhite, c, 0.4), 0.15 + 0.35 * noise(s, seed, 67));
}

// The middle layer: a skyline of the level's own shapes along the bottom,
// dark glass with faint rims; it tiles sideways.
void backdrop_mid(Canvas& cv, const LevelLook& look, int seed) {
  const Rgb c = hex(look.main), a = hex(look.accent);
  const double w = cv.w, h = cv.h;
  const Rgb fill = mix(kNight, c, 0.12);
  auto shape = [&](std::vector<std::pair<double, double>> pts) {
    for (int dx = -1; dx <= 1; ++dx) {
      auto q = pts;
      for (auto& p : q) p.first += dx * w;
      fill_polygon(cv, q, fill, 0.55);
      glow_polyline(cv, q, false, 0.9, scale(c, 0.35), 1.6);
    }
  };
  const int n = 9;
  for (int i = 0; i < n; ++i) {
    const double x = (i + noise(i, seed, 71) * 0.5) * w / n, bw = w / n * (0.5 + 0.4 * noise(i, seed, 72));
    const double ht = h * (0.25 + 0.6 * noise(i, seed, 73));
    switch (look.skyline) {
      case Skyline::Towers:
        shape({{x, h}, {x, h - ht}, {x + bw, h - ht}, {x + bw, h}});
        break;
      case Skyline::Hills:
        shape([&] {
          std::vector<std::pair<double, double>> p;
          for (int k = 0; k <= 12; ++k) p.push_back({x - bw + k * bw * 3 / 12, h - ht * 0.7 * std::sin(k * kPi / 12)});
          return p;
        }());
        break;
      case Skyline::Domes:
        shape([&] {
          std::vector<std::pair<double, double>> p = {{x, h}};
          for (int k = 0; k <= 12; ++k) {
            double t = k * kPi / 12;
            p.push_back({x + bw / 2 - std::cos(t) * bw / 2, h - ht * 0.5 - std::sin(t) * bw / 2});
          }
          p.push_back({x + bw, h});
          return p;
        }());
        break;
      case Skyline::Spires:  // towers with short pointed roofs (never tall teeth, which would read as spikes)
        shape({{x, h}, {x, h - ht * 0.8}, {x + bw / 2, h - ht * 0.8 - bw * 0.35}, {x + bw, h - ht * 0.8}, {x + bw, h}});
        break;
      case Skyline::Arches:
        shape([&] {
          std::vector<std::pair<double, double>> p = {{x, h}, {x, h - ht * 0.6}};
          for (int k = 0; k <= 10; ++k) {
            double t = k * kPi / 10;
            p.push_back({x + bw / 2 - std::cos(t) * bw / 2, h - ht * 0.6 - std::sin(t) * bw * 0.5});
          }
          p.push_back({x + bw, h});
          return p;
        }());
        break;
      case Skyline::Crystals:
        // Prisms with flat, bevelled tops.
        shape({{x, h}, {x, h - ht * 0.8}, {x + bw * 0.25, h - ht}, {x + bw * 0.75, h - ht}, {x + bw, h - ht * 0.8},
               {x + bw, h}});
        break;
      case Skyline::Waves:
        shape([&] {
          std::vector<std::pair<double, double>> p;
          for (int k = 0; k <= 16; ++k)
            p.push_back({x - bw + k * bw * 3 / 16, h - ht * 0.35 - std::sin(k * kPi / 4) * ht * 0.12});
          p.push_back({x + bw * 2, h});
          p.push_back({x - bw, h});
          return p;
        }());
        break;
      case Skyline::Palace:
        shape({{x, h}, {x, h - ht * 0.7}, {x + bw * 0.25, h - ht * 0.7}, {x + bw * 0.25, h - ht},
               {x + bw * 0.5, h - ht * 1.1}, {x + bw * 0.75, h - ht}, {x + bw * 0.75, h - ht * 0.7},
               {x + bw, h - ht * 0.7}, {x + bw, h}});
        break;
    }
    if (noise(i, seed, 74) < 0.5)  // a light in a window
      wrapped_glow(cv, x + bw / 2, h - ht * 0.45, 1.2, a, 3, 0.7, false);
  }
}

using Painter = std::function<void(Canvas&, int)>;

// Pictures by kind, ahead of the looks the names suggest.
Painter named_painter(const std::string& k, int frames) {
  if (k == "title_background")
    return [frames](Canvas& c, int f) { menu_backdrop(c, frames > 1 ? static_cast<double>(f) / (frames - 1) : 1); };
  if (k == "background_destroy")
    return [frames](Canvas& c, int f) { menu_backdrop(c, frames > 1 ? 1 - static_cast<double>(f + 1) / frames : 0); };
  if (k == "title_screen_full") return [](Canvas& c, int) { option_label(c, "Full screen", kViolet); };
  if (k == "how_to_play") return [](Canvas& c, int) { option_label(c, "How to play", kCyan); };
  if (k == "title_change_music") return [](Canvas& c, int) { option_label(c, "Music track", kGreen); };
  if (k == "bg_choose") return [](Canvas& c, int) { option_label(c, "Background", kPink); };
  if (k == "controls_label") return [](Canvas& c, int) { option_label(c, "Controls", kYellow); };
  if (k == "ghost_label") return [](Canvas& c, int) { option_label(c, "Race your ghost", kOrange); };
  // The ghost option's toggle: frame 0 at rest, 1 under the pointer.
  if (k == "ghost_off") return [](Canvas& c, int f) { button(c, f, "OFF", hex(0x7A8CB0)); };
  if (k == "ghost_on") return [](Canvas& c, int f) { button(c, f, "ON", kGreen); };
  // The background button's body: its caption, the colour's name, sits on a
  // plate of its own inside.
  if (k == "bg_color_frame") return [](Canvas& c, int f) { button(c, f, "", kPink); };
  // The same body for the customisation's colour and shape choices.
  if (k == "choice_frame") return [](Canvas& c, int f) { button(c, f, "", kCyan); };
  {
    int count = 0;
    const LevelLook* looks = all_level_looks(count);
    for (int i = 0; i < count; ++i) {
      const LevelLook look = looks[i];
      const std::string t = look.theme;
      if (k == "wall_" + t) return [look](Canvas& c, int f) { themed_tile(c, f, look); };
      if (k == "bd_far_" + t) return [look, i](Canvas& c, int) { backdrop_far(c, look, i); };
      if (k == "bd_mid_" + t) return [look, i](Canvas& c, int) { backdrop_mid(c, look, i); };
    }
  }
  if (k == "flag_lit") return [](Canvas& c, int f) { checkpoint(c, f, true); };
  if (k == "bullet_body") return [](Canvas& c, int f) { shot_body(c, f, kRed); };
  if (k == "boss_bullet_body") return [](Canvas& c, int f) { shot_body(c, f, kOrange); };
  if (k == "king_figure") return [](Canvas& c, int) { king_figure(c); };
  if (k == "lory_figure") return [](Canvas& c, int f) { walker_figure(c, f, kPink, false); };
  if (k == "jack_figure") return [](Canvas& c, int f) { walker_figure(c, f, kGreen, true); };
  if (k == "core_figure") return [](Canvas& c, int) { core_figure(c); };
  if (k == "malrus_figure") return [](Canvas& c, int f) { malrus(c, f); };
  if (k == "byte_face") return [](Canvas& c, int f) { byte_face(c, f); };
  if (k == "setting_throne") return [](Canvas& c, int) { setting_throne(c); };
  if (k == "setting_galaxy") return [](Canvas& c, int) { setting_galaxy(c); };
  if (k == "setting_stars") return [](Canvas& c, int) { setting_stars(c); };
  if (k == "pause_backdrop") return [](Canvas& c, int) { pause_backdrop(c); };
  if (k == "pause_heading") return [](Canvas& c, int) { caption(c, "PAUSED", kCyan, 1, 56, true); };
  if (k == "paused_resume")
    return [frames](Canvas& c, int f) { key_button(c, f, frames, "RESUME", "Z", kCyan); };
  if (k == "paused_quit") return [frames](Canvas& c, int f) { key_button(c, f, frames, "QUIT", "X", kPink); };
  if (k == "arrow_one") return [](Canvas& c, int) { launcher(c); };
  if (k == "arrow_choose") return [](Canvas& c, int) { dart(c); };
  if (k == "win_title") return [](Canvas& c, int) { banner(c, "LEVEL CLEAR", kGreen); };
  if (k == "deaths_panel") return [](Canvas& c, int) { deaths_panel(c); };
  if (k == "level") return [](Canvas& c, int f) { level_picture(c, f + 1); };
  if (k == "level_one") return [](Canvas& c, int) { level_picture(c, 1); };
  if (k == "level_locked") return [](Canvas& c, int) { padlock(c); };
  if (k == "text") return [](Canvas& c, int f) { dialogue_band(c, f); };
  if (k == "text_next") return [](Canvas& c, int f) { chevron_down(c, f); };
  if (k == "king") return [](Canvas& c, int) { character_byte(c, kYellow, true); };
  if (k == "lory") return [](Canvas& c, int) { character_byte(c, kPink, false); };
  if (k == "core") return [](Canvas& c, int) { character_byte(c, kCyan, true); };
  if (k == "jack") return [](Canvas& c, int) { character_byte(c, kGreen, false); };
  if (k == "malrus") return [](Canvas& c, int f) { malrus(c, f); };
  if (k == "scary") return [](Canvas& c, int f) { scary(c, f); };
  if (k == "press_title")
    return [frames](Canvas& c, int f) { pulsing_caption(c, f, frames, "PRESS SPACE OR CLICK", kCyan, false); };
  if (k == "title_loading") return [](Canvas& c, int f) { loading(c, f); };
  if (k == "credits_title")
    return [frames](Canvas& c, int f) { pulsing_caption(c, f, frames, "CREDITS", kPink, true); };
  if (k == "start_game_title")
    return [frames](Canvas& c, int f) { title(c, f, "START GAME", frames); };
  if (k == "music_credit") return [](Canvas& c, int) { caption(c, "MUSIC: ZANTREL SYNTH", kViolet, 1, 22, false); };
  if (k == "object166") return [frames](Canvas& c, int f) { breathing_button(c, f, frames, "RESET", kOrange); };
  if (k == "decrease") return [](Canvas& c, int f) { step_button(c, f, false); };
  if (k == "increase") return [](Canvas& c, int f) { step_button(c, f, true); };
  if (k == "fweee") return [](Canvas& c, int) { comet(c); };
  if (k == "load_bar") return [](Canvas& c, int f) { load_bar(c, f); };
  if (k == "no_save") return [](Canvas& c, int) { text_panel(c, "NOTHING TO LOAD#PRESS ANY KEY", kCyan); };
  if (k == "title_player" || k == "choose_color") return [](Canvas& c, int) { byte(c, kCyan, 1); };
  if (k == "title_player_jump") return [frames](Canvas& c, int f) { jump_pad(c, f, frames); };
  if (k == "arrow_back") return [](Canvas& c, int f) { round_arrow(c, f, 1); };
  if (k == "level_creator") return [](Canvas& c, int f) { tool_panel(c, f); };
  if (k == "lc_delete") return [](Canvas& c, int) { delete_button(c); };
  if (k == "namebox") return [](Canvas&, int) {};  // a timer; the name fields are painted by their panels
  if (k == "namebox_lc1") return [](Canvas& c, int) { name_panel(c); };
  if (k == "sprite128") return [](Canvas& c, int) { rate_picture(c); };
  if (k == "service_button") {
    Rgb col = hue(0.5 + name_hash(k) * 0.35);
    return [col](Canvas& c, int f) { button(c, f, "", col); };  // the game writes its caption
  }
  return {};
}

}  // namespace

SpritePainter painter_for(const std::string& name, int frames) {
  Look look = look_of(name);
  std::string k = kind_of(name);
  if (Painter p = named_painter(k, frames)) return p;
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
    case Look::Checkpoint: return [](Canvas& c, int f) { checkpoint(c, f, false); };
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
  declare_safe_hazards();
  for (const SpriteDef& d : all_sprites()) {
    if (d.painter) continue;
    SpritePainter p = painter_for(d.name, d.frames);
    // A spike with an exact mask shows its teeth where they touch.
    const Look look = look_of(d.name);
    if (!d.shape.empty() && (look == Look::Spike || look == Look::SpikeDown)) {
      p = [shape = d.shape, w = double(d.width), h = double(d.height)](Canvas& c, int f) { teeth(c, f, shape, w, h); };
    }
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

std::string safe_hazard_name(const std::string& sprite) { return sprite + "#safe"; }

// A colour-safe copy of each hazard's sprite (same size, frames, origin and
// mask), painted by the safe painters; the comfort option draws the copy in
// place of the sprite.
void declare_safe_hazards() {
  std::vector<SpriteDef> copies;
  for (const SpriteDef& d : all_sprites()) {
    if (d.name.size() > 5 && d.name.ends_with("#safe")) return;  // declared already
    const Look look = look_of(d.name);
    const std::string k = kind_of(d.name);
    SpritePainter p;
    if (look == Look::Spike || look == Look::SpikeDown) {
      if (!d.shape.empty())
        p = [shape = d.shape, w = double(d.width), h = double(d.height)](Canvas& c, int) { safe_teeth(c, shape, w, h); };
      else
        p = [down = look == Look::SpikeDown](Canvas& c, int f) { safe_spikes(c, f, down); };
    } else if (k == "bullet" || k == "boss_bullet" || k == "bullet_body" || k == "boss_bullet_body") {
      p = [](Canvas& c, int) { safe_shot(c); };
    } else {
      continue;
    }
    SpriteDef copy = d;
    copy.name = safe_hazard_name(d.name);
    copy.painter = [p](Canvas& c, int f) {
      if (c.w <= 4 || c.h <= 4) {
        std::fill(c.px.begin(), c.px.end(), 0xFFFFFFFFu);
        return;
      }
      p(c, f);
    };
    copies.push_back(std::move(copy));
  }
  for (SpriteDef& c : copies) add_sprite(std::move(c));
}

}  // namespace zt::art
