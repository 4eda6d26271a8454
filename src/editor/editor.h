// The level editor: the tool panel, the camera carrier, the placement cursor,
// the markers, the controller that autosaves and switches between editing and
// playing, and the goal that ends a play-test.
#pragma once
#include <string_view>
#include <utility>
#include "runtime/entity.h"

namespace zt {

// The tool panel at the view's top-left corner; A picks the next tool.
class level_creator : public Entity {
 public:
  void on_create() override;
  void on_input() override;
  void on_end_frame() override;
  void on_draw() override;
};

// Carries the view: the arrow keys move it, the view eases after it.
class level_creator_camera : public Entity {
 public:
  void on_create() override;
  void on_input() override;
  void on_frame() override;
};

// The placement cursor: follows the pointer, shows the tool's picture while
// the left button is held off the panel, places a marker on release. Dragged
// with Shift held, the left button places along the path; the right one
// removes along it. Space, or a pad's d-pad, A or X, switch to a keyboard
// cursor that steps a cell at a time (the arrows step it while it shows);
// moving the mouse gives the arrows back to the camera.
class place : public Entity {
 public:
  int can = 1;  // 1 when the cursor, snapped to the grid, overlaps the panel
  int drag = 0;  // the button held over the cells: 0 none, 1 left, 2 right
  double drag_x = 0, drag_y = 0;  // the cell the drag was over last frame
  int keyed = 0;  // 1 while the keyboard cursor shows
  double key_x = 0, key_y = 0;  // the keyboard cursor's cell
  double key_u = 0, key_v = 0;  // the screen point it put the pointer at
  void on_create() override;
  void on_input() override;
  void on_frame() override;
  void on_end_frame() override;
  void visit_fields(FieldVisitor& v) override {
    v.field("can", can);
    v.field("drag", drag);
    v.field("drag_x", drag_x);
    v.field("drag_y", drag_y);
    v.field("keyed", keyed);
    v.field("key_x", key_x);
    v.field("key_y", key_y);
    v.field("key_u", key_u);
    v.field("key_v", key_v);
  }

 private:
  void drag_step(World& w);
  void keyboard_step(World& w);
};

// A placed block: snaps to the grid when made (with its picture still), goes on
// a right button held on it, and goes when it lies outside the scene. It is
// drawn on a dark plate framed in white, so that it reads on any background.
class editor_marker : public Entity {
 public:
  void on_create() override;
  void on_input() override;
  void on_leave_scene() override;
  void on_draw() override;
};

// The player start; placing a second one removes the first.
class put_player : public editor_marker {
 public:
  void on_frame() override;
};

class put_wall : public editor_marker {};

class put_spike : public editor_marker {};
class put_spike_2 : public editor_marker {};
class put_win : public editor_marker {};

// The controller: autosaves while editing, Enter switches between editing and
// playing, X leaves for the title.
class level_creator_main : public Entity {
 public:
  int can = 1;  // 1 while editing (autosave on), 0 while a level is played
  void on_create() override;
  void on_scene_start() override;
  void on_timer(int n) override;
  void on_input() override;
  void on_frame() override;
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override { v.field("can", can); }
};

// The goal of a play-test: touching the runner brings the editor back.
class win_LC : public Entity {
 public:
  void on_touch(Entity& other) override;
};

namespace editor {

// Destroys the editor's tools and turns every marker into its level kind, in
// place (`stored`: the conversion of a slot's stored flag, else Enter's).
void start_level(World& w, bool stored);

// Where an entity of `kind` stands so that its picture covers the marker's
// exactly (pictures of one size; a taller or wider one is centred across the
// marker and stands on its bottom line). The markers' pictures have their
// own origins, so a marker's x, y is not where the level kind goes.
std::pair<double, double> level_position(const Entity& marker, std::string_view kind);
// Puts back the markers and the camera of the editor's last save, when the
// snapshot file holds one; any other file is kept aside as LC.QUORV.damaged
// and the editor opens empty.
void reopen_saved_level(World& w);
// Reads the editor's snapshot back (the return from a play-test); the scene
// returns at the end of the current phase. False if the file cannot be read.
bool return_to_editor(World& w);

// Snaps a coordinate to the nearest multiple of the grid.
double snap(double v);

}  // namespace editor

void register_editor_sprites();

}  // namespace zt
