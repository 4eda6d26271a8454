// Shared bits of the music, advert, notification and rating tests.
#pragma once
#include <string>
#include <vector>
#include "runtime/assets.h"
#include "services/clock.h"
#include "test_support.h"

namespace zt::test {

// The sounds these tests listen for, declared here when the sound catalogue
// does not have them, so the frame-based sound model can play them.
inline void ensure_service_sounds() {
  struct S { const char* name; int number; double seconds; };
  const S sounds[] = {{"track_a", 23, 60}, {"track_b", 24, 60}, {"track_c", 25, 60},
                      {"snd_unity", 26, 60}, {"snd_timelapse", 27, 60}, {"snd_Wolm", 28, 60},
                      {"snd_title_selected", -1, 0.3}, {"snd_title_choose", -1, 0.2}};
  for (const S& s : sounds) {
    if (sound_index(s.name) >= 0) continue;
    SoundDef d;
    d.name = s.name;
    d.number = s.number;
    d.seconds = s.seconds;
    d.music = s.number >= 23;
    add_sound(d);
  }
}

// A world with a fixed clock: 14 Nov 2023 22:13:20 UTC.
class ServicesTest : public ::testing::Test {
 protected:
  static constexpr double kNow = 1700000000;
  void SetUp() override {
    ensure_service_sounds();
    services::game_clock().set(kNow);
    tw = std::make_unique<TestWorld>();
  }
  void TearDown() override { services::game_clock().use_system(); }

  // "service" trace events with the given call name.
  std::vector<nlohmann::json> calls(const std::string& call) const {
    std::vector<nlohmann::json> out;
    for (auto& e : tw->events("service"))
      if (e["call"] == call) out.push_back(e);
    return out;
  }
  std::vector<std::string> debug_lines() const {
    std::vector<std::string> out;
    for (auto& e : calls("debug_log")) out.push_back(e["text"].get<std::string>());
    return out;
  }

  std::unique_ptr<TestWorld> tw;
};

}  // namespace zt::test
