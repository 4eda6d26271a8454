// The name box: the user types a profile name (seeded with the stored one),
// sparks burst on each key and confetti rains. A submit stores the name and
// moves on to the customisation scene.
#pragma once
#include <string>
#include "runtime/entity.h"
#include "runtime/particles.h"

namespace zt {

// Empty, or 1 to 11 spaces and nothing else.
bool typed_name_is_blank(const std::string& s);
// The hidden name, in exactly one of its three spellings.
bool typed_name_is_hidden(const std::string& s);
// Cuts to at most `max` characters (never inside a UTF-8 character).
std::string cut_typed_name(const std::string& s, int max);

// The name boxes' particles (the profile box and the level-name box): the
// sparks a key press throws and the confetti that rains.
ParticleType namebox_spark_type();
ParticleType namebox_confetti_type();

class namebox : public Entity {
 public:
  int name_max = 7;
  int spark_system = -1, spark_type = -1;
  int confetti_system = -1, confetti_type = -1;

  void on_create() override;
  void on_timer(int n) override;
  void on_frame() override;
  void on_input() override;
  void on_animation_end() override;
  void on_draw() override;
  void on_scene_end() override;
  void visit_fields(FieldVisitor& v) override;

 private:
  // Enter, the end of the animation and a left press share one rule; only
  // the name used for a blank entry differs.
  void submit(const char* default_name);
  void submit_pad();
};

}  // namespace zt
