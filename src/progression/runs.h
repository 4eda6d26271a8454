// Runs kept to be seen again. Every attempt at a level is recorded as the
// input it took, in the input-script format, together with what makes it
// replay exactly: the random generator's state and the numbers of GameState as
// the level was entered, the frame rate, and a hash of the level's content.
// Kept in the save area under records/: the best run of each level, the last
// few attempts, and the best times (records/times.ini). A record replays in a
// world of its own (RunReplay), which is what the ghost of the best run, the
// replay viewer and the proof of a shared level are made of.
#pragma once
#include "runtime/save_area.h"
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "runtime/input.h"
#include "runtime/scene.h"
#include "state/game_state.h"
#include "state/save_files.h"

namespace zt {

class World;
class Entity;

struct RunRecord {
  std::string scene;  // the level played
  std::string hash;   // level_hash of its layout when it was played
  std::array<uint64_t, 2> rng{{0, 0}};  // the random generator as the level was entered
  double frame_rate = 50;
  double gui_width = 0, gui_height = 0;  // the overlay's size (0: the default)
  std::vector<std::pair<std::string, double>> state;  // GameState's numbers at entry
  // The level controls as bound when it was played (key, pad button per
  // action); empty: the defaults.
  std::vector<std::pair<int, int>> controls;
  int64_t frames = 0;        // frames the record covers (its script's frames are 0 .. frames-1)
  int64_t goal = -1;         // record frames to the goal (pauses left out), -1 when not won
  // The run's time: frames of play to the goal, leaving out the frames in
  // which a dialogue ran as well as the pauses. -1 in records written before
  // it was kept, whose time is their goal.
  int64_t play = -1;
  int deaths = 0;
  std::vector<ScriptEvent> events;  // frames counted from the level's first frame
  bool won() const { return goal >= 0; }
  int64_t time_frames() const { return play >= 0 ? play : goal; }
};

// The record as an input script whose leading comments carry the rest.
std::string format_run(const RunRecord& r);
// Reads a record; a missing or bad header line, or a bad event, is an error.
std::optional<RunRecord> parse_run(std::string_view text, std::string& error);

// A hash of what a level is: its size, first view, background, placed
// entities with their properties, and camera paths. Sixteen hex digits.
std::string level_hash(const SceneDef& def);

// "12.34 s" for a number of frames at a frame rate.
std::string seconds_text(int64_t frames, double frame_rate);

// GameState's numbers, by name; and setting them back (unknown names are left).
std::vector<std::pair<std::string, double>> game_state_numbers(GameState& g);
void set_game_state_numbers(GameState& g, const std::vector<std::pair<std::string, double>>& numbers);

// The level controls as bound now, in the record's form.
std::vector<std::pair<int, int>> bound_controls();

// ---- The save area's records ------------------------------------------------------

struct BestTime {
  int64_t frames = -1;  // fewest frames to the goal
  double frame_rate = 50;
  int deaths = -1;      // fewest deaths in a won run
};

// Full paths, for tools and messages.
std::string records_dir(const std::string& save_dir);
// Runs made with an assist keep their records in a save area of their own
// inside the save area: <save area>/assisted/records/...
inline constexpr const char* kAssistedRunsDir = save_files::kAssistedRuns;
std::string level_records_dir(const std::string& save_dir, const std::string& scene);
// The folder of a level's records in the save area ("records/<level>").
std::string level_records(const std::string& scene);
// Best times of every level that has one. A file that cannot be read whole
// is moved aside (records/times.ini.damaged, or the next free numbered copy)
// and counts as empty.
std::map<std::string, BestTime> load_best_times(const SaveArea& area);
// Takes a won run into the best times; true when it improved one of them.
bool update_best_time(const SaveArea& area, const std::string& scene, int64_t frames, double frame_rate, int deaths,
                      bool* faster = nullptr);
// A stored record, or nullopt. A file that does not read as a record is moved
// aside (<file>.damaged, or the next free numbered copy) so that it is not
// taken for a run again.
std::optional<RunRecord> load_run_file(const SaveArea& area, const std::string& rel, std::string* error = nullptr);
std::optional<RunRecord> load_run_file(const std::string& path, std::string* error = nullptr);
// Racing the ghost of the best run (records/options.ini): off unless set.
bool ghost_enabled(const SaveArea& area);
bool set_ghost_enabled(const SaveArea& area, bool on);

// Moves a damaged file aside so nothing reads or overwrites it again.
void keep_aside(const std::string& path);

// ---- Replaying a record --------------------------------------------------------------

// A world of its own that plays a record headless: the game set up afresh
// from the scene layouts already loaded, its save area in memory (it touches
// no file), GameState, random generator and frame rate as the record says,
// then the level from its first frame with the record's input. The world and
// GameState of the caller are left as they were around every call (GameState
// is game-wide on its thread, so it is swapped in and out).
class RunReplay {
 public:
  // `extra`: a layout to add beside the game's scenes, or in place of the one
  // of its name (a shared level, a copy played with --scene-file).
  explicit RunReplay(const RunRecord& r, const SceneDef* extra = nullptr);
  ~RunReplay();
  RunReplay(const RunReplay&) = delete;
  RunReplay& operator=(const RunReplay&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // One frame. Returns false once the record is over (and a margin after it).
  bool step();
  // Steps until the goal or the end; true when the goal was reached.
  // `keep_going` (if given) is asked every few frames, with the frames
  // played, whether to go on; false stops the replay there.
  bool run_to_goal(int64_t margin = 0, const std::function<bool(int64_t)>& keep_going = {});
  int64_t frame() const { return frame_; }   // record frames played
  bool reached() const { return reached_at_ >= 0; }
  int64_t reached_at() const { return reached_at_; }  // frames played when the goal was reached
  double deaths() const;  // the replay's GameState deaths
  // The runner's position after the last frame, if one is in play.
  std::optional<std::pair<double, double>> runner() const;
  World& world();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
  int64_t frame_ = 0, reached_at_ = -1, end_;
};

// Why the record cannot be replayed on the layout `def` (it was recorded on
// another: its walls would stand elsewhere), or "" when it can.
std::string layout_mismatch(const RunRecord& r, const SceneDef& def);

// Whether the world has reached the goal of the level being played: the win
// sequence has begun, or the final goal has opened the credits.
bool run_goal_reached(const World& w);

// ---- The live game --------------------------------------------------------------

// Records every attempt at a level in `w` (the game's own world), keeps the
// best runs and times, draws the timer on the win screen, the best times on
// the level select and, when the option is on, the ghost of the best run.
void install_run_records(World& w);
// Ends the attempt in progress (the game is closing) so it is kept.
void finish_run_records(World& w);

// The attempt being recorded, as the records count it: its level, the frames
// of play so far (pauses and dialogues left out; the time kept once the goal
// is reached) at
// the rate the level runs at, its deaths, and whether it was made with an
// assist. nullopt outside a level, or without the records installed.
struct LevelClock {
  std::string level;
  int64_t frames = 0;
  double frame_rate = 50;
  int deaths = 0;
  bool won = false;
  bool assisted = false;
  double seconds() const { return frame_rate > 0 ? static_cast<double>(frames) / frame_rate : 0; }
};
std::optional<LevelClock> level_clock(World& w);

// Turns `w` (set up and started at its start-up scene) into a viewer of the
// record: live input off, the record's state and input, its level next, and
// a timer over the play. Returns the frames the viewer should run.
int64_t start_replay_view(World& w, const RunRecord& r);

}  // namespace zt
