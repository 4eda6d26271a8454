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
// the left button is held off the panel, places a marker on release.
class place : public Entity {
 public:
  int can = 1;  // 1 when the cursor, snapped to the grid, overlaps the panel
  void on_create() override;
  void on_input() override;
  void on_frame() override;
  void on_end_frame() override;
  void visit_fields(FieldVisitor& v) override { v.field("can", can); }
};

// A placed block: snaps to the grid when made (with its picture still), goes on
// a right button held on it, and goes when it lies outside the scene.
class editor_marker : public Entity {
 public:
  void on_create() override;
  void on_input() override;
  void on_leave_scene() override;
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
