// The endless miniature of the game behind the title menu (and the preview of
// the customisation scene): a glowing byte stands on a floor while walls,
// spikes and jump pads scroll past from right to left.
#pragma once
#include "runtime/entity.h"

namespace zt {

// A byte with a particle trail in the player's chosen look; it jumps when a
// jump pad asks it to.
class title_player : public Entity {
 public:
  int jump = 0;      // 1 while a jump is wanted
  int system = -1;   // its particle system
  int type = -1;     // its trail's particle type
  void on_create() override;
  void on_timer(int n) override;
  void on_frame() override;
  void on_touch(Entity& other) override;
  void on_scene_end() override;
  void visit_fields(FieldVisitor& v) override;
};

// Shared by the byte and the customisation preview: the trail type by the
// trail recipe drifting left (gravity 0.3 toward 180) from the stored look.
int make_title_trail_type(World& w);
// Standing and jumping: gravity while there is air below; a wanted jump
// starts only from the ground.
void title_byte_gravity(Entity& e);
// After the runtime put the byte back from a solid floor: stop the motion
// that would run into it.
void title_byte_land(Entity& e);

// Moves a scroller that left the scene back in at the opposite edge: its
// position moves by the scene's size plus its sprite's size.
void wrap_around(Entity& e);

class title_wall_move : public Entity {
 public:
  int appear = 1, image_choose = 1;
  void on_create() override;
  void on_frame() override;
  void on_leave_scene() override;
  void visit_fields(FieldVisitor& v) override {
    v.field("appear", appear);
    v.field("image_choose", image_choose);
  }
};

class title_spikes_move : public Entity {
 public:
  void on_create() override;
  void on_leave_scene() override;
};

class title_player_jump : public Entity {
 public:
  void on_create() override;
  void on_leave_scene() override;
  void on_touch(Entity& other) override;
};

// Still blocks that flicker between their frames. wall_title is also the
// solid floor of the byte and of the customisation preview.
class flicker_block : public Entity {
 public:
  void on_create() override;
  void on_timer(int n) override;
  void on_frame() override;
  void on_leave_scene() override;
};
class wall_title : public flicker_block {};
class spikes_title : public flicker_block {};

}  // namespace zt
