// The glowing characters of the story, the final credits and the hidden scene.
#pragma once
#include <string>
#include "runtime/entity.h"
#include "story/text.h"

namespace zt {

// A character that leaves a flare trail: its own particle system (depth -9)
// and type, 5 particles a frame at its position, cleared at scene end.
class trail_character : public Entity {
 public:
  int trail_system = -1, trail_type = -1;
  void on_frame() override;
  void on_scene_end() override;
  void on_destroy() override;
  // The character's figure (a body and a face of its own) over its trail.
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override;

 protected:
  void make_trail(double size, Colour c1, Colour c2, Colour c3);
};

// The king: stands still, sparkling yellow puffs.
class king : public trail_character {
 public:
  void on_create() override;
  void on_frame() override;
};

// The king's subject: walks right from its creation; leaving the scene on
// either side moves the game to the next scene.
class lory : public trail_character {
 public:
  static constexpr double kWalk = 3;
  void on_create() override;
  void on_leave_scene() override;
};

// A big glowing core drifting straight up or down, bouncing off barriers.
class core : public trail_character {
 public:
  static constexpr double kSpeed = 3;
  void on_create() override;
  void on_touch(Entity& other) override;
};

// A small glowing bystander that vanishes in blue smoke.
class jack : public trail_character {
 public:
  void on_create() override;
  void on_leave_scene() override;
  void on_destroy() override;
};

// A creature that fades in near the player and leaps away after its talk.
class malrus : public Entity {
 public:
  int appear = 0, image_choose = 0;
  double dir = 0;
  void on_create() override;
  void on_frame() override;
  void on_leave_scene() override;
  void on_destroy() override;
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override;
};

// The hidden scene's figure: it shakes and grows while no dialogue runs.
class scary : public Entity {
 public:
  int shake = 0;
  static constexpr double kGrowth = 0.1;
  static constexpr double kSecondTextScale = 2.3;
  void on_create() override;
  void on_timer(int n) override;
  void on_frame() override;
  void visit_fields(FieldVisitor& v) override { v.field("shake", shake); }
};

// The hidden scene's second text, made once the figure has grown enough.
class text_scary_2 : public Entity {
 public:
  Typewriter tw;
  void on_create() override;
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override { tw.visit(v); }
};

// The way out of the hidden scene: Escape or Enter goes back to the title.
// It shows a faint hint at the bottom of the screen.
class scary_exit : public Entity {
 public:
  void on_input() override;
  void on_draw() override {}
  void on_overlay() override;
};

// The final credits: they roll up the screen and return to the title once
// they have wholly left the scene.
// What stands behind a story scene: a painted setting (`place` names it:
// "throne", "galaxy", "stars") held to the view, behind everything.
class story_setting : public Entity {
 public:
  std::string place = "stars";
  void on_draw() override;
  void visit_fields(FieldVisitor& v) override { v.field("place", place); }
};

class credits_final : public Entity {
 public:
  static constexpr double kSpeed = 2;
  static constexpr double kLineStep = 28;
  void on_create() override;
  void on_draw() override;
  void on_leave_scene() override;
  // The credits height in pixels: the mask spans it, so "left the scene"
  // means every line is gone.
  static double height();
};

}  // namespace zt
