// Typewriter text: a text is revealed a fixed number of characters per frame
// while it fades in. Three pieces use it:
//  - show_text makes a text_box that types one dialogue line by itself;
//  - title_text turns a caller's Typewriter into a text panel (the how-to
//    panels type their own text in their draw handler with typewriter_draw);
//  - the dialogue controllers (dialogue.h) hand each line to a new text_box.
#pragma once
#include <string>
#include "runtime/entity.h"
#include "runtime/num.h"

namespace zt {

// The fonts of the typewriter texts, with the point size each is drawn at.
struct TypeFont {
  const char* name;
  int size;
};
inline constexpr TypeFont font_panel{"fnt_panel", 12};        // text panels (title_text)
inline constexpr TypeFont font_dialogue{"fnt_dialogue", 14};  // a controller's own typewriter
inline constexpr TypeFont font_line{"fnt_line", 14};          // dialogue lines (text_box)
// Dialogue lines with the larger text chosen: bold, larger, in a light red
// on a dark plate, 7:1 or more (WCAG's enhanced contrast).
inline constexpr TypeFont font_line_large{"fnt_line_large", 18};
inline constexpr Colour kLargeLineColour = 0x8C8CFF;  // light red (blue high byte)

// The fields of one typewriter text. An entity that shows one holds a
// Typewriter and visits it from its own visit_fields.
struct Typewriter {
  std::string text;     // the whole text; '#' is a line break
  double spd = 0;       // characters revealed per frame
  int padding = 16;     // the text stands this far right of and below the entity
  double maxlength = 640;  // wrap width in pixels
  std::string font;
  int font_size = 0;
  int text_length = 0;  // characters of text
  double time = 0;      // characters revealed so far
  std::string print;    // the revealed part of text
  double text_alpha = 0;

  void visit(FieldVisitor& v);
  // Reveals all of the text at once.
  void complete();
  // Sets text and its length (in characters, not bytes).
  void set_text(const std::string& line);
};

// One draw of a typewriter at (x, y): reveal spd more characters, fade in by
// spd / 10 (the draw uses the opacity from before the step), draw the
// revealed part in `colour`, left and top aligned at (x + padding,
// y + padding), wrapped at maxlength with a line separation of one and a
// half times the font size; then the opacity goes back to 1.
void typewriter_draw(World& w, Typewriter& t, double x, double y, Colour colour);

// The first n characters of a UTF-8 text (never splits a character).
std::string utf8_prefix(const std::string& s, int n);
int utf8_length(const std::string& s);

// One line of dialogue typed out by itself, always in red. Boxes live until
// their scene ends. Once a later line of the dialogue covers it, or the
// dialogue is over, a box keeps typing but no longer draws its text, so
// lines never print over each other nor stay in the world without their
// panel.
class text_box : public Entity {
 public:
  Typewriter tw;
  int covered = 0;
  double owner = 0;  // id of the dialogue controller whose line it is (0: none)
  void on_create() override;
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override {
    tw.visit(v);
    v.field("covered", covered);
    v.field("owner", owner);
  }
};

// Creates a text_box at (x, y) that types `line` at `speed` characters per
// frame, wrapped at the view's width; returns it (null if none was made).
text_box* show_text(World& w, const std::string& line, double speed, double x, double y);

// Makes `panel` a text panel for `line` at `speed`: padding 16, wrap at the
// view's width, the panel font. It touches nothing else: the caller sets
// text_alpha (1), print (empty) and time (0) first, keeps its own colour and
// calls typewriter_draw(w, panel, x, y, colour) from its draw handler.
void title_text(const World& w, Typewriter& panel, const std::string& line, double speed);

}  // namespace zt
