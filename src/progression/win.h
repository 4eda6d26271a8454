// The win sequence: from the goal touch to the win screen. The player's goal
// touch creates a win_follow and a player_win; the glowing double chases the
// view-pinned win_follow while the camera follows it, and after 32 frames the
// caption, the deaths panel and the two buttons fade in.
#pragma once
#include <string_view>
#include "runtime/entity.h"

namespace zt {

// The glowing double that flies across the level once it is won.
class player_win : public Entity {
 public:
  int Sname = -1;  // particle system
  int tail = -1;   // particle type
  void on_create() override;
  void on_frame() override;
  void on_draw() override {}  // its trail is its whole look
  void on_scene_end() override;
  void visit_fields(FieldVisitor& v) override {
    v.field("Sname", Sname);
    v.field("tail", tail);
  }
};

// Pinned to the view; after 32 frames it brings up the win screen. It lives
// from the goal touch to the end of the scene, so its scene end is where a
// won level is kept won however the player leaves (see keep_won_level).
class win_follow : public Entity {
 public:
  void on_create() override;
  void on_timer(int n) override;
  void on_end_frame() override;
  void on_scene_end() override;
};

// What the win screen's caption, panel and two buttons share: pinned to the
// view at (dx, dy), fading in by 0.1 every 3 frames after a 32-frame wait,
// without end.
class win_piece : public Entity {
 public:
  void on_create() override;
  void on_timer(int n) override;
  void on_end_frame() override;

 protected:
  win_piece(double dx, double dy) : dx_(dx), dy_(dy) {}

 private:
  double dx_, dy_;
};

class win_title : public win_piece {
 public:
  win_title() : win_piece(0, 32) {}
  void on_create() override;
  void on_frame() override;
};

class deaths_panel : public win_piece {
 public:
  deaths_panel() : win_piece(230, 240) {}
  void on_frame() override;
};

// The number of deaths, in red, on the panel.
class deaths_count : public Entity {
 public:
  void on_end_frame() override;
  void on_draw() override;
};

// Writes the next level's unlock marker and opens the level select.
class next : public win_piece {
 public:
  next() : win_piece(156, 384) {}
  void on_input() override;
  void on_touch(Entity& other) override;
};

// Back to the title scene.
class win_menu : public win_piece {
 public:
  win_menu() : win_piece(64, 384) {}
  void on_touch(Entity& other) override;
};

// The pointer as an entity, so the win buttons can be touched by it. It
// follows the pointer every frame and has a mask only while the left button
// or a finger is down: a click or tap activates a button, a mouse merely
// resting over one does not.
class cursor : public Entity {
 public:
  int down = 0;  // 1 while the left button or a finger is down
  void on_create() override;
  void on_input() override;
  void on_draw() override {}
  void visit_fields(FieldVisitor& v) override { v.field("down", down); }
};

// The unlock itself: writes the marker of level `Which` under its key in
// Save.ini and opens the level select. For a `Which` outside two to nine
// nothing happens and false is returned.
bool unlock_next_level(World& w);

// A level is won from its goal touch on: leaving the win screen any other way
// than NEXT (MENU, a restart, the pause scene and its quit, closing the game)
// still unlocks the next level. The marker is written only when Save.ini does
// not hold it already, by the same rule and marker as NEXT, so NEXT's own
// write stays the only one a press of it makes. Does nothing unless the
// current scene's goal was reached (a win_follow is there).
void keep_won_level(World& w);

}  // namespace zt
