// What each editor marker becomes when a built level is played, and the
// tools of the editor's panel. This is the one table of the editor's choices;
// each line says why.
#pragma once
#include "state/save_files.h"
#include <array>
#include <string_view>
#include "state/roles.h"

namespace zt::editor {

// The snapshot of the editor, written while editing and read back when a
// play-test ends. One file for every slot.
inline constexpr const char* kSnapshotFile = save_files::kEditorSnapshot;

// The most of a damaged snapshot file kept aside.
inline constexpr size_t kMaxSavedLevel = 256u << 20;

// Frames between two autosaves of the editor.
inline constexpr int kAutosaveFrames = 9;

// The editor's grid step in pixels.
inline constexpr double kGrid = 32;

// The editor's scene, rm_level_creator_one (80 by 30 cells): every level it
// makes is of this size, and a shared level larger than it is none of its.
inline constexpr double kEditorSceneWidth = 80 * kGrid;
inline constexpr double kEditorSceneHeight = 30 * kGrid;

// Background colours: maroon while editing, black while a level is played.
inline constexpr int kEditBackground = 128;
inline constexpr int kPlayBackground = 0;

// A marker and the level kind it turns into on each of the two ways into
// play: `test` when Enter starts a play-test from the editor, `stored` when a
// slot's stored flag plays the level without the editor.
struct MarkerRole {
  const char* marker;
  const char* test;
  const char* stored;
};

inline constexpr std::array<MarkerRole, 5> kMarkerRoles = {{
    // The start marker drops to the floor and becomes the runner, as in
    // every level.
    {"put_player", "player_start", "player_start"},
    // The levels' own wall, so the runner lands on it and the start marker
    // stops on it.
    {"put_wall", roles::main_wall, roles::main_wall},
    // A play-test shows exactly what was placed: the still floor spike.
    // A stored level plays as a finished level, where the floor spikes
    // patrol their floor.
    {"put_spike", "spike", "spike_move"},
    // The still ceiling spike; the user cannot place this marker (the tool
    // cycle skips it) but a marker in the layout still converts.
    {"put_spike_2", "spike_down", "spike_down"},
    // A play-test's goal brings the editor back as it was. A stored level
    // ends with the levels' win sequence; the scene sets no level number,
    // so its "next" button unlocks nothing.
    {"put_win", "win_LC", roles::goal},
}};

// The tools: the value of `wtp`, the cursor's picture, the marker placed.
struct Tool {
  int wtp;
  const char* cursor_sprite;
  const char* marker;
};

inline constexpr std::array<Tool, 5> kTools = {{
    {0, "spr_player", "put_player"},
    {1, "spr_wall", "put_wall"},
    {2, "spr_spikes", "put_spike"},
    {3, "spr_spike_down", "put_spike_2"},
    {4, "spr_win", "put_win"},
}};

// The tool with this `wtp`, or nullptr.
inline const Tool* tool_for(double wtp) {
  for (const Tool& t : kTools)
    if (t.wtp == wtp) return &t;
  return nullptr;
}

// The next tool on A: 0, 1, 2, 4 and back to 0; the ceiling spike (3) is not
// in the cycle, and any other value stays as it is.
inline double next_tool(double wtp) {
  if (wtp == 0) return 1;
  if (wtp == 1) return 2;
  if (wtp == 2) return 4;
  if (wtp == 4) return 0;
  return wtp;
}

// The panel: one picture per tool of the cycle, in cycle order, drawn at the
// view's top-left corner. Its size decides where the cursor counts as over it.
inline constexpr const char* kPanelSprite = "spr_level_creator";
inline constexpr int kPanelWidth = 96;
inline constexpr int kPanelHeight = 96;
inline constexpr int kPanelFrames = 4;

}  // namespace zt::editor
