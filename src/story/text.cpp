#include "story/text.h"
#include <cmath>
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
