#include "story/text.h"
#include <algorithm>
#include <cmath>
#include "runtime/contrast.h"
#include "runtime/sdl/sdl_platform.h"
#include "runtime/world.h"

namespace zt {

void Typewriter::visit(FieldVisitor& v) {
  v.field("text", text);
  v.field("spd", spd, Range{0, 1e4});  // characters a frame
  v.field("padding", padding);
  v.field("maxlength", maxlength);
  v.field("font", font);
  v.field("font_size", font_size);
  v.field("text_length", text_length);
  v.field("time", time, Range{0, 1e9});
  v.field("print", print);
  v.field("text_alpha", text_alpha);
}

void Typewriter::complete() {
  time = text_length;
  print = text;
}

void Typewriter::set_text(const std::string& line) {
  text = line;
  text_length = utf8_length(line);
}

int utf8_length(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string utf8_prefix(const std::string& s, int n) {
  if (n <= 0) return {};
  size_t i = 0;
  int seen = 0;
  for (; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (seen == n) break;
      ++seen;
    }
  }
  return s.substr(0, i);
}

namespace {
// The larger text's plate starts this far left of a dialogue line's box.
constexpr double kPlateLeft = 24;

// The typing and fading steps of one draw. Returns the opacity this draw
// uses: the one from before the fade step.
double typewriter_step(Typewriter& t) {
  if (flt(t.time, t.text_length)) {
    t.time += t.spd;
    t.print = utf8_prefix(t.text, static_cast<int>(std::floor(t.time + kEpsilon)));
  }
  const double opacity = t.text_alpha;
  t.text_alpha = flt(t.text_alpha, 1) ? t.text_alpha + t.spd / 10 : 1;
  return opacity;
}
}  // namespace

void typewriter_draw(World& w, Typewriter& t, double x, double y, Colour colour) {
  w.set_alpha(typewriter_step(t));
  w.set_font(t.font);
  w.set_colour(colour);
  w.set_halign(HAlign::Left);
  w.set_valign(VAlign::Top);
  w.draw_text_ext(x + t.padding, y + t.padding, t.print, t.font_size * 1.5, t.maxlength);
  w.set_alpha(1);
}

void text_box::on_create() {
  tw.text_alpha = 0;
  tw.print.clear();
  tw.time = 0;
}

void text_box::on_draw() {
  World& w = *world;
  if (!covered && w.presentation.large_text) {
    // Drawing only: the typewriter steps as it does in the normal size.
    const double a = typewriter_step(tw);
    // Within the view, whatever the box's place; the lines wrap at its right
    // edge and the plate grows to hold them.
    const double l = std::max(w.view.x + 8, x - kPlateLeft), r = w.view.x + w.view.width - 8;
    const double left = x + tw.padding, top = y + tw.padding - 4;
    const double wrap = std::max(120.0, r - 10 - left), sep = font_line_large.size * 1.3;
    w.set_font(font_line_large.name);
    const size_t lines =
        break_lines(tw.print, wrap, [&](const std::string& s) { return w.text_width(s); }).size();
    const double bottom = std::max(y + 122, top + static_cast<double>(lines) * sep + 8);
    if (!tw.print.empty() && a > 0) {
      w.set_alpha(1);
      w.set_colour(kDarkPlate);
      w.draw_rect(l, y + 6, r, bottom);
      w.set_colour(kLargeLineColour);
      w.draw_rect(l, y + 6, r, bottom, true);
    }
    w.set_alpha(a);
    w.set_colour(kLargeLineColour);
    w.set_halign(HAlign::Left);
    w.set_valign(VAlign::Top);
    w.draw_text_ext(left, top, tw.print, sep, wrap);
    w.set_alpha(1);
    return;
  }
  if (!covered) {
    typewriter_draw(*world, tw, x, y, c_red);
    return;
  }
  typewriter_step(tw);
}

text_box* show_text(World& w, const std::string& line, double speed, double x, double y) {
  auto* box = w.create<text_box>(x, y);
  if (!box) return nullptr;
  box->tw.padding = 16;
  box->tw.maxlength = w.view.width;
  box->tw.set_text(line);
  box->tw.spd = speed;
  box->tw.font = font_line.name;
  box->tw.font_size = font_line.size;
  return box;
}

void title_text(const World& w, Typewriter& panel, const std::string& line, double speed) {
  panel.padding = 16;
  panel.maxlength = w.view.width;
  panel.set_text(line);
  panel.spd = speed;
  panel.font = font_panel.name;
  panel.font_size = font_panel.size;
}

}  // namespace zt
