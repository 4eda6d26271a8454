// The level checker: static checks of every level layout, the replay of a
// level run headless in the real game world, and a small input search that
// finds a replay for a level. Used by tools/level_check.cpp and the tests.
#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "runtime/files.h"
#include "runtime/input.h"
#include "runtime/kinds.h"
#include "runtime/world.h"
#include "state/game.h"
#include "state/game_state.h"
#include "state/roles.h"
#include "elements/switches.h"
#include "story/dialogue.h"

namespace zt::levels {

inline const std::vector<std::string>& level_names() {
  static const std::vector<std::string> n = {"level_one",  "level_two",   "level_three", "level_four",
                                             "level_five", "level_six",   "level_seven", "level_eight"};
  return n;
}
inline bool is_last_level(const std::string& level) { return level == "level_eight"; }

// Replays are run with a fixed seed so that every random pick is the same.
inline constexpr uint64_t kReplaySeed = 7;

// A save area of its own for each run, removed afterwards.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() /
           ("zantrel-levels-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
};

// The game world as the command line sets it up: every kind and scene, the
// start-up scene run, then straight to `scene` (zantrel --scene NAME).
struct GameRun {
  ScratchDir save;
  World w;
  std::string error;

  // `extra_scene_file`: one more layout to load (zantrel --scene-file).
  explicit GameRun(const std::string& extra_scene_file = "") {
    reset_game_state();
    GameSetup s;
    s.save_dir = save.path.string();
    s.extra_scene_file = extra_scene_file;
    if (!setup_game(w, s, error)) return;
    w.pump_platform_input = false;
    w.trace.keep_in_memory(true);
    w.rng.reseed(kReplaySeed);
  }
  bool ok() const { return error.empty(); }
  void start(const std::string& scene) {
    w.start(0);
    w.goto_scene(scene);
  }
};

// ---- Static checks ------------------------------------------------------------

inline bool is_dialogue_controller(const std::string& kind) {
  const KindInfo* k = Kinds::get().find(kind);
  if (!k || !k->make) return false;
  auto e = k->make();
  return dynamic_cast<dialogue_controller*>(e.get()) != nullptr;
}

inline std::string text_prop(const Placed& p, const std::string& key) {
  auto it = p.props.find(key);
  if (it == p.props.end()) return "";
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return "";
}

// Problems of one level's layout, one line each; empty when it is sound.
// `run` holds the game with every scene loaded; the level is started in it
// to read what its creation code gives the portals.
inline std::vector<std::string> check_layout(GameRun& run, const std::string& level) {
  std::vector<std::string> out;
  World& w = run.w;
  const SceneDef* def = w.scene_def(level);
  if (!def || def->source.empty()) {
    out.push_back("no layout file loaded");
    return out;
  }
  int starts = 0, gos = 0, goals = 0, final_goals = 0;
  for (const Placed& p : def->layout) {
    if (!Kinds::get().find(p.kind)) out.push_back("unknown kind " + p.kind);
    if (p.x < 0 || p.x > def->width || p.y < 0 || p.y > def->height) {
      std::ostringstream m;
      m << p.kind << " at (" << p.x << ", " << p.y << ") lies outside the " << def->width << " x "
        << def->height << " scene";
      out.push_back(m.str());
    }
    starts += p.kind == "player_start";
    gos += p.kind == "go";
    goals += p.kind == roles::goal;
    final_goals += p.kind == roles::final_goal;
    if (p.kind == "text_summon") {
      const std::string t = text_prop(p, "text");
      if (!is_dialogue_controller(t)) out.push_back("text_summon names \"" + t + "\", not a dialogue controller");
    }
  }
  if (starts != 1) out.push_back("has " + std::to_string(starts) + " start markers, not one");
  if (gos != 1) out.push_back("has " + std::to_string(gos) + " level controllers (go), not one");
  if (is_last_level(level)) {
    if (final_goals < 1) out.push_back("has no final goal (" + std::string(roles::final_goal) + ")");
  } else if (goals < 1) {
    out.push_back("has no goal (" + std::string(roles::goal) + ")");
  }

  // Portals: after the creation code each one must have a destination that
  // lies in the scene, where a byte fits without standing in a wall.
  w.start(w.scene_index(level));
  int i = 0;
  for (portal* e : w.all<portal>()) {
    const double xx = e->xx, yy = e->yy;
    std::ostringstream m;
    m << "portal " << i << " at (" << e->x << ", " << e->y << ")";
    if (!e->has_destination()) {
      out.push_back(m.str() + " has no destination");
    } else if (xx < 0 || xx > def->width || yy < 0 || yy > def->height) {
      out.push_back(m.str() + " sends the byte outside the scene");
    } else {
      Entity* probe = w.create("player_talking", xx, yy);  // the byte's mask, frozen
      if (probe && !probe->is_free(xx, yy)) {
        std::ostringstream d;
        d << " sends the byte into a wall at (" << xx << ", " << yy << ")";
        out.push_back(m.str() + d.str());
      }
      if (probe) probe->destroy();
    }
    ++i;
  }
  return out;
}

// ---- Replays ----------------------------------------------------------------------

struct ReplayResult {
  bool reached = false;    // the goal (the final goal: the credits) was reached
  int64_t frames = 0;      // scene frames from the level's start to the goal
  int deaths = 0;          // deaths on the way
  double furthest_x = 0;   // right-most position the byte reached
  std::string note;        // why it did not reach the goal
};

inline int count_created(const World& w, const std::string& kind, size_t from = 0) {
  int n = 0;
  const auto& lines = w.trace.lines();
  const std::string needle = "\"kind\":\"" + kind + "\"";
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].find("\"event\":\"create\"") != std::string::npos && lines[i].find(needle) != std::string::npos) ++n;
  return n;
}

// Whether the run has reached the level's goal: the win sequence has begun,
// or, in the last level, the final goal has opened the credits.
inline bool goal_reached(const World& w, const std::string& level) {
  if (is_last_level(level)) return w.scene_name() == "rm_credits";
  return w.scene_name() == level && w.exists("win_follow");
}

// Plays `script` in `level` from the level's first frame for at most
// `max_frames` frames, as `zantrel --headless --seed 7 --scene LEVEL --input
// FILE` would.
inline ReplayResult run_replay(const std::string& level, InputScript script, int64_t max_frames) {
  ReplayResult r;
  GameRun run;
  if (!run.ok()) {
    r.note = run.error;
    return r;
  }
  World& w = run.w;
  w.set_script(std::move(script));
  run.start(level);
  for (int64_t f = 0; f < max_frames; ++f) {
    w.step();
    if (w.scene_name() == level)
      if (Entity* p = w.first("player")) r.furthest_x = std::max(r.furthest_x, p->x);
    if (goal_reached(w, level)) {
      r.reached = true;
      r.frames = f + 1;
      break;
    }
    if (w.scene_name() != level && !is_last_level(level)) {
      r.note = "left the level for " + w.scene_name();
      break;
    }
  }
  if (!r.reached && r.note.empty()) r.note = "goal not reached in " + std::to_string(max_frames) + " frames";
  // The goal's own removal of the byte makes one ghost; it is no death.
  r.deaths = count_created(w, "player_die") - (r.reached && !is_last_level(level) ? 1 : 0);
  return r;
}

inline std::optional<InputScript> load_script(const std::string& path, std::string& error) {
  auto text = read_file(path);
  if (!text) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  return parse_input_script(*text, error);
}

// ---- Replay search ------------------------------------------------------------------
// A depth-first search over the few inputs a level asks for: every few frames
// the byte either does nothing, holds the jump key, or hurries right (which
// also steers a carrying block). A death or running out of frames sends the
// search back to the latest choice not yet tried. While a dialogue runs,
// Enter is pressed whenever the next line may come. The result is a death-free
// input script from the level's first frame to its goal.

struct SearchOptions {
  int interval = 4;             // frames between two choices
  int64_t max_frames = 6000;    // longest level run considered
  int64_t budget = 4000000;     // frames simulated in all before giving up
  int64_t stall = 700;          // frames without a new furthest point: a dead end
  bool verbose = false;         // progress on standard error
};

struct SearchResult {
  std::optional<InputScript> script;
  int64_t simulated = 0;
  double furthest_x = 0;
  int64_t frames = 0;
};

namespace detail {
enum Action { None, Up, Right, UpRight, kActions };
inline bool wants(Action a, Key k) {
  if (k == K_UP) return a == Up || a == UpRight;
  if (k == K_RIGHT) return a == Right || a == UpRight;
  return false;
}
}  // namespace detail

inline SearchResult search_replay(const std::string& level, const SearchOptions& opt = {}) {
  using namespace detail;
  SearchResult res;
  GameRun run;
  if (!run.ok()) return res;
  World& w = run.w;
  w.trace.keep_in_memory(false);
  run.start(level);

  struct Node {
    std::string snap;
    int64_t frame;
    std::array<bool, K_COUNT> held;
    bool enter_down;
    size_t events;
    double best_x;     // furthest x on this path so far
    int64_t best_at;   // the frame it was reached
    int next_action;
  };
  std::vector<Node> stack;
  std::vector<ScriptEvent> events;  // the events applied so far on this path
  bool enter_down = false;

  // Applies this frame's input for action `a` (and Enter in dialogues), then steps.
  auto step = [&](Action a) {
    InputScript s;
    auto ev = [&](ScriptEvent::Type t, Key k) {
      ScriptEvent e;
      e.frame = w.frame_count;
      e.type = t;
      e.key = k;
      s.events.push_back(e);
      events.push_back(e);
    };
    for (Key k : {K_UP, K_RIGHT}) {
      if (wants(a, k) && !w.input.held[k]) ev(ScriptEvent::Press, k);
      if (!wants(a, k) && w.input.held[k]) ev(ScriptEvent::Release, k);
    }
    if (enter_down) {
      ev(ScriptEvent::Release, K_ENTER);
      enter_down = false;
    } else if (G().talking == 1 && w.frame_count % 8 == 0) {
      ev(ScriptEvent::Press, K_ENTER);
      enter_down = true;
    }
    w.set_script(std::move(s));
    w.step();
    ++res.simulated;
    if (opt.verbose && res.simulated % 2000 == 0)
      std::fprintf(stderr, "  %lld frames simulated, furthest x %.0f, depth %zu, at frame %lld x %.0f\n",
                   static_cast<long long>(res.simulated), res.furthest_x, stack.size(),
                   static_cast<long long>(w.scene_frame), w.first("player") ? w.first("player")->x : -1.0);
    if (Entity* p = w.first("player")) res.furthest_x = std::max(res.furthest_x, p->x);
  };
  auto failed = [&] { return w.exists("player_die") || w.scene_name() != level; };

  double best_x = 0;
  int64_t best_at = 0;
  auto push = [&] {
    stack.push_back({w.snapshot_bytes(), w.frame_count, w.input.held, enter_down, events.size(), best_x, best_at, 0});
  };
  // Progress: a new furthest point, or time that does not count (a dialogue,
  // no byte running).
  auto progress = [&] {
    Entity* p = w.first("player");
    if (!p || G().talking == 1) {
      best_at = w.frame_count;
      return;
    }
    if (p->x > best_x + 0.5) {
      best_x = p->x;
      best_at = w.frame_count;
    }
  };
  auto restore = [&](const Node& n) {
    w.restore_snapshot_bytes(n.snap);
    w.frame_count = n.frame;
    w.input.held = n.held;
    enter_down = n.enter_down;
    events.resize(n.events);
    best_x = n.best_x;
    best_at = n.best_at;
  };

  // Let the start marker land first: no choice matters before the byte runs.
  for (int f = 0; f < 600 && !w.exists("player"); ++f) step(None);
  const int64_t begin = w.frame_count;
  best_at = begin;
  push();
  while (!stack.empty() && res.simulated < opt.budget) {
    Node& n = stack.back();
    if (n.next_action >= kActions) {
      stack.pop_back();
      continue;
    }
    const Action a = static_cast<Action>(n.next_action++);
    restore(n);
    bool dead = false;
    for (int f = 0; f < opt.interval; ++f) {
      step(a);
      if (goal_reached(w, level)) {
        InputScript s;
        s.events = events;
        // Let go of every key after the goal.
        for (Key k : {K_UP, K_RIGHT, K_ENTER})
          if (w.input.held[k]) {
            ScriptEvent e;
            e.frame = w.frame_count;
            e.type = ScriptEvent::Release;
            e.key = k;
            s.events.push_back(e);
          }
        res.script = std::move(s);
        res.frames = w.scene_frame;
        return res;
      }
      progress();
      if (failed() || w.frame_count - best_at > opt.stall) {
        dead = true;
        break;
      }
    }
    if (dead || w.frame_count - begin > opt.max_frames) continue;
    push();
  }
  return res;
}

inline std::string format_script(const InputScript& s, const std::string& header) {
  std::ostringstream out;
  out << header;
  for (const ScriptEvent& e : s.events) out << format_script_event(e) << "\n";
  return out.str();
}

}  // namespace zt::levels
