// The level checker: static checks of every level layout, the replay of a
// level run headless in the real game world, and a small input search that
// finds a replay for a level. Used by tools/level_check.cpp and the tests.
#pragma once
#include <algorithm>
#include <cmath>
#include <array>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "runtime/files.h"
#include "runtime/ini.h"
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
  std::string extra_scene;  // the name of the extra layout's scene

  // `extra_scene_file`: one more layout to load (zantrel --scene-file).
  explicit GameRun(const std::string& extra_scene_file = "") {
    reset_game_state();
    GameSetup s;
    s.save_dir = save.path.string();
    s.extra_scene_file = extra_scene_file;
    if (!setup_game(w, s, error, &extra_scene)) return;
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

// What the game would do with each property of a placed object: a name that
// is no field of its kind is ignored, and a number field given text that is
// no number keeps its default. Both are told here.
class PropertyCheck : public FieldVisitor {
 public:
  PropertyCheck(const std::string& name, const PropValue& v) : name_(name), v_(v) {}
  bool found = false, not_a_number = false;
  void field(const char* name, double&) override { number(name); }
  void field(const char* name, double&, Range) override { number(name); }
  void field(const char* name, std::string&) override { found |= name_ == name; }
  void field(const char* name, std::vector<double>&) override { found |= name_ == name; }

 private:
  void number(const char* name) {
    if (name_ != name) return;
    found = true;
    if (auto* t = std::get_if<std::string>(&v_)) not_a_number = !parse_number(*t);
  }
  const std::string& name_;
  const PropValue& v_;
};

inline void check_properties(const Placed& p, const KindInfo& k, std::vector<std::string>& out) {
  if (!k.make || p.props.empty()) return;
  auto e = k.make();
  for (const auto& [name, value] : p.props) {
    PropertyCheck c(name, value);
    e->visit_fields(c);
    if (!c.found) e->visit_shared(c);
    const std::string who = "object " + std::to_string(p.object_id) + " (" + p.kind + ")";
    if (!c.found) out.push_back(who + ": property '" + name + "' is no field of " + p.kind + " and is ignored");
    else if (c.not_a_number)
      out.push_back(who + ": property '" + name + "' is \"" + std::get<std::string>(value) + "\", not a number");
  }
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
  out.insert(out.end(), def->warnings.begin(), def->warnings.end());
  int starts = 0, gos = 0, goals = 0, final_goals = 0;
  for (const Placed& p : def->layout) {
    if (const KindInfo* k = Kinds::get().find(p.kind)) check_properties(p, *k, out);
    else out.push_back(unknown_kind_message(p));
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
// FILE` would. `each_frame`, when given, looks at the world after every frame.
inline ReplayResult run_replay(const std::string& level, InputScript script, int64_t max_frames,
                               const std::function<void(World&)>& each_frame = {}) {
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
    if (each_frame) each_frame(w);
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
// Finds a death-free input script for a level. The byte runs by itself, so a
// path is a list of choices, one every few frames: nothing, hold the jump
// key, hurry right (which also steers a carrying block), or both. The search
// runs the path until the byte dies or stops getting anywhere, then tries
// fixes a little before that point (a hold of some length of one choice),
// keeps the first fix that gets clearly further and goes on from there; a
// fix that leads nowhere is undone for the next one. While a dialogue runs,
// Enter is pressed whenever a line may be followed by the next.

struct SearchOptions {
  int interval = 4;            // frames between two choices
  int64_t max_frames = 9000;   // longest level run considered
  int64_t budget = 3000000;    // frames simulated in all before giving up
  int64_t stall = 600;         // frames without a new furthest point: a dead end
  int back = 30;               // how many choices before a failure a fix may start
  bool verbose = false;        // progress on standard error
  // A byte this far below where it first stood has fallen into a pit: the
  // search counts it as lost (flying back out of a pit, or being sent back
  // by a pit's portal, is a path no player would be asked to take). 0: off.
  double pit_depth = 80;
  // Jump as a touch screen does: the pointer held (jumping at each landing)
  // instead of the up key; Enter in dialogues stays (a touch there too), and
  // so does the run-right key (level one has found no way without it).
  bool pointer = false;
};

struct SearchResult {
  std::optional<InputScript> script;
  std::optional<InputScript> partial;  // when none was found: the path that got furthest
  int64_t simulated = 0;
  double furthest_x = 0;
  int64_t frames = 0;
};

class ReplaySearch {
 public:
  enum Action { None, Up, Right, UpRight };

  ReplaySearch(const std::string& level, const SearchOptions& opt) : level_(level), opt_(opt) {}

  // The byte has died since the level started: the level's death count, which
  // also sees a death whose ghost lands in the same frame (on a checkpoint).
  static bool died(const World& w) { return w.exists("player_die") || G().deaths > 0; }
  bool in_pit(const World& w) const {
    if (opt_.pit_depth <= 0 || std::isnan(start_y_)) return false;
    const Entity* p = w.first("player");
    return p && p->y > start_y_ + opt_.pit_depth;
  }

  SearchResult run() {
    if (!game_.ok()) return res_;
    World& w = game_.w;
    w.trace.keep_in_memory(false);
    game_.start(level_);
    // Let the start marker land: no choice matters before the byte runs.
    for (int f = 0; f < 600 && !w.exists("player"); ++f) step(None);
    if (const Entity* p = w.first("player")) start_y_ = p->y;
    best_at_ = w.frame_count;
    snaps_.push_back(take());
    Outcome o = forward(0);
    const bool solved = solve(0, o, 0);
    if (!solved) path_ = deepest_;
    if (opt_.verbose && !solved) std::fprintf(stderr, "  furthest path: %zu choices\n", path_.size());
    // Play the found path once more from the start to write down its events.
    InputScript script;
    {
      GameRun clean;
      World& c = clean.w;
      clean.start(level_);
      std::vector<ScriptEvent> events;
      bool enter_down = false;
      for (int f = 0; f < 600 && !c.exists("player"); ++f) apply(c, None, enter_down, &events);
      for (size_t d = 0; !goal_reached(c, level_); ++d) {
        const Action a = d < path_.size() ? path_[d] : None;
        for (int f = 0; f < opt_.interval && !goal_reached(c, level_); ++f) apply(c, a, enter_down, &events);
        if (c.frame_count > opt_.max_frames + 1000 || (!solved && died(c))) break;
      }
      for (Key k : {K_UP, K_RIGHT, K_ENTER})
        if (c.input.held[k]) events.push_back(event(c, ScriptEvent::Release, k));
      if (c.input.mb_held[MB_LEFT]) events.push_back(button(c, false));
      script.events = std::move(events);
      res_.frames = c.frame_count;
    }
    if (solved)
      res_.script = std::move(script);
    else
      res_.partial = std::move(script);
    return res_;
  }

 private:
  struct Snap {
    std::string bytes;
    int64_t frame;
    std::array<bool, K_COUNT> held;
    bool enter_down;
    double best_x;
    int64_t best_at;
  };
  struct Outcome {
    bool won = false;
    int fail = 0;       // the choice at which the byte died or stopped getting further
    double reach = 0;   // the furthest x on the way
  };

  static bool wants(Action a, Key k) {
    if (k == K_UP) return a == Up || a == UpRight;
    if (k == K_RIGHT) return a == Right || a == UpRight;
    return false;
  }
  static ScriptEvent button(const World& w, bool down) {
    ScriptEvent e;
    e.frame = w.frame_count;
    e.type = ScriptEvent::Button;
    e.button = MB_LEFT;
    e.down = down;
    return e;
  }
  static ScriptEvent event(const World& w, ScriptEvent::Type t, Key k) {
    ScriptEvent e;
    e.frame = w.frame_count;
    e.type = t;
    e.key = k;
    return e;
  }
  // This frame's input for action `a`, Enter in dialogues, then one frame.
  void apply(World& w, Action a, bool& enter_down, std::vector<ScriptEvent>* out) const {
    InputScript s;
    auto ev = [&](ScriptEvent::Type t, Key k) {
      s.events.push_back(event(w, t, k));
      if (out) out->push_back(s.events.back());
    };
    if (opt_.pointer) {
      const bool want = wants(a, K_UP);
      if (want != w.input.mb_held[MB_LEFT]) {
        s.events.push_back(button(w, want));
        if (out) out->push_back(s.events.back());
      }
    }
    for (Key k : {K_UP, K_RIGHT}) {
      if (opt_.pointer && k == K_UP) continue;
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
  }

  void step(Action a) {
    World& w = game_.w;
    apply(w, a, enter_down_, nullptr);
    ++res_.simulated;
    Entity* p = w.first("player");
    if (!p || G().talking == 1) {
      best_at_ = w.frame_count;  // no byte running: time that does not count
    } else if (p->x > best_x_ + 0.5) {
      best_x_ = p->x;
      best_at_ = w.frame_count;
      res_.furthest_x = std::max(res_.furthest_x, p->x);
    }
    if (opt_.verbose && res_.simulated % 100000 == 0)
      std::fprintf(stderr, "  %lld frames simulated, furthest x %.0f\n", static_cast<long long>(res_.simulated),
                   res_.furthest_x);
  }

  Snap take() {
    World& w = game_.w;
    return {w.snapshot_bytes(), w.frame_count, w.input.held, enter_down_, best_x_, best_at_};
  }
  void put(const Snap& s) {
    World& w = game_.w;
    w.restore_snapshot_bytes(s.bytes);
    w.frame_count = s.frame;
    w.input.held = s.held;
    enter_down_ = s.enter_down;
    best_x_ = s.best_x;
    best_at_ = s.best_at;
  }
  Action at(size_t d) const { return d < path_.size() ? path_[d] : None; }
  static constexpr int kSnapEvery = 8;  // choices between two stored snapshots

  // Puts the world at the start of choice d: the nearest stored snapshot,
  // then the path's choices up to d.
  void seek(int d) {
    const int k = std::min<int>(d / kSnapEvery, static_cast<int>(snaps_.size()) - 1);
    put(snaps_[static_cast<size_t>(k)]);
    for (int i = k * kSnapEvery; i < d; ++i)
      for (int f = 0; f < opt_.interval; ++f) step(at(static_cast<size_t>(i)));
  }

  // Runs the path from choice d (None past its end) until the goal or a failure.
  Outcome forward(int d) {
    World& w = game_.w;
    seek(d);
    snaps_.resize(static_cast<size_t>(d / kSnapEvery + 1));
    const int64_t begin = snaps_[0].frame;
    for (int i = d;; ++i) {
      if (i % kSnapEvery == 0 && i / kSnapEvery == static_cast<int>(snaps_.size())) snaps_.push_back(take());
      for (int f = 0; f < opt_.interval; ++f) {
        step(at(static_cast<size_t>(i)));
        if (goal_reached(w, level_)) return {true, i, best_x_};
        if (died(w) || w.scene_name() != level_ || in_pit(w)) return {false, i, best_x_};
        if (w.frame_count - best_at_ > opt_.stall)
          return {false, static_cast<int>((best_at_ - begin) / opt_.interval), best_x_};
        if (w.frame_count - begin > opt_.max_frames || res_.simulated > opt_.budget) return {false, i, best_x_};
      }
    }
  }

  bool solve(int lock, Outcome out, int depth) {
    if (out.won) return true;
    if (res_.simulated > opt_.budget) return false;
    const int fail = out.fail;
    const std::vector<Action> saved = path_;
    static constexpr int kLens[] = {2, 4, 1, 3, 6, 8, 12, 20, 40};
    for (int back = 1; back <= opt_.back; ++back) {
      const int j = fail - back;
      if (j < lock || j < 0) break;
      for (int len : kLens)
        for (Action a : {Up, Right, UpRight}) {
          path_ = saved;
          path_.resize(static_cast<size_t>(j), None);
          path_.resize(static_cast<size_t>(j + len), a);
          Outcome o = forward(j);
          if (o.reach > deepest_reach_) {
            deepest_reach_ = o.reach;
            deepest_ = path_;
          }
          // A fix counts when it gets clearly further, not when it only
          // puts the end off (hopping on the spot before a pit).
          if (o.won || o.reach > out.reach + 48 || o.fail > fail + 60) {
            if (opt_.verbose)
              std::fprintf(stderr, "  fix %d: choice %d hold %d of %d, now fails at %d (x %.0f)\n", depth, j, len,
                           static_cast<int>(a), o.won ? -1 : o.fail, res_.furthest_x);
            if (solve(j, o, depth + 1)) return true;
          }
          if (res_.simulated > opt_.budget) return false;
        }
    }
    path_ = saved;
    return false;
  }

  std::string level_;
  SearchOptions opt_;
  GameRun game_;
  SearchResult res_;
  std::vector<Action> path_;
  std::vector<Action> deepest_;  // the path that got furthest so far
  double deepest_reach_ = 0;
  std::vector<Snap> snaps_;
  bool enter_down_ = false;
  double best_x_ = 0;  // furthest x so far on this path
  double start_y_ = std::nan("");  // where the byte first stood
  int64_t best_at_ = 0;
};

inline SearchResult search_replay(const std::string& level, const SearchOptions& opt = {}) {
  return ReplaySearch(level, opt).run();
}

// ---- Difficulty ------------------------------------------------------------------------
// How hard a level is, measured from its replay: the inputs it needs, the
// deaths on the way, and for every jump its window: how many frames the
// jump may start early or late (every other input as it is) and still clear
// what it is for. A jump clears its obstacle when the byte is alive and as
// far along as in the replay when the next jump begins (for the last jump:
// when the replay reaches its goal). The window counts the start frames
// around the replay's own, without a gap, up to the limit either way.

struct Difficulty {
  bool ok = false;
  std::string note;
  int64_t frames = 0;        // replay frames to the goal
  int inputs = 0;            // key presses (Enter for dialogues aside)
  int deaths = 0;            // deaths the replay goes through
  int jumps = 0;
  int narrowest = 0;         // smallest jump window, in frames
  double median = 0;         // median jump window
  std::vector<int> windows;  // each jump's, in order
  std::vector<double> jump_x;  // where the byte stood as each jump began
};

inline bool is_jump_key(Key k) { return k == K_UP || k == K_W; }

// How far either way a jump's start is moved when its window is measured: a
// window is at most 2 * kWindowLimit + 1 frames wide.
constexpr int kWindowLimit = 32;

// A jump of a script: the event index of its key's press and of its release
// (events.size() when the key is never released).
struct JumpKeys {
  size_t press, release;
};
inline std::vector<JumpKeys> find_jumps(const InputScript& script) {
  std::vector<JumpKeys> jumps;
  const auto& ev = script.events;
  for (size_t i = 0; i < ev.size(); ++i) {
    if (ev[i].type != ScriptEvent::Press || !is_jump_key(ev[i].key)) continue;
    size_t r = i + 1;
    while (r < ev.size() && !(ev[r].type == ScriptEvent::Release && ev[r].key == ev[i].key)) ++r;
    jumps.push_back({i, r});
  }
  return jumps;
}

// `script` with jump j moved by `shift` frames and held `hold` frames (hold
// 0 leaves the jump out), sorted by frame; nothing when that is no input a
// player could give: the key pressed while still held from the jump before,
// or released before it is pressed. A hold moved into the next jump ends
// just before it.
inline std::optional<InputScript> move_jump(const InputScript& script, const std::vector<JumpKeys>& jumps, size_t j,
                                            int shift, int64_t hold) {
  const auto& ev = script.events;
  const JumpKeys& jp = jumps[j];
  InputScript moved = script;
  if (hold == 0) {
    moved.events[jp.press].frame = -1;  // before the run: never applied
    if (jp.release < ev.size()) moved.events[jp.release].frame = -1;
  } else {
    const int64_t p = ev[jp.press].frame + shift;
    int64_t r = jp.release < ev.size() ? p + hold : -1;
    if (j > 0 && jumps[j - 1].release < ev.size() && p <= ev[jumps[j - 1].release].frame) return std::nullopt;
    if (j + 1 < jumps.size() && r >= ev[jumps[j + 1].press].frame) r = ev[jumps[j + 1].press].frame - 1;
    if (r >= 0 && r <= p) return std::nullopt;
    if (p < 0) return std::nullopt;
    moved.events[jp.press].frame = p;
    if (jp.release < ev.size()) moved.events[jp.release].frame = r;
  }
  std::stable_sort(moved.events.begin(), moved.events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return moved;
}

// The world a little before a jump's earliest start.
struct WorldMark {
  std::string bytes;
  int64_t frame = 0;
  std::array<bool, K_COUNT> held{};
};
inline WorldMark mark_world(World& w) { return {w.snapshot_bytes(), w.frame_count, w.input.held}; }

// Plays `s` from `m` to frame `check_at`: true when the byte is alive there
// and at most 24 pixels behind `x_at` along its run (x_at < 0: anywhere),
// or the goal was reached on the way.
inline bool clears_from(World& w, const WorldMark& m, const std::string& level, const InputScript& s,
                        int64_t check_at, double x_at) {
  w.restore_snapshot_bytes(m.bytes);
  w.frame_count = m.frame;
  w.input.held = m.held;
  w.set_script(s);
  const double deaths = G().deaths;
  while (w.frame_count <= check_at) {
    w.step();
    // The goal's own removal of the byte makes a ghost: look for it first.
    if (goal_reached(w, level)) return true;
    if (w.scene_name() != level) return false;
    if (w.exists("player_die") || G().deaths > deaths) return false;
  }
  // Along the run: a byte running left (verso 1) is further along to the left.
  Entity* pl = w.first("player");
  if (!pl) return false;
  if (x_at < 0) return true;
  return G().verso == 1 ? pl->x <= x_at + 24 : pl->x >= x_at - 24;
}

// The window of one jump: the hold it is measured with and how many frames
// it may start early and late.
struct JumpWindow {
  bool needless = false;  // the byte gets through without this press at all
  int64_t hold = 0;
  int early = 0, late = 0;
  int width(int limit) const { return needless ? 2 * limit + 1 : 1 + early + late; }
};

// The widest window of jump j over a few holds (its own and short to long
// ones): a replay found by search may hold a key longer than the obstacle
// needs, and it is the obstacle that is measured.
inline JumpWindow jump_window(World& w, const WorldMark& m, const std::string& level, const InputScript& script,
                              const std::vector<JumpKeys>& jumps, size_t j, int64_t check_at, double x_at, int limit) {
  auto clears = [&](int shift, int64_t hold) {
    auto moved = move_jump(script, jumps, j, shift, hold);
    return moved && clears_from(w, m, level, *moved, check_at, x_at);
  };
  JumpWindow best;
  if (clears(0, 0)) {
    best.needless = true;
    return best;
  }
  const auto& ev = script.events;
  const JumpKeys& jp = jumps[j];
  const int64_t own = jp.release < ev.size() ? ev[jp.release].frame - ev[jp.press].frame : 8;
  std::vector<int64_t> holds = {own};
  for (int64_t h : {4, 8, 16, 32})
    if (h != own) holds.push_back(h);
  int best_width = 0;
  for (int64_t hold : holds) {
    if (hold != own && !clears(0, hold)) continue;  // this hold does not clear it at all
    JumpWindow win;
    win.hold = hold;
    for (int s = 1; s <= limit && clears(s, hold); ++s) ++win.late;
    for (int s = 1; s <= limit && clears(-s, hold); ++s) ++win.early;
    if (win.width(limit) > best_width) {
      best_width = win.width(limit);
      best = win;
    }
  }
  return best;
}

inline Difficulty measure_difficulty(const std::string& level, const InputScript& script, int limit = kWindowLimit) {
  Difficulty d;
  const ReplayResult base = run_replay(level, script, 12000);
  if (!base.reached) {
    d.note = base.note;
    return d;
  }
  d.frames = base.frames;
  d.deaths = base.deaths;
  const auto& ev = script.events;
  for (const ScriptEvent& e : ev)
    if ((e.type == ScriptEvent::Press || e.type == ScriptEvent::Tap) && e.key != K_ENTER && e.key != K_NONE) ++d.inputs;
  const std::vector<JumpKeys> jumps = find_jumps(script);
  d.jumps = static_cast<int>(jumps.size());

  // One run of the replay keeps, for each jump, the world a little before
  // its earliest start, and the byte's x when the next jump begins.
  GameRun run;
  World& w = run.w;
  w.trace.keep_in_memory(false);
  std::vector<WorldMark> marks(jumps.size());
  std::vector<int64_t> check_at(jumps.size());
  std::vector<double> x_at(jumps.size(), -1);
  const int64_t level_start = 1;  // the scene is entered in the run's second frame
  for (size_t j = 0; j < jumps.size(); ++j)
    check_at[j] = j + 1 < jumps.size() ? ev[jumps[j + 1].press].frame : level_start + base.frames - 1;
  w.set_script(script);
  run.start(level);
  size_t next_mark = 0;
  for (int64_t f = 0; f < base.frames + 2; ++f) {
    while (next_mark < jumps.size() && w.frame_count == std::max<int64_t>(0, ev[jumps[next_mark].press].frame - limit - 1))
      marks[next_mark++] = mark_world(w);
    w.step();
    for (size_t j = 0; j < jumps.size(); ++j) {
      if (w.frame_count == check_at[j] + 1)
        if (Entity* p = w.first("player")) x_at[j] = p->x;
      if (w.frame_count == ev[jumps[j].press].frame + 1) {
        Entity* p = w.first("player");
        d.jump_x.push_back(p ? p->x : -1);
      }
    }
  }
  if (next_mark < jumps.size()) {
    d.note = "a jump before the level's first frames";
    return d;
  }
  for (size_t j = 0; j < jumps.size(); ++j)
    d.windows.push_back(jump_window(w, marks[j], level, script, jumps, j, check_at[j], x_at[j], limit).width(limit));
  if (!d.windows.empty()) {
    std::vector<int> sorted = d.windows;
    std::sort(sorted.begin(), sorted.end());
    d.narrowest = sorted.front();
    const size_t n = sorted.size();
    d.median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
  }
  d.ok = true;
  return d;
}

// A replay with every jump moved to the middle of its window, held as long
// as the window is widest with: a search finds each jump at about the last
// frame that works, which no player aims for, and which leaves the next
// jump no room when this one lands a little sooner. Jumps are centred in
// order, each as the ones before it now are; a move is kept only when the
// whole replay still reaches the goal without a death. Searching `limit`
// frames either way. A press that is not needed at all is dropped.
inline InputScript centre_jumps(const std::string& level, InputScript script, int limit = kWindowLimit) {
  ReplayResult base = run_replay(level, script, 12000);
  if (!base.reached || base.deaths > 0) return script;
  for (size_t j = 0; j < find_jumps(script).size(); ++j) {
    const std::vector<JumpKeys> jumps = find_jumps(script);
    const auto& ev = script.events;
    const int64_t press = ev[jumps[j].press].frame;
    const int64_t check_at = j + 1 < jumps.size() ? ev[jumps[j + 1].press].frame : base.frames;
    GameRun run;
    World& w = run.w;
    w.trace.keep_in_memory(false);
    w.set_script(script);
    run.start(level);
    while (w.frame_count < std::max<int64_t>(0, press - limit - 1)) w.step();
    const WorldMark m = mark_world(w);
    // Where the byte is with the jump as it is, when its work must be done.
    double x_at = -1;
    while (w.frame_count <= check_at && !goal_reached(w, level)) w.step();
    if (Entity* p = w.first("player")) x_at = p->x;
    const JumpWindow win = jump_window(w, m, level, script, jumps, j, check_at, x_at, limit);
    if (win.needless) {
      // A press the byte gets through without is left out, when the whole
      // replay still gets through without it.
      InputScript without = script;
      const size_t release = jumps[j].release;
      if (release < without.events.size()) without.events.erase(without.events.begin() + static_cast<long>(release));
      without.events.erase(without.events.begin() + static_cast<long>(jumps[j].press));
      const ReplayResult r = run_replay(level, without, base.frames + 600);
      if (r.reached && r.deaths == 0) {
        script = std::move(without);
        base = r;
        --j;  // the next jump now has this one's index
      }
      continue;
    }
    if (win.hold == 0) continue;
    const int shift = (win.late - win.early) / 2;
    for (int s : {shift, shift / 2}) {
      auto moved = move_jump(script, jumps, j, s, win.hold);
      if (!moved) continue;
      const ReplayResult r = run_replay(level, *moved, base.frames + 600);
      if (r.reached && r.deaths == 0) {
        script = std::move(*moved);
        base = r;
        break;
      }
    }
  }
  return script;
}

// ---- The whole journey ---------------------------------------------------------------
// From start-up through the front end (tests/replays/frontend_journey.txt),
// the intro and the first story scene (story_intro.txt, from the intro's
// start) into level_one, played on by level_one's own replay from the
// level's first frame. Returns every input event as the game applied it, one
// script from start-up, or nothing (with `error`) when a part did not lead on.
inline std::optional<InputScript> compose_journey(const std::string& replays, std::string& error) {
  std::vector<std::optional<InputScript>> parts;
  for (const char* f : {"frontend_journey.txt", "story_intro.txt", "levels_level_one.txt"}) {
    parts.push_back(load_script(replays + "/" + f, error));
    if (!parts.back()) return std::nullopt;
  }
  GameRun run;
  if (!run.ok()) {
    error = run.error;
    return std::nullopt;
  }
  World& w = run.w;
  std::vector<ScriptEvent> recorded;
  w.recording = &recorded;
  auto shifted = [&](InputScript s, int64_t by) {
    for (auto& e : s.events) e.frame += by;
    return s;
  };
  auto until = [&](const std::string& scene, int limit) {
    for (int i = 0; i < limit && w.scene_name() != scene; ++i) w.step();
    return w.scene_name() == scene;
  };
  w.start(0);
  w.set_script(*parts[0]);
  if (!until("room_intro", 4000)) {
    error = "the front end did not lead to room_intro but to " + w.scene_name();
    return std::nullopt;
  }
  // A scene reached by a jump begins with the next frame.
  w.set_script(shifted(*parts[1], w.frame_count));
  if (!until("level_one", 2000)) {
    error = "the story did not lead to level_one but to " + w.scene_name();
    return std::nullopt;
  }
  w.set_script(shifted(*parts[2], w.frame_count));
  for (int i = 0; i < 4000 && !goal_reached(w, "level_one"); ++i) w.step();
  if (!goal_reached(w, "level_one")) {
    error = "level_one's replay did not reach the goal after the journey";
    return std::nullopt;
  }
  InputScript s;
  s.events = std::move(recorded);
  return s;
}

inline std::string format_script(const InputScript& s, const std::string& header) {
  std::ostringstream out;
  out << header;
  for (const ScriptEvent& e : s.events) out << format_script_event(e) << "\n";
  return out.str();
}

}  // namespace zt::levels
