// The Controls screen, opened from the options panel: every level action
// with its key and pad button. Pressing a row waits for the next key or pad
// button and binds it (Backspace gives up waiting); a clash is refused with a
// message saying why; RESET puts back the defaults; BACK, Escape or the pad's
// east button return to the options. Bindings live in controls.ini.
#pragma once
#include <string>
#include "frontend/hover_button.h"
#include "runtime/entity.h"

namespace zt {

// The options panel's row that opens the screen.
class controls_button : public HoverButton {
 public:
  void on_frame() override;
  void on_input() override;
  void on_press() override;
  void on_draw() override;
};

// The screen itself, over the options panel: backdrop, heading, message.
class controls_panel : public Entity {
 public:
  int listening = -1;       // the action waiting for a key or button, or -1
  long long listen_from = 0;  // the first frame whose presses count
  std::string message;
  int message_bad = 0;      // 1: a refusal, drawn as a warning
  void on_create() override;
  void on_input() override;
  void on_draw() override;
  void on_destroy() override;
  void visit_fields(FieldVisitor& v) override;
  void listen(int action);
  void close();
};

// One action's row: its name, its key and its pad button.
class control_row : public Entity {
 public:
  int action = 0;
  void on_input() override;
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override { v.field("action", action); }
};

class controls_reset : public HoverButton {
 public:
  controls_reset() : HoverButton({.fade_delay = -1}) {}
  void on_press() override;
};
class controls_back : public HoverButton {
 public:
  controls_back() : HoverButton({.fade_delay = -1}) {}
  void on_press() override;
};

// Where the options panel shows the row.
inline constexpr double kControlsButtonX = 2176, kControlsButtonY = 576;
// How far left of its button an options row's label begins.
inline constexpr double kLabelLeft = 224;

}  // namespace zt
