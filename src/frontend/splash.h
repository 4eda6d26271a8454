// The splash before the title: the logo scene, the maker's card and the title
// card. Everything is driven by timers counted in frames; nothing reads input.
#pragma once
#include "runtime/entity.h"

namespace zt {

// The logo: grows in while the jump animation plays and sparks flash about.
class logo : public Entity {
 public:
  void on_create() override;
  void on_timer(int n) override;
};

// The jumping figure over the logo: steps through frames 1, 2, 3 on its timers
// and then fades out (without end: alpha keeps falling).
class logo_jump : public Entity {
 public:
  int disappear = 0;  // 1 once the fade-out runs
  void on_create() override;
  void on_timer(int n) override;
  void on_frame() override;
  void visit_fields(FieldVisitor& v) override { v.field("disappear", disappear); }
};

// A spark that flashes once at a random free spot, then again after each jump.
class title_jump_spark : public Entity {
 public:
  void on_create() override;
  void on_timer(int n) override;
  void on_touch(Entity& other) override;
  void on_animation_end() override;
};

// Moves `e` to a random free spot of the scene: up to 100 whole-pixel tries
// with its box wholly inside the scene; it stays put if none is free.
void jump_to_random_free_spot(Entity& e);

// The maker's card: fades in, holds, fades out, then brings the title card.
class quorv_presents : public Entity {
 public:
  int minus = 0;  // 1 while fading out
  void on_create() override;
  void on_timer(int n) override;
  void on_frame() override;
  void visit_fields(FieldVisitor& v) override { v.field("minus", minus); }
};

// The game's title card: fades in at half the card's pace, then the title scene.
class game_title : public Entity {
 public:
  void on_create() override;
  void on_timer(int n) override;
  void on_frame() override;
};

// A second, animated title card that stands in a layout (the title scene's
// start area), drawn above the ordinary entities.
class game_title_2 : public Entity {
 public:
  void on_create() override;
};

}  // namespace zt
