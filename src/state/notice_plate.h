// A short message over the play on a dark plate, as the level creator's
// notices and the notices of failed saves are shown.
#pragma once
#include <string>
#include <vector>

namespace zt {

class World;

// A notice broken into the lines it is shown in, each at most `width` wide:
// at spaces, and inside a word too long for a line (a folder's path) between letters.
std::vector<std::string> notice_lines(World& w, const std::string& text, double width);

// Draws `text` centred on a plate within the view, at its bottom (growing
// upward) or at its top (growing downward), faded by `fade` (0 to 1). The
// drawing state is left as it was.
void draw_notice_plate(World& w, const std::string& text, double fade, bool at_top);

}  // namespace zt
