/*
 * Turns frames of packed pixels into figures for flicker and for how well hazards stand out.
 * Channel bytes go through one shared table to linear light, on which luminance, the colour vision
 * matrices and Lab all build. flash_over_run() plays a scripted run in a fresh world, takes the
 * mean luminance of each frame and hands the series to most_flashes(). hazard_contrast() works on
 * a single drawn frame: it compares the pixels inside each hazard's box with the average colour
 * just outside it, by way of simulate_vision(), to_lab() and delta_e2000().
 */
#include "frontend/picture_measure.h"
#include <algorithm>
#include <array>
#include <cmath>

namespace zt {

namespace {

// Takes a channel scaled to 0 to 1. Near black the curve is a straight line, above it a power.
double to_linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double to_srgb(double c) {
  // The vision matrices have negative entries and rows that can exceed 1, so a result may leave 0
  // to 1. Without the clamp it would not fit a byte, and the neighbouring channels would be spoilt
  // when packed.
  c = std::clamp(c, 0.0, 1.0);
  return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

const std::array<double, 256>& linear_table() {
  // Built once, on the first call. A channel has only 256 values, so a lookup replaces a std::pow
  // for each channel of each pixel.
  static const std::array<double, 256> t = [] {
    std::array<double, 256> a{};
    for (int i = 0; i < 256; ++i) a[static_cast<size_t>(i)] = to_linear(i / 255.0);
    return a;
  }();
  return t;
}

struct Rgb3 {
  double r, g, b;
};
Rgb3 linear_of(uint32_t rgb) {
  const auto& t = linear_table();
  return {t[(rgb >> 16) & 255], t[(rgb >> 8) & 255], t[rgb & 255]};
}

constexpr double kDeg = 3.14159265358979323846 / 180;

}  // namespace

// Averages in linear light, not over the bytes: one black and one white pixel give 0.5. The alpha
// byte is ignored, and an empty picture counts as black.
double mean_luminance(const std::vector<uint32_t>& px) {
  if (px.empty()) return 0;
  const auto& t = linear_table();
  double sum = 0;
  for (uint32_t p : px) sum += 0.2126 * t[(p >> 16) & 255] + 0.7152 * t[(p >> 8) & 255] + 0.0722 * t[p & 255];
  return sum / static_cast<double>(px.size());
}

const char* vision_name(Vision v) {
  switch (v) {
    case Vision::Normal: return "normal";
    case Vision::Protanopia: return "protanopia";
    case Vision::Deuteranopia: return "deuteranopia";
    case Vision::Tritanopia: return "tritanopia";
  }
  return "?";
}

uint32_t simulate_vision(uint32_t rgb, Vision v) {
  // Machado et al. 2009, the matrices for severity 1.0.
  static constexpr double kProtan[9] = {0.152286, 1.052583, -0.204868, 0.114503, 0.786281,
                                        0.099216, -0.003882, -0.048116, 1.051998};
  static constexpr double kDeutan[9] = {0.367322, 0.860646, -0.227968, 0.280085, 0.672501,
                                        0.047413, -0.011820, 0.042940, 0.968881};
  static constexpr double kTritan[9] = {1.255528, -0.076749, -0.178779, -0.078411, 0.930809,
                                        0.147602, 0.004733, 0.691367, 0.303900};
  // Each row of a matrix sums to 1 within rounding, so greys come out as they went in.
  const double* m = v == Vision::Protanopia ? kProtan : v == Vision::Deuteranopia ? kDeutan
                  : v == Vision::Tritanopia ? kTritan : nullptr;
  // Normal vision skips the trip through linear light and only drops the alpha byte.
  if (!m) return rgb & 0xFFFFFF;
  const Rgb3 c = linear_of(rgb);
  const double r = m[0] * c.r + m[1] * c.g + m[2] * c.b;
  const double g = m[3] * c.r + m[4] * c.g + m[5] * c.b;
  const double b = m[6] * c.r + m[7] * c.g + m[8] * c.b;
  auto byte = [](double x) { return static_cast<uint32_t>(std::lround(to_srgb(x) * 255)); };
  return byte(r) << 16 | byte(g) << 8 | byte(b);
}

Lab to_lab(uint32_t rgb) {
  const Rgb3 c = linear_of(rgb);
  // Dividing by the white point makes white come out as x = y = z = 1, so its a and b are 0; y
  // needs no division because its weights already sum to 1.
  const double x = (0.4124564 * c.r + 0.3575761 * c.g + 0.1804375 * c.b) / 0.95047;
  const double y = 0.2126729 * c.r + 0.7151522 * c.g + 0.0721750 * c.b;
  const double z = (0.0193339 * c.r + 0.1191920 * c.g + 0.9503041 * c.b) / 1.08883;
  // The straight piece near zero meets the cube root and avoids its endless slope there. Black
  // gives f = 16/116, hence l = 0.
  auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// Sharma, Wu and Dalal's formulation.
double delta_e2000(const Lab& p, const Lab& q) {
  const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
  const double cm = (c1 + c2) / 2, cm7 = std::pow(cm, 7);
  // Close to 0.5 for near-greys and falling towards 0 for strong colours, so only weak colours
  // have their a axis stretched.
  const double g = 0.5 * (1 - std::sqrt(cm7 / (cm7 + std::pow(25.0, 7))));
  const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
  const double cp1 = std::hypot(a1, p.b), cp2 = std::hypot(a2, q.b);
  auto hue = [](double b, double a) {
    // A grey has no hue; it gets 0, which the mean hue below relies on.
    if (a == 0 && b == 0) return 0.0;
    double h = std::atan2(b, a) / kDeg;
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
  const double dl = q.l - p.l, dc = cp2 - cp1;
  double dh = 0;
  // The hue difference is taken the short way round: 350 to 10 gives -340, which becomes 20. With
  // a grey on either side it stays 0.
  if (cp1 * cp2 != 0) {
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  const double dhh = 2 * std::sqrt(cp1 * cp2) * std::sin(dh / 2 * kDeg);
  const double lm = (p.l + q.l) / 2, cpm = (cp1 + cp2) / 2;
  // If either colour is grey its hue is 0, so the sum is simply the other's hue. Otherwise the
  // mean lies on the shorter arc: 350 and 10 are more than 180 apart and sum to 360, giving 0 and
  // not 180.
  double hm = h1 + h2;
  if (cp1 * cp2 != 0) {
    if (std::fabs(h1 - h2) <= 180) hm = (h1 + h2) / 2;
    else hm = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos((hm - 30) * kDeg) + 0.24 * std::cos(2 * hm * kDeg) +
                   0.32 * std::cos((3 * hm + 6) * kDeg) - 0.20 * std::cos((4 * hm - 63) * kDeg);
  const double dtheta = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
  const double cpm7 = std::pow(cpm, 7);
  const double rc = 2 * std::sqrt(cpm7 / (cpm7 + std::pow(25.0, 7)));
  const double sl = 1 + 0.015 * std::pow(lm - 50, 2) / std::sqrt(20 + std::pow(lm - 50, 2));
  const double sc = 1 + 0.045 * cpm, sh = 1 + 0.015 * cpm * t;
  // Couples chroma and hue differences, chiefly for blues: dtheta peaks at a mean hue of 275 and
  // fades quickly on both sides.
  const double rt = -std::sin(2 * dtheta * kDeg) * rc;
  return std::sqrt(std::pow(dl / sl, 2) + std::pow(dc / sc, 2) + std::pow(dhh / sh, 2) + rt * (dc / sc) * (dhh / sh));
}

}  // namespace zt

#include <filesystem>
#include "runtime/input.h"
#include "runtime/platform.h"
#include "runtime/world.h"
#include "services/play_settings.h"
#include "state/game.h"

namespace zt {

// Finds the transitions first, then the fullest window of them. For 0.1, 0.3, 0.1 the transitions
// fall on frames 1 and 2, which make one flash.
int most_flashes(const std::vector<double>& means, int window) {
  // Transitions: from the last extreme, a change of at least the threshold
  // the other way, the darker side under 0.8. Two make a flash.
  std::vector<size_t> at;  // the frame of each transition
  if (means.empty()) return 0;
  double extreme = means[0];
  int dir = 0;  // the last transition's direction
  for (size_t i = 1; i < means.size(); ++i) {
    const double m = means[i];
    const double change = m - extreme;
    const bool dark_enough = std::min(m, extreme) < 0.8;
    // Measured from the last extreme, not the previous frame, so a swing spread over frames still
    // counts: after a rise to 0.5, the steps 0.45 and 0.38 make one transition at 0.38. A further
    // change in the same direction adds none.
    if (std::fabs(change) >= kFlashLuminanceStep && dark_enough && (change > 0 ? 1 : -1) != dir) {
      dir = change > 0 ? 1 : -1;
      at.push_back(i);
      extreme = m;
    } else if ((dir >= 0 && m > extreme) || (dir <= 0 && m < extreme)) {
      extreme = m;  // the change goes on the same way: the extreme moves with it
    }
  }
  int most = 0;
  // The transitions a to b lie less than `window` frames apart: with 50, frames 10 and 59 share a
  // window, 10 and 60 do not. `window` must be above 0, so that a stops at b at the latest. Five
  // transitions make two flashes, as the odd one has no partner.
  for (size_t a = 0, b = 0; b < at.size(); ++b) {
    while (at[b] - at[a] >= static_cast<size_t>(window)) ++a;
    most = std::max(most, static_cast<int>((b - a + 1) / 2));
  }
  return most;
}

// Any early return leaves `ok` false, and the other figures may then be partly filled.
FlashFigure flash_over_run(Platform& platform, const std::string& save_dir, const std::string& scene,
                           const std::string& script, uint64_t seed, bool calm, int64_t frames) {
  FlashFigure f;
  std::error_code ec;
  // Everything under `save_dir` is deleted, so the caller must pass a directory kept for this
  // purpose. Errors land in `ec` instead of being thrown.
  std::filesystem::remove_all(save_dir, ec);
  std::filesystem::create_directories(save_dir, ec);
  PlaySettings s;
  s.reduce_flashing = calm;
  if (!save_play_settings(save_dir, s)) return f;
  reset_game_state();
  World w;
  GameSetup setup;
  setup.save_dir = save_dir;
  std::string err;
  if (!setup_game(w, setup, err)) return f;
  auto parsed = parse_input_script(script, err);
  if (!parsed) return f;
  w.platform = &platform;
  // Seed and script are set before the world starts, so that the first scene already runs with
  // them.
  w.rng.reseed(seed);
  w.set_script(std::move(*parsed));
  w.start(0);
  w.goto_scene(scene);
  std::vector<uint32_t> px;
  int pw = 0, ph = 0;
  // Below any real luminance, so it marks that there is no earlier frame to compare with.
  double last = -1;
  std::vector<double> means;
  for (int64_t n = 0; n < frames && !w.quit_requested; ++n) {
    w.build_draw_lists = true;
    w.step();
    if (!w.last_frame_shown()) w.render_frame();
    if (!platform.frame_pixels(px, pw, ph)) return f;
    const double m = mean_luminance(px);
    // The start-up scene's single frame is no part of the level.
    if (last >= 0 && w.scene_name() != "room_start" && std::fabs(m - last) > f.largest_step) {
      f.largest_step = std::fabs(m - last);
      f.at_frame = w.frame_count - 1;
    }
    last = m;
    if (w.scene_name() != "room_start") means.push_back(m);
    f.frames = n + 1;
  }
  f.most_flashes_a_second = most_flashes(means, static_cast<int>(w.frame_rate));
  // A run that ends early because the world asked to quit still counts as ok; `frames` tells how
  // many were measured.
  f.ok = true;
  return f;
}

}  // namespace zt

#include "state/roles.h"

namespace zt {

// `px` must hold pw * ph pixels, row by row. Hazards that cannot be measured are left out of the
// result, so it may be shorter than the list of hazards.
std::vector<HazardContrast> hazard_contrast(const World& w, const std::vector<uint32_t>& px, int pw, int ph,
                                            Vision v, int band) {
  std::vector<HazardContrast> out;
  const View& view = w.view;
  // Boxes are mapped by shift and scale alone, which a turned view would not fit.
  if (view.width <= 0 || view.height <= 0 || view.angle != 0) return out;
  // The view fills the frame (640 x 480 views in a window of the same shape).
  const double kx = pw / view.width, ky = ph / view.height;
  std::vector<const Entity*> hazards;
  for (const char* k : roles::deadly)
    for (const Entity* e : w.all(k)) hazards.push_back(e);
  for (const Entity* e : w.all("spike_fall")) hazards.push_back(e);
  auto screen_box = [&](const Entity& e, int& l, int& t, int& r, int& b) {
    // Rounded outwards, so a pixel the box only partly covers belongs to the hazard and not to its
    // band: 10.3 to 41.2 becomes 10 to 42.
    const Entity::Box bx = e.box();
    l = static_cast<int>(std::floor((bx.l - view.x) * kx)), r = static_cast<int>(std::ceil((bx.r - view.x) * kx));
    t = static_cast<int>(std::floor((bx.t - view.y) * ky)), b = static_cast<int>(std::ceil((bx.b - view.y) * ky));
  };
  for (const Entity* e : hazards) {
    // The absolute value lets mirrored hazards, with a negative scale, through.
    if (!e->visible || e->alpha < 0.95 || std::fabs(e->scale_x) < 0.95 || std::fabs(e->scale_y) < 0.95) continue;
    int l, t, r, b;
    screen_box(*e, l, t, r, b);
    // The whole band must lie in the frame, which also keeps every pixel index below in range.
    if (l - band < 0 || t - band < 0 || r + band > pw || b + band > ph || r - l < 4 || b - t < 4) continue;
    // The band around the box, less any other hazard's box.
    auto in_other = [&](int x, int y) {
      // Hazards skipped by the tests above still mask the band here.
      for (const Entity* o : hazards) {
        if (o == e) continue;
        int ol, ot, orr, ob;
        screen_box(*o, ol, ot, orr, ob);
        if (x >= ol && x < orr && y >= ot && y < ob) return true;
      }
      return false;
    };
    double sr = 0, sg = 0, sb = 0;
    int n = 0;
    for (int y = t - band; y < b + band; ++y)
      for (int x = l - band; x < r + band; ++x) {
        if (x >= l && x < r && y >= t && y < b) continue;
        if (in_other(x, y)) continue;
        const uint32_t c = simulate_vision(px[static_cast<size_t>(y) * pw + x], v);
        sr += (c >> 16) & 255, sg += (c >> 8) & 255, sb += c & 255;
        ++n;
      }
    // Other hazards cover the whole band: there is no surrounding colour, and the mean would
    // divide by zero.
    if (n == 0) continue;
    auto byte = [&](double s) { return static_cast<uint32_t>(std::lround(s / n)); };
    const Lab around = to_lab(byte(sr) << 16 | byte(sg) << 8 | byte(sb));
    std::vector<double> des;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x)
        des.push_back(delta_e2000(to_lab(simulate_vision(px[static_cast<size_t>(y) * pw + x], v)), around));
    std::sort(des.begin(), des.end(), std::greater<>());
    // A box also holds pixels that show the background, and these would pull a plain mean down. A
    // 32 by 32 box has 1024 pixels, of which the 256 most different count.
    const size_t top = std::max<size_t>(1, des.size() / 4);
    double sum = 0;
    for (size_t i = 0; i < top; ++i) sum += des[i];
    out.push_back({e->kind ? e->kind->name : "", sum / static_cast<double>(top)});
  }
  return out;
}

}  // namespace zt
