// The menu buttons' shared behaviour, written once and used by every menu in
// the game (title, options, customisation, level select, music button).
//
//  - Hover: while the pointer lies on the button's mask (visible or not) the
//    button shows its "lit" frame, else frame 0; `snd_title_choose` plays once
//    each time the pointer comes onto it (the own field `play` is 1 while the
//    sound may play). A press plays `snd_title_selected`.
//  - Fade-in: alpha starts at 0 and rises by 0.1 on timer 0, first after a
//    delay (12 frames for buttons, 1 for the back arrows) and then every
//    frame. The rise is not capped: values above 1 draw fully opaque.
//
// Two ways to use it:
//  1. Derive from HoverButton, pick the options in the constructor and
//     override on_press(). A derived kind that has its own on_frame,
//     on_timer, on_input or visit_fields calls HoverButton's first.
//  2. Call the free functions from a kind of your own.
#pragma once
#include "runtime/entity.h"
#include "runtime/fields.h"

namespace zt {

// --- Free functions -------------------------------------------------------------

// The hover step. Returns true while the pointer lies on the entity's mask.
// lit_frame < 0 leaves the frame alone (caption buttons); sound false keeps
// the hover silent (back arrows).
bool hover_step(Entity& e, int& play, int lit_frame = 1, bool sound = true);

// Plays the press sound, `snd_title_selected`.
void press_sound(World& w);

// Starts the fade-in: alpha 0, timer `timer` armed at `delay` frames.
void fade_in_begin(Entity& e, int delay = 12, int timer = 0);

// The fade-in tick, for on_timer: when n is the fade timer, adds 0.1 to alpha,
// re-arms the timer at 1 and returns true.
bool fade_in_tick(Entity& e, int n, int timer = 0);

// --- Base class -----------------------------------------------------------------

struct HoverOptions {
  int fade_delay = 12;   // frames before the first fade tick; -1: no fade (alpha as placed)
  int lit_frame = 1;     // frame while hovered; -1: the frame is left alone
  bool hover_sound = true;   // snd_title_choose on each entry
  bool press_sound = true;   // snd_title_selected on a press
};

class HoverButton : public Entity {
 public:
  explicit HoverButton(HoverOptions o = {}) : opts_(o) {}

  int play = 1;  // 1 while the hover sound may play

  void on_create() override;
  void on_timer(int n) override;
  void on_frame() override;
  void on_input() override;
  void visit_fields(FieldVisitor& v) override { v.field("play", play); }

  // Called when the left button (or a touch) is pressed on the button, after
  // the press sound.
  virtual void on_press() {}

  // True while the pointer lies on the button (as of this frame's hover step).
  bool hovered() const { return hovered_; }

 protected:
  HoverOptions opts_;
  bool hovered_ = false;
};

}  // namespace zt
