// The loading screen (a swinging bar trailing smoke, then a flyer and the
// next scene), the "nothing to load" prompt and the blinking arrow that fires.
#pragma once
#include "runtime/entity.h"

namespace zt {

class load_bar : public Entity {
 public:
  int rotate = 0;        // 0 while turning counter-clockwise, 1 while turning back
  double grav_dir = 0;   // the smoke's gravity direction
  int system = -1, type = -1;
  void on_create() override;
  void on_frame() override;
  void on_timer(int n) override;
  void on_scene_end() override;
  void visit_fields(FieldVisitor& v) override;
};

// Flies left across the screen; its timer moves the game on. It also reloads
// the profile name as stored (without the suffix the name box adds).
class fweee : public Entity {
 public:
  void on_create() override;
  void on_timer(int n) override;
  void on_leave_scene() override { destroy(); }
};

class no_save : public Entity {
 public:
  void on_create() override;
  void on_timer(int n) override;
  void on_input() override;
};

class arrow_one : public Entity {
 public:
  double xxx = 384;  // its x offset within the view
  void on_create() override;
  void on_timer(int n) override;
  void on_end_frame() override;
  void on_input() override;
  void visit_fields(FieldVisitor& v) override { v.field("xxx", xxx); }
};

// Flies right until it is out of the scene, and goes then: the pad fires
// one arrow in flight at a time, not one for the whole visit.
class arrow_choose : public Entity {
 public:
  void on_create() override { vel_x = 12; }
  void on_leave_scene() override { destroy(); }
};

}  // namespace zt
