// The title scene: one large scene whose regions are the menu's panels. A
// camera carrier flies along fixed camera paths between them, and triggers it
// touches create the buttons of the panel it arrives at. Behind the menu an
// endless miniature of the game runs (title_run.h).
#pragma once
#include <string>
#include "frontend/hover_button.h"
#include "runtime/entity.h"

namespace zt {

// Flight speed of the camera along its paths, pixels per frame.
inline constexpr double kTitlePathSpeed = 20;
// Where the title layout places the main panel's exit button and backdrop;
// the panel puts them back there each time it is shown again.
inline constexpr double kExitX = 1152, kExitY = 764;
inline constexpr double kBackdropX = 1248, kBackdropY = 660;

// Makes every camera_title follow `path` from its start, in the path's own
// coordinates, stopping at its end. A new path replaces the current one.
void start_camera_path(World& w, const std::string& path);

class camera_title : public Entity {
 public:
  void on_frame() override;  // the view eases after it, centred
  void on_draw() override {}
};

// The start prompt: a left press (or touch) anywhere or Space starts the flight.
class press_title : public Entity {
 public:
  void on_create() override;
  void on_input() override;
};

// Black fade-in over the start area.
class title_effect : public Entity {
 public:
  double fade = 1;
  void on_create() override { fade = 1; }
  void on_frame() override;
  void on_draw() override;
  void on_destroy() override;
  void visit_fields(FieldVisitor& v) override { v.field("fade", fade); }
};

// The main panel's backdrop: draws itself in once and holds its last frame;
// when it goes, its exit animation plays in its place.
class title_background : public Entity {
 public:
  void on_animation_end() override;
  void on_destroy() override;
};
class background_destroy : public Entity {
 public:
  void on_animation_end() override { destroy(); }
};

class credits_title : public Entity {
 public:
  void on_create() override;
  void on_timer(int n) override;
};
class start_game_title : public Entity {
 public:
  void on_create() override {
    alpha = 1;
    anim_speed = 0.4;
  }
};
class music_credit : public Entity {
 public:
  void on_create() override {
    anim_speed = 0;
    frame = 0;
  }
};
// Shown while the camera flies to the main panel; gone once its buttons exist.
class title_loading : public Entity {
 public:
  void on_frame() override;
};

// --- Buttons ------------------------------------------------------------------

class quorv_games : public HoverButton {
 public:
  quorv_games() : HoverButton({.fade_delay = -1}) {}
};

class title_play : public HoverButton {
 public:
  void on_press() override;
};
class title_Options : public HoverButton {
 public:
  void on_press() override;
};
class title_credits : public HoverButton {
 public:
  void on_press() override;
};
class title_Exit : public HoverButton {
 public:
  void on_press() override;
};

// The start-game buttons: a press zooms the view in on the camera and then
// changes scene. No press sound.
class zoom_button : public HoverButton {
 public:
  zoom_button() : HoverButton({.press_sound = false}) {}
  int pressed = 0;
  void on_frame() override;
  void visit_fields(FieldVisitor& v) override {
    HoverButton::visit_fields(v);
    v.field("pressed", pressed);
  }
  void on_press() override { pressed = 1; }

 protected:
  virtual void leave() = 0;
};
class title_press_new : public zoom_button {
 protected:
  void leave() override;
};
// Reacts to the left button being released on it, not pressed.
class title_load_press : public zoom_button {
 public:
  void on_input() override;

 protected:
  void leave() override;
};

// The back arrows: fade in from the first frame, lit while hovered, silent hover.
class back_arrow : public HoverButton {
 public:
  back_arrow() : HoverButton({.fade_delay = 1, .hover_sound = false}) {}
  // Hidden (the Controls screen stands over the options), the arrow takes
  // no hover and no press: a click where it was leaves the screen in place.
  void on_frame() override {
    if (visible) HoverButton::on_frame();
  }
  void on_input() override {
    if (visible) HoverButton::on_input();
  }
  void on_press() override;

 protected:
  virtual const char* back_path() const = 0;
};
class arrow_back : public back_arrow {
 protected:
  const char* back_path() const override { return "path_credits_back"; }
};
class arrow_back_2 : public back_arrow {
 protected:
  const char* back_path() const override { return "path_options_back"; }
};
class arrow_back_3 : public back_arrow {
 protected:
  const char* back_path() const override { return "path_start_back"; }
};

// --- Triggers: each creates its panel's buttons when the camera touches it --------

class panel_trigger : public Entity {
 public:
  void on_create() override { visible = false; }
  void on_draw() override {}
  void on_touch(Entity& other) override;

 protected:
  virtual void fire() = 0;
};
class show : public panel_trigger {
 protected:
  void fire() override;
};
class show_2 : public panel_trigger {
 protected:
  void fire() override;
};
class show_3 : public panel_trigger {
 protected:
  void fire() override;
};
class show_4 : public panel_trigger {
 protected:
  void fire() override;
};

}  // namespace zt
