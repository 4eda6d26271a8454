// The level controls a player may rebind: each action has one key and one
// pad button, stored in controls.ini in the save area (never in Save.ini).
// The defaults are the game's own keys, so nothing changes until the player
// rebinds something. The second keys of the game (D, A and W) and the left
// stick always work as well, beside whatever is bound.
#pragma once
#include "state/save_files.h"
#include <array>
#include <string>
#include "runtime/input.h"

namespace zt {

class World;

enum class Action : int { RunRight, RunLeft, Jump, Rewind, Pause, Restart };
inline constexpr int kActions = 6;

struct Binding {
  Key key = K_NONE;
  int pad = PB_NONE;
};

struct Controls {
  std::array<Binding, kActions> bind = defaults();
  static std::array<Binding, kActions> defaults();
  Binding& operator[](Action a) { return bind[static_cast<size_t>(a)]; }
  const Binding& operator[](Action a) const { return bind[static_cast<size_t>(a)]; }
};

// The game-wide bindings.
Controls& C();

inline constexpr const char* kControlsFile = save_files::kControls;
// "Run right" ... as the Controls screen shows it.
const char* action_label(Action a);
// "Right arrow", "Shift", "A button", "D-pad left" ... as shown to the player.
std::string key_label(Key k);
std::string pad_label(int pad_button);

// Reads controls.ini (a missing or unreadable value keeps its default; a
// value that names no key, or one that clashes, puts every binding back to
// its default) and writes it back.
void load_controls(World& w);
bool save_controls(World& w);

// Whether an action still has its default key and pad button: the help
// texts keep their own words for the defaults and name the bound ones else.
bool is_default_binding(Action a);
// A key as a sentence names it: "the up arrow", "K", "Shift".
std::string key_in_words(Key k);

// Why `k` cannot be bound to `a`: it is another action's key, or a key the
// game keeps for itself; empty when it can.
std::string key_conflict(Action a, Key k);
std::string pad_conflict(Action a, int pad_button);

// Held or pressed this frame, by the bound key, the bound pad button or the
// fixed extras (D for run right, A for run left, the left stick for both).
bool action_held(const World& w, Action a);
bool action_pressed(const World& w, Action a);

}  // namespace zt
