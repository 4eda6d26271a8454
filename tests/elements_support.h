// Shared set-up of the level-element tests: a stand-in member of the master
// family whose box the tests place exactly, and an empty scene to build on.
#pragma once
#include "runtime/assets.h"
#include "runtime/kinds.h"
#include "test_support.h"

namespace zt::test {

// A still 32x32 box (origin at its top-left) that counts as the player's
// presence for distance and below tests.
class t_presence : public Entity {};

inline void register_element_test_kinds() {
  if (Kinds::get().find("t_presence")) return;
  add_sprite({.name = "spr_t_presence", .width = 32, .height = 32, .bbox_right = 32, .bbox_bottom = 32});
  Kinds::get().add<t_presence>({.name = "t_presence", .families = {"master"}, .sprite = "spr_t_presence"});
  Kinds::get().finalise();
}

// Sounds the elements play, declared if the catalogue has not done so, so that
// the trace shows every play.
inline void declare_element_sounds() {
  for (const char* s : {"snd_shoot", "snd_crunchy", "snd_cancel"})
    if (sound_index(s) < 0) add_sound({.name = s, .seconds = 0.2});
}

class ElementsTest : public ::testing::Test {
 protected:
  TestWorld t;
  World& w = t.w;

  void SetUp() override {
    register_element_test_kinds();
    declare_element_sounds();
    t.add_empty_scene("t_elements", 4000, 2000);
    t.start("t_elements");
  }

  template <class T = Entity>
  T* make(const char* kind, double x, double y) {
    return static_cast<T*>(w.create(kind, x, y));
  }
  int sounds(const std::string& name) const {
    int n = 0;
    for (const auto& e : t.events("sound"))
      if (e["name"] == name && e["action"] == "play") ++n;
    return n;
  }
};

}  // namespace zt::test
