// The player's own way of playing: volume, comfort, feel, assists and the
// speedrun timer, kept in a settings file of their own in the save area
// (play.ini). Every setting at its default gives the game as it always was.
#pragma once
#include <string>
#include "state/save_files.h"

namespace zt {

class World;

inline constexpr const char* kPlaySettingsFile = save_files::kPlaySettings;

struct PlaySettings {
  int music = 100;    // percent, 0 to 100 in steps of 10
  int effects = 100;  // percent, 0 to 100 in steps of 10
  bool reduce_flashing = false;
  bool safe_hazards = false;
  bool large_text = false;
  bool extra_effects = false;  // off by default: the game as it always was until the player turns them on
  int speed = 100;  // percent of the frame rate, 50 to 100 in steps of 10 (an assist below 100)
  bool invincible = false;
  bool timer = false;  // the speedrun timer over the level
  std::string livesplit;  // HOST:PORT of a LiveSplit Server to follow the game ("": none)

  bool assisted() const { return speed < 100 || invincible; }
  bool operator==(const PlaySettings&) const = default;
};

// The settings in `save_dir`; a missing file gives the defaults, a damaged
// one the defaults too, and is kept aside as play.ini.damaged. Values out of
// range or between steps are brought to the nearest allowed one.
PlaySettings load_play_settings(const std::string& save_dir);
// Writes them (crash-safe), keeping what else the file holds (a LiveSplit
// server set by hand when `s` names none); false if the write failed.
bool save_play_settings(const std::string& save_dir, const PlaySettings& s);

// The settings the world runs with (its presentation and assists). Applying
// them sets both and the platform's loudness; done at start-up and on every change.
PlaySettings play_settings(const World& w);
void apply_play_settings(World& w, const PlaySettings& s);

// Reads the save area's settings into the world (setup_game calls it).
void install_play_settings(World& w);

}  // namespace zt
