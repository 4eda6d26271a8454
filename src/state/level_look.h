// Each level's own look within the glowing style: a palette of two colours,
// a pattern for its wall tiles, and the shapes of its backdrop. One table,
// read by the kinds that draw in the theme's colours and by the painters.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zt {

enum class TilePattern { Circuit, Brick, Crate, Hex, Chevron, Crystal, Rim, Studs };
enum class Skyline { Towers, Hills, Domes, Spires, Arches, Crystals, Waves, Palace };

struct LevelLook {
  const char* theme;    // names the painted sprites: spr_wall_<theme>, spr_bd_far_<theme> ...
  uint32_t main, accent;  // 0xRRGGBB
  TilePattern tiles;
  Skyline skyline;
};

// The look of a scene: its level's own, or the first level's for any
// other scene (the editor's test level, fixtures).
inline const LevelLook& level_look(std::string_view scene) {
  static const LevelLook kLooks[] = {
      {"cyan", 0x38E8FF, 0x3A6BFF, TilePattern::Circuit, Skyline::Towers},   // level_one
      {"lime", 0x7CFF4A, 0x1EC8A0, TilePattern::Brick, Skyline::Hills},      // level_two
      {"amber", 0xFFB02A, 0xFFE46A, TilePattern::Crate, Skyline::Domes},     // level_three
      {"violet", 0xB05CFF, 0xFF4FD2, TilePattern::Hex, Skyline::Spires},     // level_four
      {"rose", 0xFF5CC8, 0x8A6BFF, TilePattern::Chevron, Skyline::Arches},   // level_five
      {"ice", 0xA8E4FF, 0xFFFFFF, TilePattern::Crystal, Skyline::Crystals},  // level_six
      {"ocean", 0x4A78FF, 0x28FFD0, TilePattern::Rim, Skyline::Waves},       // level_seven
      {"royal", 0xFFE04A, 0xE2C8FF, TilePattern::Studs, Skyline::Palace},    // level_eight
  };
  static const char* const kScenes[] = {"level_one",  "level_two", "level_three", "level_four",
                                        "level_five", "level_six", "level_seven", "level_eight"};
  for (int i = 0; i < 8; ++i)
    if (scene == kScenes[i]) return kLooks[i];
  return kLooks[0];
}

// Every look, for the painters.
inline const LevelLook* all_level_looks(int& count) {
  static const char* const kScenes[] = {"level_one",  "level_two", "level_three", "level_four",
                                        "level_five", "level_six", "level_seven", "level_eight"};
  // Made once (painters on several threads read it at the same time).
  static const std::array<LevelLook, 8> looks = [] {
    std::array<LevelLook, 8> a{};
    for (int i = 0; i < 8; ++i) a[static_cast<size_t>(i)] = level_look(kScenes[i]);
    return a;
  }();
  count = 8;
  return looks.data();
}

}  // namespace zt
