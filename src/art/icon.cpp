#include "art/icon.h"
#include <cmath>
#include "art/paint.h"

namespace zt::art {

Canvas paint_icon(int size) {
  Canvas cv(size, size);
  const double s = size / 64.0;  // drawn on a 64-unit grid
  // The tile: deep blue-black with a faint rim, so the icon reads on light
  // and dark desktops alike.
  fill_round_rect(cv, 2 * s, 2 * s, 62 * s - 1, 62 * s - 1, 12 * s, hex(0x0A0E1E), 1);
  gradient(cv, static_cast<int>(3 * s), static_cast<int>(3 * s), static_cast<int>(61 * s), static_cast<int>(61 * s),
           hex(0x141A3A), hex(0x05060E), 0.9, 0.9);
  if (size >= 24) glow_rect_outline(cv, 3 * s, 3 * s, 61 * s - 1, 61 * s - 1, std::max(1.0, s), hex(0x2A3A8A), s, 11 * s);
  // The trail: a leap from the lower left, fading and thinning behind the byte.
  const int steps = 9;
  for (int i = 0; i < steps; ++i) {
    double t = static_cast<double>(i) / steps;
    double x = 12 + 30 * t, y = 48 - 30 * std::sin(t * 1.9);
    Rgb c = mix(hex(0x2060FF), hex(0x30FFD0), t);
    glow_circle(cv, x * s, y * s, (1.2 + 2.8 * t) * s, c, (2 + 3 * t) * s, 0.35 + 0.5 * t);
  }
  // The byte: a bright core with a wide halo.
  glow_circle(cv, 46 * s, 19 * s, 6.5 * s, hex(0x80FFE8), 6 * s);
  glow_circle(cv, 46 * s, 19 * s, 3.2 * s, hex(0xFFFFFF), 2 * s);
  return cv;
}

}  // namespace zt::art
