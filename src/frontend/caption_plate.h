// An opaque plate behind a caption, dark or light as the caption's colour
// needs, so it reads over any background the options give the scenes.
#pragma once
#include <string>
#include "runtime/contrast.h"
#include "runtime/world.h"

namespace zt {

// Draws the plate centred on (cx, cy) around `text` in the current font,
// with a thin rim in the caption's colour; leaves the opacity at 1.
inline void caption_plate(World& w, double cx, double cy, const std::string& text, Colour text_colour) {
  const double half = w.text_width(text) / 2 + 14;
  w.set_alpha(1);
  w.set_colour(plate_for(text_colour));
  w.draw_rect(cx - half, cy - 15, cx + half, cy + 15);
  w.set_colour(text_colour);
  w.draw_rect(cx - half, cy - 15, cx + half, cy + 15, true);
}

}  // namespace zt
