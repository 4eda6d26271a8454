// How the game is shown and heard, beside what it simulates. Nothing here is
// read by a frame's simulation: the same input gives the same world whatever
// these hold. The player's own settings fill it in (services/play_settings).
#pragma once
#include <vector>

namespace zt {

struct Presentation {
  double music_volume = 1;    // 0 to 1
  double effects_volume = 1;  // 0 to 1
  // How much of the view's turn is shown (1: all of it). The world's view
  // keeps its angle; only the picture handed to the platform is turned less.
  double view_turn = 1;
  bool calm_flashes = false;   // no full-view flashes, no strobing colours
  bool safe_hazards = false;   // hazards in a palette told apart by every kind of colour vision, with a mark of their own
  bool large_text = false;     // dialogue text larger, on plates of high contrast
  bool extra_effects = true;   // landing dust, squash and stretch, jump and landing sounds, rewind cue, pause fade
  double pace = 1;  // a windowed game runs at this share of its frame rate
  bool timer = false;  // the speedrun timer over the level
  // Sprites drawn in place of others (by index; -1 or past the end: itself),
  // the colour-safe hazards' copies while that option is on.
  std::vector<int> sprite_swap;
};

// Assists change what a frame does; a run made with one is kept apart from
// the records.
struct Assists {
  bool invincible = false;  // deadly things do not kill
  bool practice = false;    // practice mode: a death goes back to the last flag (never a record)
  bool any() const { return invincible || practice; }
};

}  // namespace zt
