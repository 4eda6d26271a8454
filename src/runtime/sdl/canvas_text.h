// Lettering for painted sprites: writes text into a Canvas in one of the
// game's fonts (TrueType when it can be opened, else our bitmap font), so that
// buttons and labels carry their words in the same type the game shows.
#pragma once
#include <cstdint>
#include <string>
#include "runtime/assets.h"
#include "runtime/draw.h"

namespace zt {

// Draws `text` (one line) anchored at (x, y) with the given alignment, `px`
// pixels high, colour 0xBBGGRR at opacity `alpha`, blended over the canvas.
void canvas_text(Canvas& c, double x, double y, const std::string& text, const std::string& font,
                 double px, uint32_t bgr, double alpha = 1.0, HAlign ha = HAlign::Centre,
                 VAlign va = VAlign::Middle);

// Width in pixels that canvas_text would use.
double canvas_text_width(const std::string& text, const std::string& font, double px);

}  // namespace zt
