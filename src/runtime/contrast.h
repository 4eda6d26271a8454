// Readable captions on any background: the contrast of two colours as the
// web's accessibility guidelines measure it, and an opaque plate for a
// caption of a given colour that keeps it readable whatever lies behind.
#pragma once
#include <algorithm>
#include <cmath>
#include "runtime/num.h"

namespace zt {

// Relative luminance (0 black .. 1 white) of a colour in the game's encoding.
inline double luminance(Colour c) {
  auto lin = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(colour_r(c)) + 0.7152 * lin(colour_g(c)) + 0.0722 * lin(colour_b(c));
}

// 1 (none) to 21 (black on white); 4.5 reads comfortably as text.
inline double contrast_ratio(Colour a, Colour b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline constexpr Colour kDarkPlate = 0x1E0E0A;   // deep night blue
inline constexpr Colour kLightPlate = 0xFFF8F4;  // blue-white

// The plate, dark or light, on which a caption of colour `text` reads best.
inline Colour plate_for(Colour text) {
  return contrast_ratio(text, kDarkPlate) >= contrast_ratio(text, kLightPlate) ? kDarkPlate : kLightPlate;
}

// Whether additive light would wash out over this background: the trail is
// then laid over it instead, so it keeps its colours.
inline bool bright_background(Colour bg) { return luminance(bg) > 0.2; }

}  // namespace zt
