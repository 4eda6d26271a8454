// The runner and everything around it: the running byte, the camera follow,
// the time rewind, death and respawn, checkpoints, the level controller and
// the pause scene. Other subsystems include this to read or create these kinds.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>
#include "runtime/entity.h"

namespace zt {

// ---- Camera -------------------------------------------------------------------
// Eases view 0 toward `e` by 5% of the remaining distance: with a lead of 100
// pixels in the run direction (levels, editor), or centred (title).
void Cameras(const Entity& e);
void Cameras1(const Entity& e);

// ---- Region sleep ---------------------------------------------------------------
// Wakes everything, puts to sleep every entity outside the view but `caller`,
// then wakes every entity of the keep list.
void region_sleep(const Entity& caller, std::initializer_list<const char*> keep);

// ---- The running byte -------------------------------------------------------------
class player : public Entity {
 public:
  // Tuning: run step, jump speed, gravity, fall cap and look-ahead.
  static constexpr double kRunStep = 4;
  static constexpr double kLookAhead = 6;
  static constexpr double kJumpSpeed = 6;
  static constexpr double kGravity = 0.5;
  static constexpr double kFallCap = 10;
  static constexpr double kTiltStep = 0.2;
  static constexpr double kTiltTurn = 40;
  static constexpr double kBoost = -4;
  static constexpr int kTrailPerFrame = 5;

  int left = 0, right = 1;
  int movement = 1;
  int rotate_direction = 0;
  int time_travel = 0;
  int grav = 0;
  double gravD = 270;
  double grav_collision = 1;
  double grav_jump = -6;
  double ac = kRunStep;
  int jump = 1;
  double salto = 0;
  int Sname = -1, tail = -1;         // trail particle system and type
  std::vector<double> time_path;     // recorded samples: x0, y0, x1, y1, ...

  void on_create() override;
  void on_timer(int n) override;
  void on_input() override;
  void on_frame() override;
  void on_touch(Entity& other) override;
  void on_destroy() override;
  void on_scene_end() override;
  void on_draw() override {}  // the trail is its whole look
  void visit_fields(FieldVisitor& v) override;

  // The trail's colours: c1 -> c2 -> c3, or reversed while rewinding.
  void set_trail_colours(bool reversed);

 protected:
  // Before each run test: player1 swings the tilt as it runs.
  virtual void run_swing(int /*verso*/) {}
  // Reaching the goal: player clears every player, player1 only itself.
  virtual void leave_for_goal();
  void landing_rule(Entity& other, bool flipped);
  void tilt(double amount);  // in the sense of the right key
};

// A placed variant that swings the camera while it runs by itself.
class player1 : public player {
 protected:
  void run_swing(int verso) override;
  void leave_for_goal() override;
};

// The on-screen Escape button each player creates (touch screens).
class control : public Entity {
 public:
  double gui_width = 480, gui_height = 640;
  void on_create() override;
  void on_draw() override {}
  void on_overlay() override;
  void visit_fields(FieldVisitor& v) override;
};

// ---- Time rewind ------------------------------------------------------------------
// Gives `p` a new, empty recording and restarts the recorder.
void time_mech_create_main(player& p);
// One recorder step asking for `n` samples per second.
void time_mech_step(World& w, double n);
// One rewind step for every member of the time_back_parent family.
void time_mech_back(World& w);

// ---- Death, respawn and checkpoints --------------------------------------------------
// The start marker: falls onto the floor, leaves the respawn point and the player.
class player_start : public Entity {
 public:
  int Sname = -1, firework = -1;
  void on_create() override;
  void on_scene_start() override;
  void on_frame() override;
  void on_touch(Entity& other) override;
  void on_destroy() override;
  void on_scene_end() override;
  void on_draw() override {}
  void visit_fields(FieldVisitor& v) override;

 private:
  void build_trail();
};

// The respawn point; at most one at a time.
class move_to_me : public Entity {
 public:
  void on_touch(Entity& other) override;
  void on_draw() override;
};
// The colour a checkpoint lights up in when it is touched.
inline constexpr Colour kCheckpointLit = 0x60FF50;  // green

// The ghost: flies home to the respawn point while the view shakes.
class player_die : public Entity {
 public:
  static constexpr double kSpeed = 15;
  static constexpr int kShakeFrames = 9;
  int shake = 0;
  int Sname = -1, firework = -1;
  void on_create() override;
  void on_timer(int n) override;
  void on_frame() override;
  void on_destroy() override;
  void on_scene_end() override;
  void on_draw() override {}
  void visit_fields(FieldVisitor& v) override;
};

// The death burst of coloured rays.
class line : public Entity {
 public:
  double direction = 0;  // heading of the first ray (the burst does not move)
  double lines = 10, line_width = 5;
  double color = 16777215;
  void on_create() override;
  void on_frame() override;
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override;
};

// A glowing body left where the player died; counts the death.
class dead_bodies : public Entity {
 public:
  int appear = 0;
  int Sboom = -1, boom = -1;
  void on_create() override;
  void on_frame() override;
  void on_scene_end() override;
  void on_draw() override {}
  void visit_fields(FieldVisitor& v) override;
};

// Moves the respawn point to itself when the player touches it; works once.
class checkpoint : public Entity {
 public:
  int appear = 0, image_choose = 0;
  void on_create() override;
  void on_frame() override;
  void on_touch(Entity& other) override;
  void visit_fields(FieldVisitor& v) override;
};

// A white flash over the view, fading in 100 frames.
class wight_bg : public Entity {
 public:
  double color = 16777215;
  void on_create() override;
  void on_frame() override;
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override;
};

// The player's frozen white copy while a dialogue runs.
class player_talking : public Entity {
 public:
  int Sname = -1, tail = -1;
  void on_create() override;
  void on_frame() override;
  void on_scene_end() override;
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override;
};

// ---- Level controller and pause ----------------------------------------------------------
// The file the pause snapshot goes to: the profile name made safe, then ".bin".
std::string pause_snapshot_file();
// The file a resume loads: the pause file, or one kept under the naming of
// earlier versions when only that one is there.
std::string pause_snapshot_to_resume(const World& w);

// Draws the entity's sprite as whole tiles over its scaled box, so a wall
// stretched in the layout shows as a stack of tiles, never one smeared
// tile. `sprite` -1: the entity's own. Drawing only.
// `vary`: each tile takes a frame from its place in the grid, so a wall of
// tiles does not look stamped.
void draw_whole_tiles(Entity& e, int sprite = -1, bool vary = false);
// The sprite `base` + "_" + the current level's theme (spr_wall_lime ...).
int themed_sprite(World& w, const char* base);
// The level's backdrop: faint parallax layers in its colours over the
// background colour, covering the whole view, past the level's ends too.
void draw_level_backdrop(World& w);

class go : public Entity {
 public:
  int can_rotate = 0;
  void on_create() override;
  void on_frame() override;
  void on_scene_start() override;
  void on_input() override;
  void on_draw() override { draw_level_backdrop(*world); }
  void visit_fields(FieldVisitor& v) override;
};

class paused : public Entity {
 public:
  double gui_width = 720, gui_height = 1240;
  void on_create() override;
  void on_input() override;
  void visit_fields(FieldVisitor& v) override;
};

// Quit button of the pause scene.
class object163 : public Entity {
 public:
  void on_create() override;
  void on_input() override;
};
// Resume button of the pause scene.
class object164 : public Entity {
 public:
  void on_create() override;
  void on_input() override;
};
// A button that goes on to the next scene of the list.
class object165 : public Entity {
 public:
  void on_input() override;
};

// The pause screen's dressing: its backdrop, the heading, and which level
// waits with how many deaths so far. Draws only; the keys and buttons act.
class pause_card : public Entity {
 public:
  void on_draw() override;
};
// The name a player knows a level scene by ("LEVEL THREE", "YOUR LEVEL").
std::string level_display_name(const std::string& scene);

// The pause scene's quit: music and controller go, sounds stop, title opens.
void pause_quit(World& w);

// ---- The runner's own partners -------------------------------------------------------------

class wall : public Entity {  // the main wall: floors, ceilings, walls
 public:
  static constexpr bool draws_only = true;  // a run without draw lists skips its draw
  void on_draw() override { draw_whole_tiles(*this, themed_sprite(*world, "spr_wall"), true); }
};
class win : public Entity {  // the goal
 public:
  static constexpr bool draws_only = true;
  void on_draw() override { draw_whole_tiles(*this); }
};
class win_final : public Entity {  // the last level's goal
 public:
  static constexpr bool draws_only = true;
  void on_draw() override { draw_whole_tiles(*this); }
};
class push : public Entity {};        // pushes a touching player to the right
class jump_boost : public Entity {};  // gives the next pointer jump a boost

}  // namespace zt
