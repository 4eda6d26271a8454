// Levels that carry their proof. A play-test in the editor that reaches the
// goal is replayed at once, headless, as the level a player would get (the
// markers turned into the level kinds, from the view the play-test began in);
// when that replay reaches the goal too, the level is kept with its run
// (records/editor/slot<N>.tmj). E while editing exports it as one Tiled map
// into the save area's exports/ folder: the layout as objects, the run as the
// map property "zantrel_proof" (a run record: the winning input, the random
// generator's state, the level's hash). Importing such a file replays its
// proof headless and takes it into a free slot (levels/slot<N>.tmj) only
// when the hash matches and the run reaches the goal; nothing is overwritten.
#pragma once
#include <atomic>
#include "state/notice_plate.h"
#include "runtime/save_area.h"
#include <optional>
#include <string>
#include <vector>
#include "progression/runs.h"
#include "runtime/scene.h"

namespace zt {

class World;

// The scene name every shared level carries (it never names a listed scene).
inline constexpr const char* kSharedLevelName = "user_level";

struct SharedCheck {
  bool ok = false;
  std::string message;  // one line: why it was refused, or what the proof showed
  int64_t frames = 0;   // frames to the goal
  int deaths = 0;
  double frame_rate = 50;
  std::optional<SceneDef> def;
};

// A check on its way, watched from another thread: how far the proof's replay
// has gone (0 to 1), and a request to stop it.
struct CheckProgress {
  std::atomic<double> done{0};
  std::atomic<bool> cancel{false};
};

// The frame rate a shared level plays at: the editor's scene sets none, so
// it runs at the rate the title set on the way there.
inline constexpr double kSharedLevelFrameRate = 50;

// Checks a shared level: readable, a Tiled map of only the editor's level
// kinds laid out as the editor lays them (within its scene, on its grid, one
// of a kind to a place), with a proof whose hash is the level's, whose state
// and frame rate are a real run's, whose length times the level's objects
// stays within what a check replays, and whose run, replayed headless,
// reaches the goal. The one check of a shared level: the import, a dropped
// file, `zantrel --check-level` and the level server all come here. It
// touches no file; bounded, it ends within seconds whatever the text holds.
SharedCheck check_shared_level_text(const std::string& text, CheckProgress* progress = nullptr);
// The same checks of the level alone, its proof not looked at: what the
// replay viewer asks of a shared level before it plays one.
SharedCheck check_shared_level_layout(const std::string& text);
SharedCheck check_shared_level_file(const std::string& path, CheckProgress* progress = nullptr);
// A shared level's file read for checking: its text, or why it cannot be.
std::optional<std::string> read_shared_level(const std::string& path, std::string& why);

struct ImportResult {
  bool ok = false;
  std::string message;
  std::string stored;  // where it went
};

// The proof a shared level carries, as a record (not checked against the level).
std::optional<RunRecord> shared_level_proof(const std::string& text);

// Checks `path` and, when it holds, copies it into the first free slot.
ImportResult import_shared_level(const SaveArea& area, const std::string& path);
// The second half of an import: a level whose check `c` holds, kept in the
// first free slot.
ImportResult keep_shared_level(const SaveArea& area, const std::string& path, const std::string& text,
                               const SharedCheck& c);

// Writes the level proven in the editor's slot `slot` (its last won
// play-test) to `path`, which must not exist yet.
ImportResult export_proven_level(const SaveArea& area, int slot, const std::string& path);

// The Tiled map of a level: the layout's objects in order, the scene size and
// first view, and the proof when there is one.
std::string shared_level_json(const std::vector<Placed>& layout, double width, double height, const View& view,
                              const std::string& proof);

std::string shared_levels_dir(const std::string& save_dir);  // levels/
std::string exports_dir(const std::string& save_dir);        // exports/

// The editor's side: once a frame it follows the editor (the level's proof,
// E to export) and draws its notices over the play.
void install_editor_share(World& w);
void editor_share_input(World& w);
void editor_share_draw(World& w);
// The editor's creation code: an imported level of the current slot is laid
// out as markers.
void open_imported_level(World& w);
// A message over the play for a few seconds (an import, an export).
void show_notice(World& w, const std::string& text);

}  // namespace zt
