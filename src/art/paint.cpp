/*
 * Paints soft-edged shapes, glows and text onto a Canvas. Most shapes visit the pixels of a
 * clipped box through each, measure the distance from the pixel's centre to the shape, and turn it
 * into a strength. That goes to add_light, which brightens what is there, or to paint_over, which
 * covers it; both load the pixel, blend it premultiplied and store it back. Painting stops between
 * rows once the asset work is abandoned, so a canvas may then be left half painted.
 */
#include "art/paint.h"
#include "runtime/assets.h"
#include <algorithm>
#include <cmath>
#include "runtime/sdl/canvas_text.h"

namespace zt::art {

namespace {
struct Px {
  double r, g, b, a;  // premultiplied
};
// Canvas pixels hold plain colour with alpha in the top byte and red in the lowest. Multiplying by
// alpha here lets the blends simply add: 0x800000FF loads as red 0.502, alpha 0.502. The position
// is not tested, so callers check inside first.
Px load(const Canvas& cv, int x, int y) {
  uint32_t v = cv.px[static_cast<size_t>(y) * cv.w + x];
  double a = ((v >> 24) & 0xFF) / 255.0;
  return {(v & 0xFF) / 255.0 * a, ((v >> 8) & 0xFF) / 255.0 * a, ((v >> 16) & 0xFF) / 255.0 * a, a};
}
void store(Canvas& cv, int x, int y, Px p) {
  double a = std::clamp(p.a, 0.0, 1.0);
  auto ch = [&](double v) {
    // Undoes the premultiplying. A pixel with no alpha is stored as zero instead of dividing by
    // it.
    double s = a > 0 ? v / a : 0;
    return static_cast<uint32_t>(std::lround(std::clamp(s, 0.0, 1.0) * 255));
  };
  cv.px[static_cast<size_t>(y) * cv.w + x] =
      (static_cast<uint32_t>(std::lround(a * 255)) << 24) | (ch(p.b) << 16) | (ch(p.g) << 8) | ch(p.r);
}
bool inside(const Canvas& cv, int x, int y) { return x >= 0 && y >= 0 && x < cv.w && y < cv.h; }

double seg_dist(double px, double py, double x0, double y0, double x1, double y1) {
  double dx = x1 - x0, dy = y1 - y0;
  double l2 = dx * dx + dy * dy;
  // Clamping t to the segment's ends gives lines round caps. A segment of no length is treated as
  // a point.
  double t = l2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / l2, 0.0, 1.0) : 0;
  return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

// Calls f(x, y) for every pixel of the box, clipped to the canvas.
template <class F>
void each(Canvas& cv, double x0, double y0, double x1, double y1, F f) {
  // The box is rounded outward and both ends are included. If it lies wholly off the canvas, a
  // start passes its end and no pixel is visited.
  int a = std::max(0, static_cast<int>(std::floor(x0))), b = std::min(cv.w - 1, static_cast<int>(std::ceil(x1)));
  int c = std::max(0, static_cast<int>(std::floor(y0))), d = std::min(cv.h - 1, static_cast<int>(std::ceil(y1)));
  for (int y = c; y <= d; ++y) {
    if (asset_work_abandoned()) return;  // the picture will not be used: stop at once
    for (int x = a; x <= b; ++x) f(x, y);
  }
}

// Light from a distance: a bright core up to `half`, then a halo.
double falloff(double d, double half, double glow) {
  // The core fades over one pixel: full half a pixel inside the edge, 0.5 on it, and zero half a
  // pixel outside.
  double core = std::clamp(half - d + 0.5, 0.0, 1.0);
  // At 1.6 * glow past the edge the halo is down to about 0.002, half a step of an 8-bit channel.
  // The shapes below pad their boxes by that much, so a wider halo here needs wider boxes there,
  // or it is cut off square.
  double halo = glow > 0 ? 0.55 * std::exp(-std::pow(std::max(0.0, d - half) / glow, 2) * 2.2) : 0;
  return std::max(core, halo);
}
}  // namespace

Rgb rgb(Colour c) { return {colour_r(c) / 255.0, colour_g(c) / 255.0, colour_b(c) / 255.0}; }
// Takes 0xRRGGBB, with red in the high byte, the reverse of the canvas's own order.
Rgb hex(uint32_t v) { return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0}; }
// t is not clamped, so values outside 0 to 1 run past the two colours.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }

void add_light(Canvas& cv, int x, int y, Rgb c, double a) {
  if (!inside(cv, x, y) || a <= 0) return;
  Px p = load(cv, x, y);
  p.r += c.r * a;
  p.g += c.g * a;
  p.b += c.b * a;
  p.a = std::min(1.0, p.a + a);
  // Light beyond full strength turns toward white, as a hot glow does.
  double m = std::max({p.r, p.g, p.b});
  // With channels up to 1, a sum can pass the alpha only once that is capped at 1. Half of the
  // excess is added to every channel: light of (1, 0.2, 0) at 0.5 on opaque red 0.8 makes (1.3,
  // 0.1, 0), which ends as (1, 0.25, 0.15).
  if (m > p.a) {
    double over = std::min(1.0, m - p.a);
    p.a = 1;
    p.r = std::min(1.0, p.r + over * 0.5);
    p.g = std::min(1.0, p.g + over * 0.5);
    p.b = std::min(1.0, p.b + over * 0.5);
  }
  store(cv, x, y, p);
}

void paint_over(Canvas& cv, int x, int y, Rgb c, double a) {
  if (!inside(cv, x, y) || a <= 0) return;
  a = std::min(1.0, a);
  Px p = load(cv, x, y);
  p.r = c.r * a + p.r * (1 - a);
  p.g = c.g * a + p.g * (1 - a);
  p.b = c.b * a + p.b * (1 - a);
  p.a = a + p.a * (1 - a);
  store(cv, x, y, p);
}

void glow_circle(Canvas& cv, double cx, double cy, double r, Rgb c, double glow, double strength) {
  double e = r + glow * 1.6 + 1;
  each(cv, cx - e, cy - e, cx + e, cy + e, [&](int x, int y) {
    double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
    add_light(cv, x, y, c, falloff(d, r, glow) * strength);
  });
}

void glow_ring(Canvas& cv, double cx, double cy, double r, double thick, Rgb c, double glow) {
  double e = r + thick + glow * 1.6 + 1;
  each(cv, cx - e, cy - e, cx + e, cy + e, [&](int x, int y) {
    // Distance to the circle line itself, so the ring spreads half of thick to either side of r.
    double d = std::fabs(std::hypot(x + 0.5 - cx, y + 0.5 - cy) - r);
    add_light(cv, x, y, c, falloff(d, thick / 2, glow));
  });
}

void glow_line(Canvas& cv, double x0, double y0, double x1, double y1, double width, Rgb c, double glow,
               double strength) {
  double e = width / 2 + glow * 1.6 + 1;
  each(cv, std::min(x0, x1) - e, std::min(y0, y1) - e, std::max(x0, x1) + e, std::max(y0, y1) + e, [&](int x, int y) {
    double d = seg_dist(x + 0.5, y + 0.5, x0, y0, x1, y1);
    add_light(cv, x, y, c, falloff(d, width / 2, glow) * strength);
  });
}

namespace {
// Signed distance to a rounded rectangle's edge (negative inside).
double round_rect_sd(double px, double py, double x0, double y0, double x1, double y1, double rad) {
  // Shrinks the box by the corner radius, measures to that, then takes the radius off again. For a
  // box from 0 to 10 with radius 2, the centre gives -3 - 2 = -5 and the corner point 2.83 - 2 =
  // 0.83, just outside the curve.
  double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  double hx = (x1 - x0) / 2 - rad, hy = (y1 - y0) / 2 - rad;
  double qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
  double out = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return out + std::min(std::max(qx, qy), 0.0) - rad;
}
}  // namespace

void glow_rect_outline(Canvas& cv, double x0, double y0, double x1, double y1, double thick, Rgb c, double glow,
                       double radius) {
  // x1 and y1 name the last pixel covered, so its far edge is one further. The inset then keeps
  // the stroke within the box: 3 to 60 with thickness 2 becomes 3 to 61, with the stroke's middle
  // at 4 and 60.
  x1 += 1;
  y1 += 1;
  double inset = thick / 2;
  double e = glow * 1.6 + thick + 1;
  each(cv, x0 - e, y0 - e, x1 + e, y1 + e, [&](int x, int y) {
    double d = std::fabs(round_rect_sd(x + 0.5, y + 0.5, x0 + inset, y0 + inset, x1 - inset, y1 - inset, radius));
    add_light(cv, x, y, c, falloff(d, thick / 2, glow));
  });
}

void fill_round_rect(Canvas& cv, double x0, double y0, double x1, double y1, double radius, Rgb c, double a) {
  x1 += 1;
  y1 += 1;
  each(cv, x0, y0, x1, y1, [&](int x, int y) {
    double d = round_rect_sd(x + 0.5, y + 0.5, x0, y0, x1, y1, radius);
    paint_over(cv, x, y, c, a * std::clamp(0.5 - d, 0.0, 1.0));
  });
}

void fill_polygon(Canvas& cv, const std::vector<std::pair<double, double>>& pts, Rgb c, double a, bool light) {
  if (pts.size() < 3) return;
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (auto [x, y] : pts) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  auto in = [&](double px, double py) {
    bool odd = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      auto [xi, yi] = pts[i];
      auto [xj, yj] = pts[j];
      // Counts the edges crossed to the right of the point; an odd count is inside, so areas a
      // polygon overlaps twice are left open. The first test skips level edges, which keeps yj -
      // yi from being zero.
      if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) odd = !odd;
    }
    return odd;
  };
  each(cv, x0 - 1, y0 - 1, x1 + 1, y1 + 1, [&](int x, int y) {
    // Four samples a pixel smooth the edges.
    int n = in(x + 0.25, y + 0.25) + in(x + 0.75, y + 0.25) + in(x + 0.25, y + 0.75) + in(x + 0.75, y + 0.75);
    if (!n) return;
    if (light) add_light(cv, x, y, c, a * n / 4.0);
    else paint_over(cv, x, y, c, a * n / 4.0);
  });
}

void gradient(Canvas& cv, int x0, int y0, int x1, int y1, Rgb top, Rgb bottom, double a_top, double a_bottom) {
  for (int y = std::max(0, y0); y <= std::min(cv.h - 1, y1); ++y) {
    if (asset_work_abandoned()) return;
    // Measured from the unclipped y0, so a gradient that starts above the canvas keeps its slope.
    // A single row takes the top colour.
    double t = y1 > y0 ? static_cast<double>(y - y0) / (y1 - y0) : 0;
    Rgb c = mix(top, bottom, t);
    double a = a_top + (a_bottom - a_top) * t;
    for (int x = std::max(0, x0); x <= std::min(cv.w - 1, x1); ++x) paint_over(cv, x, y, c, a);
  }
}

void glow_polyline(Canvas& cv, const std::vector<std::pair<double, double>>& pts, bool closed, double width, Rgb c,
                   double glow) {
  // Each pixel takes the light of its nearest segment, so joints do not flare.
  if (pts.size() < 2) return;
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (auto [x, y] : pts) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  double e = width / 2 + glow * 1.6 + 1;
  // A closed line has one more segment, from the last point back to the first, which the modulo
  // below provides.
  size_t n = closed ? pts.size() : pts.size() - 1;
  each(cv, x0 - e, y0 - e, x1 + e, y1 + e, [&](int x, int y) {
    double d = 1e9;
    for (size_t i = 0; i < n; ++i) {
      auto [ax, ay] = pts[i];
      auto [bx, by] = pts[(i + 1) % pts.size()];
      d = std::min(d, seg_dist(x + 0.5, y + 0.5, ax, ay, bx, by));
    }
    add_light(cv, x, y, c, falloff(d, width / 2, glow));
  });
}

void glow_text(Canvas& cv, double x, double y, const std::string& text, const std::string& font, double px, Rgb c,
               HAlign ha) {
  // Packs a colour with red in the lowest byte for canvas_text.
  auto bgr = [](Rgb v) {
    auto ch = [](double t) { return static_cast<uint32_t>(std::lround(std::clamp(t, 0.0, 1.0) * 255)); };
    return ch(v.r) | (ch(v.g) << 8) | (ch(v.b) << 16);
  };
  if (asset_work_abandoned()) return;
  // A blurred copy under a crisp, lighter one.
  for (int dy = -2; dy <= 2; dy += 2)
    for (int dx = -2; dx <= 2; dx += 2)
      if (dx || dy) canvas_text(cv, x + dx, y + dy, text, font, px, bgr(c), 0.12, ha, VAlign::Middle);
  canvas_text(cv, x, y, text, font, px, bgr(mix(c, hex(0xFFFFFF), 0.55)), 1.0, ha, VAlign::Middle);
}

// A repeatable value from 0 up to but not including 1, taken from the low 24 bits of a hash. The
// same three numbers give the same result, and the unsigned arithmetic is meant to wrap.
double noise(int a, int b, int seed) {
  uint32_t h = static_cast<uint32_t>(a) * 374761393u + static_cast<uint32_t>(b) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / 16777216.0;
}

}  // namespace zt::art
