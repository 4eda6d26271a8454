// Helpers shared by the win-screen and level-select tests.
#pragma once
#include <string>
#include <vector>
#include "runtime/assets.h"
#include "runtime/world.h"
#include "test_support.h"

namespace zt::test {

// The sounds the progression kinds play, declared if the catalogue has not
// (an unknown sound stays silent and leaves no trace to check).
inline void ensure_progression_sounds() {
  for (const char* name : {"snd_title_choose", "snd_no_level", "snd_win"}) {
    if (sound_index(name) >= 0) continue;
    SoundDef d;
    d.name = name;
    d.seconds = 0.2;
    add_sound(d);
  }
}

// How many times a sound was started, from the trace.
inline int plays_of(const TestWorld& t, const std::string& sound) {
  int n = 0;
  for (const auto& e : t.events("sound"))
    if (e["action"] == "play" && e["name"] == sound) ++n;
  return n;
}

// Writes under "Unlocked" in Save.ini as the trace records them.
inline std::vector<nlohmann::json> unlock_writes(const TestWorld& t) {
  std::vector<nlohmann::json> out;
  for (const auto& e : t.events("ini"))
    if (e["section"] == "Unlocked") out.push_back(e);
  return out;
}

// Clicks the middle of an entity's box in the next frame.
inline void click_on(TestWorld& t, const Entity& e) {
  const Entity::Box b = e.box();
  t.script("0 click " + std::to_string((b.l + b.r) / 2) + " " + std::to_string((b.t + b.b) / 2));
}

}  // namespace zt::test
