// The trail customisation scene: a preview byte shows the chosen trail while
// buttons change its three colours, its particle shape and its size. Every
// change is written to Save.ini at once.
#pragma once
#include <string>
#include "frontend/hover_button.h"
#include "runtime/entity.h"

namespace zt {

// The caption of a trail colour, or nullptr for a colour outside the cycle.
const char* trail_colour_caption(double colour);
// The next colour of the cycle red, blue, green, purple, orange; the same
// value for a colour outside the cycle.
double next_trail_colour(double colour);
const char* trail_shape_caption(double shape);
double next_trail_shape(double shape);

// Stores the default look (red, green, blue, flare, 0.7) in GameState and Save.ini.
void reset_trail_look(World& w);
// Picks a random look among the stored colours and shapes, with a size in [0, 5).
void random_trail_look(World& w);

class choose_color : public Entity {
 public:
  int jump = 0;
  int system = -1, type = -1;
  void on_create() override;
  void on_timer(int n) override;
  void on_frame() override;
  void on_touch(Entity& other) override;
  void on_scene_end() override;
  void visit_fields(FieldVisitor& v) override;
};

// A colour button: the caption shows the colour's name in the colour itself.
class colour_button : public HoverButton {
 public:
  colour_button(double* value, const char* section)
      : HoverButton({.fade_delay = -1, .lit_frame = -1}), value_(value), section_(section) {}
  std::string color_choose;
  void on_frame() override;
  void on_input() override;
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override {
    HoverButton::visit_fields(v);
    v.field("color_choose", color_choose);
  }

 private:
  double* value_;
  const char* section_;
};
class c1_button : public colour_button {
 public:
  c1_button();
};
class c2_button : public colour_button {
 public:
  c2_button();
};
class c3_button : public colour_button {
 public:
  c3_button();
};

class shape_button : public HoverButton {
 public:
  shape_button() : HoverButton({.fade_delay = -1, .lit_frame = -1}) {}
  std::string shape_choose = "Flare";
  void on_frame() override;
  void on_input() override;
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override {
    HoverButton::visit_fields(v);
    v.field("shape_choose", shape_choose);
  }
};

// The size steps: refused (frame 2 while hovered, snd_cannot) at the limit.
class size_button : public Entity {
 public:
  explicit size_button(double step, double limit) : step_(step), limit_(limit) {}
  int play = 1, can_press = 1;
  void on_create() override;
  void on_frame() override;
  void on_input() override;
  void visit_fields(FieldVisitor& v) override {
    v.field("play", play);
    v.field("can_press", can_press);
  }

 private:
  double step_, limit_;
};
class decrease : public size_button {
 public:
  decrease() : size_button(-0.1, 0.1) {}
};
class increase : public size_button {
 public:
  increase() : size_button(0.1, 5) {}
};

// The reset button.
class object166 : public Entity {
 public:
  void on_create() override { anim_speed = 0.5; }
  void on_input() override;
};

// The scene's keys: A a random look, Shift the default look, Enter goes on.
// It also sets the drawing state the captions are drawn in, and draws the
// scene's labels and key hints over the picture.
// Escape or the pad's east button go back to the name box with the look
// put back as it was when the scene opened.
class color_keys : public Entity {
 public:
  // The look as the scene opened, for the way back.
  double was_c1 = 0, was_c2 = 0, was_c3 = 0, was_shape = 0, was_size = 0;
  void on_create() override;
  void on_draw() override;
  void on_overlay() override;
  void on_input() override;
  void visit_fields(FieldVisitor& v) override {
    v.field("was_c1", was_c1);
    v.field("was_c2", was_c2);
    v.field("was_c3", was_c3);
    v.field("was_shape", was_shape);
    v.field("was_size", was_size);
  }

 private:
  void go_back();
};

}  // namespace zt
