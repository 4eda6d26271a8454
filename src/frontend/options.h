// The options panel of the title scene: a grid of four rows (full screen, how
// to play, music track, background colour), each a label and a button. The
// how-to button swaps the grid for a typewriter text; Enter swaps it back.
#pragma once
#include <string>
#include "frontend/hover_button.h"
#include "runtime/entity.h"
#include "story/text.h"

namespace zt {

// The caption of a background colour, or nullptr outside the cycle.
const char* background_caption(double colour);
// Black, aqua, fuchsia, gray, maroon, then black again; the same value
// outside the cycle.
double next_background(double colour);

// Creates the eight entities of the grid (labels, then buttons, top to bottom).
void create_options_grid(World& w);

// A label that fades in after 12 frames and stops once past opaque.
class fading_label : public Entity {
 public:
  void on_create() override;
  void on_timer(int n) override;
};
class title_screen_full : public fading_label {};
class title_change_music : public fading_label {};
class how_to_play : public Entity {
 public:
  void on_create() override { anim_speed = 0; }
};
class BG_choose : public Entity {
 public:
  void on_create() override { anim_speed = 0; }
};

class title_press_full : public HoverButton {
 public:
  title_press_full() : HoverButton({.press_sound = false}) {}
  void on_press() override;
};
class title_press_2 : public HoverButton {
 public:
  title_press_2() : HoverButton({.press_sound = false}) {}
  void on_press() override;
};

class bg_color : public HoverButton {
 public:
  bg_color() : HoverButton({.fade_delay = -1, .lit_frame = -1}) {}
  std::string color_choose;
  void on_frame() override;
  void on_input() override;
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override {
    HoverButton::visit_fields(v);
    v.field("color_choose", color_choose);
  }
};

// The how-to text panel.
class titlle_how_play : public Entity {
 public:
  Typewriter tw;
  double color = c_white;
  void on_create() override;
  void on_draw() override;
  void on_input() override;
  void visit_fields(FieldVisitor& v) override {
    tw.visit(v);
    v.field("color", color);
  }
};

// The how-to text: six lines naming the controls, a blank line and an
// indented line asking for Enter; '#' breaks lines.
extern const char* const kHowToText;
// The how-to text for the controls as bound: kHowToText while every action
// it names has its default key and pad button, else the same lines naming
// the bound keys and buttons.
std::string how_to_text();

}  // namespace zt
