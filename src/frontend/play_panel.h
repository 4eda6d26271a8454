// The "Your way" screen of the title scene's options: music and effects
// loudness, the comfort options, the extra effects, the assists and the
// speedrun timer, kept in play.ini. It is no entity of the scene: opening and
// using it changes nothing the game simulates, so it stands beside the
// options panel without moving a single frame of a recorded run.
//
// Opened by its MORE button right of the Controls row, by O or the pad's
// north (Y) button while the options panel shows. Up and down (arrows, d-pad,
// stick) choose a row, left and right change it, Enter, Space or the south
// button toggle or step it; the pointer or a touch on a row's value does the
// same (the left half of a number lowers it). Escape, Backspace, the east
// button or BACK close it.
#pragma once
#include <string>
#include "runtime/world.h"

namespace zt {

// Installs the screen and the track-name banner in a world (setup_game does).
void install_play_panel(World& w);

// What the panel shows and does, for tests: whether it is open, the row with
// the focus, and each row's caption and value as drawn.
struct PlayPanelView {
  bool open = false;
  int focus = 0;
  std::string message;
  std::string banner;  // the track's name while it shows, else ""
};
PlayPanelView play_panel_view(World& w);

// Where the MORE button stands in the title scene.
inline constexpr double kMoreButtonX = 2320, kMoreButtonY = 576, kMoreButtonW = 104, kMoreButtonH = 32;

// The name shown for a background track, or "" for a sound that is none.
std::string track_title(int sound_number);

}  // namespace zt
