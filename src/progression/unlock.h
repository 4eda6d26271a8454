// The unlock markers of levels two to nine: winning a level writes the next
// level's marker into Save.ini, and the level select opens a level only when
// its key holds exactly that marker. Both sides take the values from here.
//
// The markers are fixed forever: changing one would lock the level again for
// every player whose save file holds the old value.
#pragma once
#include <array>
#include <string_view>

namespace zt {

// unlock_marker[level - 2] for levels two to nine. Mixed case on purpose: the
// comparison is exact, so a hand-edited value in another case stays locked.
inline constexpr std::array<std::string_view, 8> unlock_marker = {
    "Zt2-Amber-Gate",  "Zt3-Cobalt-Gate", "Zt4-Ember-Gate", "Zt5-Jade-Gate",
    "Zt6-Onyx-Gate",   "Zt7-Coral-Gate",  "Zt8-Frost-Gate", "Zt9-Nova-Gate",
};

namespace unlock_detail {
constexpr bool markers_sound() {
  for (size_t i = 0; i < unlock_marker.size(); ++i) {
    if (unlock_marker[i].empty()) return false;
    for (size_t j = i + 1; j < unlock_marker.size(); ++j)
      if (unlock_marker[i] == unlock_marker[j]) return false;
  }
  return true;
}
}  // namespace unlock_detail
static_assert(unlock_detail::markers_sound(), "each level needs its own non-empty marker");

// The section of Save.ini that holds the markers.
inline constexpr std::string_view unlock_section = "Unlocked";

// The key under "Unlocked" for levels two to nine (index level - 2).
inline constexpr std::array<std::string_view, 8> unlock_key = {
    "Level Two:",   "Level Three:", "Level Four:",  "Level Five:",
    "Level Six:",   "Level Seven:", "Level Eight:", "Level Nine:",
};

// True for the levels that carry a marker.
constexpr bool has_unlock_marker(int level) { return level >= 2 && level <= 9; }

// The marker and key of a level; empty outside two to nine.
constexpr std::string_view marker_of(int level) {
  return has_unlock_marker(level) ? unlock_marker[static_cast<size_t>(level - 2)] : std::string_view{};
}
constexpr std::string_view unlock_key_of(int level) {
  return has_unlock_marker(level) ? unlock_key[static_cast<size_t>(level - 2)] : std::string_view{};
}

}  // namespace zt
