// Setting up a world as the game: kinds, sprites, sounds, the scene list with
// its layouts and creation code, and GameState.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "runtime/world.h"

namespace zt {

// The scene list in order. Layouts come from assets/scenes/<name>.tmj; a scene
// without a file gets an empty placeholder layout.
const std::vector<std::string>& scene_order();

// The folder holding scene layouts and asset overrides: ZANTREL_ASSETS when
// set, else the installed data folder beside the program
// (bin/../share/zantrel), else the source tree's assets/.
std::string asset_dir();

// Whether `dir` holds the scene layouts and each one can be read; false with
// a one-line error naming the folder.
bool check_asset_dir(const std::string& dir, std::string& error);
// Whether a scene of the list comes from a layout file (all but the start-up scene).
bool scene_has_layout(const std::string& name);

struct GameSetup {
  std::string save_dir = ".";
  std::string asset_dir;  // empty: the built-in default
  std::string extra_scene_file;  // --scene-file
  // A replay's world (a ghost, a proof being checked, the replay viewer's):
  // the scene layouts the game last loaded are reused, none is read again,
  // and the save area is kept in memory, so it touches no file.
  bool replay_world = false;
};

// The game's scene layouts as the last setup_game read them from the data
// folder (shared, never changed: worlds on any thread may read them), or
// null before any.
std::shared_ptr<const std::vector<SceneDef>> loaded_game_layouts();

// Makes `w` the game: registers every kind, loads the scene list, attaches
// creation code and GameState. Returns false with a one-line error (for
// example an unreadable --scene-file).
// With an extra scene file, `extra_scene_name` (if given) receives the name
// of the scene it holds. A file whose scene would replace the start-up
// scene is refused.
// `data_fault` (if given) is set when the fault is in the game data (a
// layout of the data folder that cannot be read), not in the extra file.
bool setup_game(World& w, const GameSetup& s, std::string& error, std::string* extra_scene_name = nullptr,
                bool* data_fault = nullptr);

// Loads one more layout (--scene-file) into the scene list, in place of a
// scene of the same name; false with a one-line error, the list unchanged.
bool load_extra_scene(World& w, const std::string& file, std::string& error, std::string& scene_name);

// Creation code that sets Which and the frame rate from the scene's layout
// (its map properties which and frame_rate), read as the scene starts.
void add_layout_creation_code(World& w, const std::string& scene);

// Adds creation code to a scene, run after the scene table's own row (the
// portal tables of level_four and level_six, for example). Call it from a
// subsystem's register function.
void add_scene_code(const std::string& scene, CreationCode fn);

// Resets GameState to its values at the very start of a run (tests).
void reset_game_state();

}  // namespace zt
