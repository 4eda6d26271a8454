#include "state/notice_plate.h"
#include <algorithm>
#include "runtime/world.h"

namespace zt {

// The notice broken into lines that fit `width`: at spaces, and inside a
// word too long for a line (a folder's path) between letters.
std::vector<std::string> notice_lines(World& w, const std::string& text, double width) {
  std::vector<std::string> lines;
  std::string line;
  auto fits = [&](const std::string& t) { return w.text_width(t) <= width; };
  size_t i = 0;
  while (i <= text.size()) {
    const size_t j = std::min(text.find(' ', i), text.size());
    const std::string word = text.substr(i, j - i);
    i = j + 1;
    const std::string joined = line.empty() ? word : line + " " + word;
    if (fits(joined)) {
      line = joined;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    if (fits(word)) {
      line = word;
      continue;
    }
    for (size_t k = 0; k < word.size();) {
      size_t n = 1;  // one letter: a UTF-8 lead byte and what follows it
      while (k + n < word.size() && (static_cast<unsigned char>(word[k + n]) & 0xC0) == 0x80) ++n;
      const std::string letter = word.substr(k, n);
      if (!line.empty() && !fits(line + letter)) {
        lines.push_back(line);
        line.clear();
      }
      line += letter;
      k += n;
    }
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

void draw_notice_plate(World& w, const std::string& text, double fade, bool at_top) {
  const DrawState before = w.draw;
  w.set_font("fnt_text");
  w.set_halign(HAlign::Centre);
  w.set_valign(VAlign::Top);
  // A long notice (the folder an export went to) wraps on a plate that grows
  // away from the view's edge, so every line stays on the screen.
  constexpr double kLine = 20;
  const std::vector<std::string> lines = notice_lines(w, text, w.view.width - 28);
  double widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, w.text_width(l));
  const double cx = w.view.x + w.view.width / 2;
  const double y = at_top ? w.view.y + 16 : w.view.y + w.view.height - 40 - kLine * static_cast<double>(lines.size() - 1);
  const double half = std::min(w.view.width / 2 - 4, widest / 2 + 10);
  w.set_colour(0);
  w.set_alpha(0.7 * fade);
  w.draw_rect(cx - half, y - 4, cx + half, y + kLine * static_cast<double>(lines.size()) + 2);
  w.set_alpha(fade);
  w.set_colour(65535);
  for (size_t k = 0; k < lines.size(); ++k) w.draw_text(cx, y + kLine * static_cast<double>(k), lines[k]);
  w.draw = before;
}

}  // namespace zt
