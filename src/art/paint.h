// A small painting kit for our glowing look: light is added onto transparent
// canvases, so overlapping glows brighten like neon, and edges fade softly.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "runtime/assets.h"
#include "runtime/draw.h"
#include "runtime/num.h"

namespace zt::art {

struct Rgb {
  double r = 1, g = 1, b = 1;  // 0..1
};
Rgb rgb(Colour c);                       // from the game's colour encoding
Rgb hex(uint32_t rrggbb);                // 0xRRGGBB, as designers write it
Rgb mix(Rgb a, Rgb b, double t);
Rgb scale(Rgb a, double k);

// Adds light of colour c and strength a (0..1) to one pixel.
void add_light(Canvas& cv, int x, int y, Rgb c, double a);
// Paints c at opacity a over one pixel (ordinary blending).
void paint_over(Canvas& cv, int x, int y, Rgb c, double a);

// A disc of radius r with a soft halo `glow` pixels wide.
void glow_circle(Canvas& cv, double cx, double cy, double r, Rgb c, double glow, double strength = 1);
// A ring (circle outline) of the given thickness with a halo.
void glow_ring(Canvas& cv, double cx, double cy, double r, double thick, Rgb c, double glow);
// A segment `width` wide with a bright core and a halo.
void glow_line(Canvas& cv, double x0, double y0, double x1, double y1, double width, Rgb c, double glow,
               double strength = 1);
// The outline of a rectangle (inclusive pixel corners), optionally rounded.
void glow_rect_outline(Canvas& cv, double x0, double y0, double x1, double y1, double thick, Rgb c, double glow,
                       double radius = 0);
// A filled rectangle with rounded corners, by ordinary blending.
void fill_round_rect(Canvas& cv, double x0, double y0, double x1, double y1, double radius, Rgb c, double a);
// A filled polygon (anti-aliased edges) by ordinary blending, or as light.
void fill_polygon(Canvas& cv, const std::vector<std::pair<double, double>>& pts, Rgb c, double a, bool light = false);
// A vertical gradient over a rectangle, by ordinary blending.
void gradient(Canvas& cv, int x0, int y0, int x1, int y1, Rgb top, Rgb bottom, double a_top, double a_bottom);
// A polygon's outline as glowing lines.
void glow_polyline(Canvas& cv, const std::vector<std::pair<double, double>>& pts, bool closed, double width, Rgb c,
                   double glow);
// Text in one of the game's fonts, `px` high, with a soft halo of its colour.
void glow_text(Canvas& cv, double x, double y, const std::string& text, const std::string& font, double px, Rgb c,
               HAlign ha = HAlign::Centre);

// A repeatable pseudo-random number in [0, 1) for (a, b, seed).
double noise(int a, int b, int seed = 0);

}  // namespace zt::art
