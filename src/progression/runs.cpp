#include "progression/runs.h"
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <random>
#include "editor/share.h"
#include "progression/level_select.h"
#include "runtime/contrast.h"
#include "runtime/files.h"
#include "runtime/ini.h"
#include "runtime/save_area.h"
#include "runtime/world.h"
#include "state/controls.h"
#include "state/game.h"
#include "state/save_files.h"

namespace zt {

namespace {

// Records larger than this are not runs the game wrote.
constexpr size_t kMaxRunBytes = 8u << 20;
// Bounds the frame counts read back from run files and from times.ini alike. At 50 frames a second
// it is 200,000 seconds, about 55 hours.
constexpr int64_t kMaxRunFrames = 10'000'000;
// How many of the latest attempts each level keeps beside its best run.
constexpr int kLastAttempts = 5;
// Frames a replay goes on after its record ends, so the goal can show.
constexpr int64_t kReplayTail = 2;

// Sixteen zero-padded digits and the terminator fill the 17 bytes exactly. The letters come out in
// lower case, the only case parse_hex64 takes.
std::string hex64(uint64_t v) {
  char b[17];
  std::snprintf(b, sizeof b, "%016" PRIx64, v);
  return b;
}

// Takes one to sixteen lower-case digits, so the shift can never push a digit out of the 64 bits.
// "1f" gives 1, then 1 << 4 | 15 = 31.
std::optional<uint64_t> parse_hex64(std::string_view s) {
  if (s.empty() || s.size() > 16) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return std::nullopt;
    v = v << 4 | static_cast<uint64_t>(d);
  }
  return v;
}

// Reads through a double and accepts whole numbers from lo to hi. NaN fails the comparison with
// its own floor, and infinity fails the upper bound, so neither reaches the cast.
std::optional<int64_t> parse_count(std::string_view s, int64_t lo, int64_t hi) {
  auto d = parse_number(s);
  if (!d || *d != std::floor(*d) || *d < static_cast<double>(lo) || *d > static_cast<double>(hi)) return std::nullopt;
  return static_cast<int64_t>(*d);
}

// Splits on spaces, tabs and carriage returns, so a record saved with Windows line ends parses the
// same. The results are views into `line` and last only as long as its text does.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// Gathers the numeric fields under their names and passes over strings and lists, which therefore
// never enter a record.
struct NumberCollector : FieldVisitor {
  std::vector<std::pair<std::string, double>> out;
  void field(const char* name, double& v) override { out.emplace_back(name, v); }
  void field(const char*, std::string&) override {}
  void field(const char*, std::vector<double>&) override {}
};

// The numbers come from a record file: each is held to the range its field
// gives (a colour to 24 bits, a shape to a known code), as a snapshot's are.
struct NumberSetter : FieldVisitor {
  const std::vector<std::pair<std::string, double>>& in;
  explicit NumberSetter(const std::vector<std::pair<std::string, double>>& i) : in(i) {}
  void field(const char* name, double& v) override { field(name, v, kAnyNumber); }
  void field(const char* name, double& v, Range r) override {
    for (const auto& [n, d] : in)
      if (n == name) v = kAnyNumber.clamp(r.clamp(d));
  }
  void field(const char*, std::string&) override {}
  void field(const char*, std::vector<double>&) override {}
};

}  // namespace

// ---- The record file ------------------------------------------------------------------

std::string format_run(const RunRecord& r) {
  std::string s = "# zantrel run 1\n";
  s += "# scene " + r.scene + "\n";
  s += "# hash " + r.hash + "\n";
  s += "# seed " + hex64(r.rng[0]) + " " + hex64(r.rng[1]) + "\n";
  s += "# frame_rate " + format_number(r.frame_rate) + "\n";
  s += "# gui " + format_number(r.gui_width) + " " + format_number(r.gui_height) + "\n";
  for (const auto& [name, v] : r.state) s += "# state " + name + " " + format_number(v) + "\n";
  for (const auto& [key, pad] : r.controls) s += "# bind " + std::to_string(key) + " " + std::to_string(pad) + "\n";
  s += "# frames " + std::to_string(r.frames) + "\n";
  if (r.won()) s += "# goal " + std::to_string(r.goal) + "\n";
  if (r.won() && r.play >= 0) s += "# play " + std::to_string(r.play) + "\n";
  s += "# deaths " + std::to_string(r.deaths) + "\n";
  for (const ScriptEvent& e : r.events) s += format_script_event(e) + "\n";
  return s;
}

std::optional<RunRecord> parse_run(std::string_view text, std::string& error) {
  RunRecord r;
  bool magic = false, have_scene = false, have_hash = false, have_seed = false, have_frames = false;
  size_t pos = 0;
  int line_no = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(line_no) + ": " + what;
    return std::nullopt;
  };
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    if (line.empty() || line[0] != '#') continue;
    auto w = words(line.substr(1));
    if (w.empty()) continue;
    if (w[0] == "zantrel" && w.size() == 3 && w[1] == "run") {
      if (w[2] != "1") return fail("a record of a newer version");
      magic = true;
    } else if (!magic) {
      continue;
    } else if (w[0] == "scene" && w.size() == 2) {
      r.scene = std::string(w[1]);
      have_scene = true;
    } else if (w[0] == "hash" && w.size() == 2) {
      if (!parse_hex64(w[1])) return fail("bad hash");
      r.hash = std::string(w[1]);
      have_hash = true;
    } else if (w[0] == "seed" && w.size() == 3) {
      auto a = parse_hex64(w[1]), b = parse_hex64(w[2]);
      if (!a || !b || (*a == 0 && *b == 0)) return fail("bad seed");
      r.rng = {*a, *b};
      have_seed = true;
    } else if (w[0] == "frame_rate" && w.size() == 2) {
      auto v = parse_number(w[1]);
      if (!v || !(*v >= 1 && *v <= 1000)) return fail("bad frame rate");
      r.frame_rate = *v;
    } else if (w[0] == "gui" && w.size() == 3) {
      auto a = parse_number(w[1]), b = parse_number(w[2]);
      if (!a || !b || !(*a >= 0 && *a <= 100000 && *b >= 0 && *b <= 100000)) return fail("bad overlay size");
      r.gui_width = *a;
      r.gui_height = *b;
    } else if (w[0] == "bind" && w.size() == 3) {
      auto key = parse_count(w[1], 0, K_COUNT - 1), pad = parse_count(w[2], 0, kPadButtons - 1);
      if (!key || !pad || r.controls.size() >= static_cast<size_t>(kActions)) return fail("bad binding");
      r.controls.emplace_back(static_cast<int>(*key), static_cast<int>(*pad));
    } else if (w[0] == "state" && w.size() == 3) {
      auto v = parse_number(w[2]);
      if (!v || !std::isfinite(*v)) return fail("bad state value");
      r.state.emplace_back(std::string(w[1]), *v);
    } else if (w[0] == "frames" && w.size() == 2) {
      auto v = parse_count(w[1], 0, kMaxRunFrames);
      if (!v) return fail("bad frame count");
      r.frames = *v;
      have_frames = true;
    } else if (w[0] == "goal" && w.size() == 2) {
      auto v = parse_count(w[1], 0, kMaxRunFrames);
      if (!v) return fail("bad goal");
      r.goal = *v;
    } else if (w[0] == "play" && w.size() == 2) {
      auto v = parse_count(w[1], 0, kMaxRunFrames);
      if (!v) return fail("bad play time");
      r.play = *v;
    } else if (w[0] == "deaths" && w.size() == 2) {
      auto v = parse_count(w[1], 0, 1'000'000);
      if (!v) return fail("bad death count");
      r.deaths = static_cast<int>(*v);
    }
  }
  line_no = 0;
  if (!magic) return fail("not a run record");
  if (!have_scene || r.scene.empty()) return fail("no scene");
  if (!have_hash) return fail("no hash");
  if (!have_seed) return fail("no seed");
  if (!have_frames) return fail("no frame count");
  if (r.goal > r.frames) return fail("goal after the end of the record");
  if (r.play > r.goal) return fail(r.won() ? "play time longer than the run" : "play time without a goal");
  if (!r.controls.empty() && r.controls.size() != static_cast<size_t>(kActions)) return fail("bad binding");
  auto script = parse_input_script(text, error);
  if (!script) return std::nullopt;
  for (const ScriptEvent& e : script->events)
    if (e.frame >= r.frames + 1) {
      error = "an event after the end of the record";
      return std::nullopt;
    }
  r.events = std::move(script->events);
  return r;
}

std::string level_hash(const SceneDef& def) {
  // FNV-1a over a plain text of what the level is.
  uint64_t h = 1469598103934665603ull;
  // Each piece is closed by a 0xff byte, so that "ab" then "c" hashes differently from "a" then
  // "bc".
  auto add = [&](std::string_view s) {
    for (unsigned char c : s) {
      h ^= c;
      h *= 1099511628211ull;
    }
    h ^= 0xff;
    h *= 1099511628211ull;
  };
  auto num = [&](double v) { add(format_number(v)); };
  num(def.width);
  num(def.height);
  num(def.view0.x);
  num(def.view0.y);
  num(def.view0.width);
  num(def.view0.height);
  num(def.view0.angle);
  num(static_cast<double>(def.background));
  // Placements are hashed in layout order, so reordering them changes the hash just as moving one
  // does. Any change to what is fed in here, or to format_number, makes stored best runs count as
  // belonging to another level: the ghost ignores them and the next win replaces them.
  for (const Placed& p : def.layout) {
    add(p.kind);
    num(p.x);
    num(p.y);
    for (const auto& [k, v] : p.props) {  // a std::map: in name order
      add(k);
      if (auto* d = std::get_if<double>(&v)) num(*d);
      else add(std::get<std::string>(v));
    }
    // Marks the end of a placement, so the properties of one can't be read as the start of the
    // next.
    add("|");
  }
  for (const auto& [name, path] : def.paths) {
    add(name);
    for (const auto& [x, y] : path.points) {
      num(x);
      num(y);
    }
    add(path.closed ? "closed" : "open");
  }
  return hex64(h);
}

std::string seconds_text(int64_t frames, double frame_rate) {
  char b[32];
  // 125 frames at 50 a second give "2.50 s". A rate of zero or less gives "0.00 s" instead of a
  // division by zero.
  std::snprintf(b, sizeof b, "%.2f s", frame_rate > 0 ? static_cast<double>(frames) / frame_rate : 0.0);
  return b;
}

std::vector<std::pair<std::string, double>> game_state_numbers(GameState& g) {
  NumberCollector c;
  g.visit_fields(c);
  // A member is not moved out on return by itself, so the explicit move spares a copy of the list.
  return std::move(c.out);
}

void set_game_state_numbers(GameState& g, const std::vector<std::pair<std::string, double>>& numbers) {
  NumberSetter s(numbers);
  g.visit_fields(s);
}

namespace {

std::vector<std::pair<int, int>> controls_of(const Controls& c) {
  std::vector<std::pair<int, int>> out;
  // The order of the pairs is the order of the actions, which is all that set_controls has to
  // match them by.
  for (const Binding& b : c.bind) out.emplace_back(static_cast<int>(b.key), b.pad);
  return out;
}

void set_controls(Controls& c, const std::vector<std::pair<int, int>>& bound) {
  // A record without binding lines has an empty list, and the controls then stay as they are.
  if (bound.size() != c.bind.size()) return;
  for (size_t i = 0; i < bound.size(); ++i) c.bind[i] = Binding{static_cast<Key>(bound[i].first), bound[i].second};
}

}  // namespace

std::vector<std::pair<int, int>> bound_controls() { return controls_of(C()); }

// ---- The save area's records ---------------------------------------------------------

std::string records_dir(const std::string& save_dir) { return SaveArea(save_dir).path(save_files::kRecords); }

std::string level_records_dir(const std::string& save_dir, const std::string& scene) {
  return SaveArea(save_dir).path(level_records(scene));
}

std::string level_records(const std::string& scene) {
  return std::string(save_files::kRecords) + "/" + safe_file_stem(scene);
}

void keep_aside(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) SaveArea(".").set_aside_damaged(path);
  else SaveArea(slash == 0 ? "/" : path.substr(0, slash)).set_aside_damaged(path.substr(slash + 1));
}

namespace {

// The times file, or nullopt when it is missing; a damaged one is moved aside
// and reads as empty.
IniFile read_times(const SaveArea& area) {
  if (area.kind(save_files::kTimes) == SaveKind::None) return IniFile{};
  auto text = area.read(save_files::kTimes, 1u << 20);
  IniFile ini = text ? IniFile::parse(*text) : IniFile{};
  if (!text || ini.skipped_lines > 0) {
    area.set_aside_damaged(save_files::kTimes);
    return IniFile{};
  }
  return ini;
}

}  // namespace

std::map<std::string, BestTime> load_best_times(const SaveArea& area) {
  std::map<std::string, BestTime> out;
  IniFile ini = read_times(area);
  for (const auto& s : ini.sections()) {
    BestTime b;
    double f = ini.read_number(s.name, "frames", -1), fps = ini.read_number(s.name, "frame_rate", 50),
           d = ini.read_number(s.name, "deaths", -1);
    // Values out of range are no time at all.
    if (!(f >= 0 && f <= static_cast<double>(kMaxRunFrames) && f == std::floor(f))) continue;
    if (!(fps >= 1 && fps <= 1000)) continue;
    b.frames = static_cast<int64_t>(f);
    b.frame_rate = fps;
    b.deaths = d >= 0 && d <= 1e6 ? static_cast<int>(d) : -1;
    out[s.name] = b;
  }
  return out;
}

bool update_best_time(const SaveArea& area, const std::string& scene, int64_t frames, double frame_rate,
                      int deaths, bool* faster) {
  IniFile ini = read_times(area);
  const double old_f = ini.read_number(scene, "frames", -1), old_d = ini.read_number(scene, "deaths", -1);
  const bool quicker = old_f < 0 || static_cast<double>(frames) < old_f;
  const bool fewer = old_d < 0 || static_cast<double>(deaths) < old_d;
  if (faster) *faster = quicker;
  if (!quicker && !fewer) return false;
  if (quicker) {
    ini.write_number(scene, "frames", static_cast<double>(frames));
    ini.write_number(scene, "frame_rate", frame_rate);
  }
  if (fewer) ini.write_number(scene, "deaths", deaths);
  return area.write(save_files::kTimes, ini.serialise()) == SaveStatus::Ok;
}

std::optional<RunRecord> load_run_file(const SaveArea& area, const std::string& rel, std::string* error) {
  std::string err;
  if (area.kind(rel) == SaveKind::None) {
    if (error) *error = "no such file";
    return std::nullopt;
  }
  auto text = area.read(rel, kMaxRunBytes);
  std::optional<RunRecord> r;
  if (!text) err = "cannot be read, or larger than a record can be";
  else r = parse_run(*text, err);
  if (!r) {
    area.set_aside_damaged(rel);
    if (error) *error = err;
  }
  return r;
}

std::optional<RunRecord> load_run_file(const std::string& path, std::string* error) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return load_run_file(SaveArea("."), path, error);
  return load_run_file(SaveArea(slash == 0 ? "/" : path.substr(0, slash)), path.substr(slash + 1), error);
}

bool ghost_enabled(const SaveArea& area) {
  if (area.kind(save_files::kRecordOptions) == SaveKind::None) return false;
  auto text = area.read(save_files::kRecordOptions, 64u << 10);
  if (!text) return false;
  IniFile ini = IniFile::parse(*text);
  if (ini.skipped_lines > 0) {
    area.set_aside_damaged(save_files::kRecordOptions);
    return false;
  }
  return ini.read_number("ghost", "race", 0) == 1;
}

bool set_ghost_enabled(const SaveArea& area, bool on) {
  IniFile ini;
  if (auto text = area.read(save_files::kRecordOptions, 64u << 10)) ini = IniFile::parse(*text);
  ini.write_number("ghost", "race", on ? 1 : 0);
  return area.write(save_files::kRecordOptions, ini.serialise()) == SaveStatus::Ok;
}

// ---- Replaying a record ------------------------------------------------------------------

std::string layout_mismatch(const RunRecord& r, const SceneDef& def) {
  const std::string h = level_hash(def);
  if (h == r.hash) return "";
  return "the run was recorded on another layout of " + r.scene + " (hash " + r.hash + "), not this one (hash " + h +
         ")";
}

bool run_goal_reached(const World& w) {
  // A goal shows in one of two ways: the final one leads straight to the credits, the others start
  // the win sequence, whose win_follow stands in the level.
  return w.scene_name() == "rm_credits" || w.exists("win_follow");
}

struct RunReplay::Impl {
  GameState g;     // the replay's GameState while it is not swapped in
  Controls c;      // and its level controls
  std::unique_ptr<World> w;
  RunRecord rec;

  // GameState and the controls of the replay, for the length of a call:
  // both are game-wide.
  struct Inside {
    Impl& i;
    GameState saved;
    Controls saved_c;
    explicit Inside(Impl& impl) : i(impl), saved(G()), saved_c(C()) {
      G() = i.g;
      C() = i.c;
    }
    ~Inside() {
      i.g = G();
      i.c = C();
      G() = saved;
      C() = saved_c;
    }
  };
};

RunReplay::RunReplay(const RunRecord& r, const SceneDef* extra) : impl_(std::make_unique<Impl>()) {
  Impl& i = *impl_;
  i.rec = r;
  end_ = r.frames + kReplayTail;
  GameState saved = G();
  Controls saved_c = C();
  G() = GameState{};
  C() = Controls{};
  i.w = std::make_unique<World>();
  World& w = *i.w;
  GameSetup s;
  s.save_dir.clear();
  s.replay_world = true;
  std::string err;
  const bool set_up = setup_game(w, s, err);
  if (set_up && extra) w.add_scene(*extra);
  if (!set_up) {
    error_ = err;
  } else if (w.scene_index(r.scene) < 0) {
    error_ = "no scene named " + r.scene;
  } else if (const std::string why = layout_mismatch(r, *w.scene_def(r.scene)); !why.empty()) {
    error_ = why;
  } else {
    w.pump_platform_input = false;
    w.build_draw_lists = false;  // nobody looks at a replay's own picture
    w.start(0);
    // As the level was entered: GameState, the generator and the frame rate.
    set_game_state_numbers(G(), r.state);
    set_controls(C(), r.controls);
    w.rng.state[0] = r.rng[0];
    w.rng.state[1] = r.rng[1];
    w.frame_rate = r.frame_rate;
    w.set_gui_size(r.gui_width, r.gui_height);
    w.goto_scene(r.scene);
    InputScript script;
    script.events = r.events;
    w.set_script(std::move(script));
  }
  i.g = G();
  i.c = C();
  G() = saved;
  C() = saved_c;
}

RunReplay::~RunReplay() {
  if (!impl_) return;
  impl_->w.reset();
}

World& RunReplay::world() { return *impl_->w; }

// Reads the replay's own GameState; G() holds the live game's between calls.
double RunReplay::deaths() const { return impl_->g.deaths; }

bool RunReplay::step() {
  if (!ok() || frame_ >= end_) return false;
  // Lives until the return, so the goal check below still sees the replay's world and state.
  Impl::Inside in(*impl_);
  impl_->w->step();
  ++frame_;
  // The frame is counted first, so a goal touched in the hundredth frame is reached at 100. Only
  // the first sighting is kept.
  if (reached_at_ < 0 && run_goal_reached(*impl_->w)) reached_at_ = frame_;
  // Tells whether more frames remain, not whether one was played: the last call plays its frame
  // and still returns false.
  return frame_ < end_;
}

bool RunReplay::run_to_goal(int64_t margin, const std::function<bool(int64_t)>& keep_going) {
  end_ = impl_->rec.frames + std::max<int64_t>(kReplayTail, margin);
  while (!reached() && step())
    if (keep_going && frame_ % 64 == 0 && !keep_going(frame_)) break;
  return reached();
}

std::optional<std::pair<double, double>> RunReplay::runner() const {
  if (!ok()) return std::nullopt;
  const World& w = *impl_->w;
  // While the replay stands in another scene, such as the pause, there is no runner to show.
  if (w.scene_name() != impl_->rec.scene) return std::nullopt;
  if (Entity* p = w.first("player")) return std::make_pair(p->x, p->y);
  return std::nullopt;
}

// ---- The live game ---------------------------------------------------------------------

namespace {

// A scene is a level when its layout holds a start marker and a level controller.
bool is_level(const World& w) {
  const SceneDef* def = w.scene_def(w.scene_name());
  if (!def) return false;
  bool start = false, controller = false;
  for (const Placed& p : def->layout) {
    start |= p.kind == "player_start";
    controller |= p.kind == "go";
  }
  return start && controller;
}

struct Held {
  std::array<bool, K_COUNT> keys{};
  std::array<bool, MB_COUNT> mouse{};
  std::array<bool, kPadButtons> pad{};
};

// Held state as it was before this frame's edges.
Held held_before_frame(const InputState& in) {
  Held h;
  h.keys = in.held_before;
  h.mouse = in.mb_held_before;
  h.pad = in.pad_held_before;
  return h;
}

Held held_now(const InputState& in) {
  Held h;
  h.keys = in.held;
  h.mouse = in.mb_held;
  h.pad = in.pad_held;
  return h;
}

// Keeps the drawing state as it was: it is game-wide and others rely on it.
struct KeepDrawState {
  World& w;
  DrawState before;
  explicit KeepDrawState(World& world) : w(world), before(world.draw) {}
  ~KeepDrawState() { w.draw = before; }
};

struct Recorder {
  // A run made with an assist keeps its records in a save area of the
  // assisted runs' own (assisted/ in the save area), so that they never
  // stand beside, or beat, the normal records.
  bool assisted = false;
  bool practised = false;  // practice mode was on during this attempt: it is no record at all
  bool active = false;
  RunRecord rec;
  int64_t counter = 0;   // record frame of the next level frame
  int64_t pauses = 0;    // record frames that stand for a pause scene
  int64_t talks = 0;     // level frames in which a dialogue ran: not play, not timed
  bool suspended = false, replayable = true, goal_seen = false, best_written = false;
  bool new_best = false;
  double last_u = -1, last_v = -1;
  Held held;
  double suspend_deaths = 0;
  BestTime best_before;  // this level's best as the attempt began
  // The frame rate the level runs at, which its creation code may set after
  // the record began (level_two runs at 60 after a 50 title): times are
  // counted in it. The record keeps the rate it began with, to replay.
  double clock_rate = 50;
  std::unique_ptr<RunReplay> ghost;
  // The ghost's latest positions, oldest first, 14 at most.
  std::deque<std::pair<double, double>> trail;
  std::map<std::string, BestTime> times;  // for the level select

  // What the records of this level are kept under: the game's own levels
  // by their scene name (where their records always were), any other layout
  // (a copy played with --scene-file under a listed name, a shared level) by
  // its name and its layout's hash, so it never touches another's records.
  bool own_layout = true;
  std::string key() const { return own_layout && rec.scene != kSharedLevelName ? rec.scene : rec.scene + "-" + rec.hash; }

  // Where this attempt's records go: the save area, or the assisted runs'
  // own; nullopt when that folder cannot be made (then nothing is kept).
  std::optional<SaveArea> records_area(World& w) const {
    const SaveArea area = w.save_area();
    if (!assisted) return area;
    if (!area.make_folder(kAssistedRunsDir) || area.kind(kAssistedRunsDir) != SaveKind::Folder) return std::nullopt;
    return SaveArea(area.path(kAssistedRunsDir), area.report());
  }

  void begin(World& w) {
    active = true;
    rec = RunRecord{};
    rec.scene = w.scene_name();
    const SceneDef* def = w.scene_def(rec.scene);
    if (def) rec.hash = level_hash(*def);
    own_layout = def && def->game_data;
    rec.rng = {w.rng.state[0], w.rng.state[1]};
    rec.frame_rate = w.frame_rate;
    clock_rate = w.frame_rate;
    rec.gui_width = w.gui_width;
    rec.gui_height = w.gui_height;
    rec.state = game_state_numbers(G());
    rec.controls = controls_of(C());
    assisted = w.assists.any() || w.presentation.pace < 1;
    practised = false;
    counter = pauses = talks = 0;
    suspended = goal_seen = best_written = new_best = false;
    replayable = true;
    last_u = last_v = -1;
    held = Held{};
    trail.clear();
    ghost.reset();
    const SaveArea area = w.save_area();
    auto t = load_best_times(records_area(w).value_or(area));
    best_before = t.count(key()) ? t[key()] : BestTime{};
    if (ghost_enabled(area)) {
      auto best = load_run_file(area, level_records(key()) + "/" + save_files::kBestRun);
      // A best run of a level that has changed since would run through walls.
      if (best && best->won() && best->hash == rec.hash) {
        ghost = std::make_unique<RunReplay>(*best, def && !def->game_data ? def : nullptr);
        if (!ghost->ok()) ghost.reset();
      }
    }
  }

  void keep_best(World& w, int deaths) {
    best_written = true;
    if (practised) return;
    rec.deaths = deaths;
    const int64_t frames = rec.time_frames();
    bool faster = false;
    const std::optional<SaveArea> kept = records_area(w);
    if (!kept) return;
    const SaveArea& area = *kept;
    update_best_time(area, key(), frames, clock_rate, deaths, &faster);
    new_best = faster;
    if (!replayable) return;
    const std::string best_path = level_records(key()) + "/" + save_files::kBestRun;
    auto old = area.exists(best_path) ? load_run_file(area, best_path) : std::nullopt;
    const bool better = !old || !old->won() || old->hash != rec.hash || frames < old->time_frames() ||
                        (frames == old->time_frames() && deaths < old->deaths);
    if (better) area.write(best_path, format_run(rec));
  }

  void end(World& w) {
    if (!active) return;
    active = false;
    ghost.reset();
    if (goal_seen && !best_written) keep_best(w, std::max(0, static_cast<int>(G().deaths) - 1));
    if (!goal_seen) {
      rec.frames = counter;
      rec.deaths = static_cast<int>(G().deaths);
    }
    if (rec.frames == 0 || practised) return;
    const std::optional<SaveArea> kept = records_area(w);
    if (!kept) return;
    const SaveArea& area = *kept;
    const std::string dir = level_records(key());
    if (!area.make_folder(dir)) return;
    // The latest attempt is last-1; older ones move down, the oldest goes.
    auto last = [&](int n) { return dir + "/" + save_files::kLastRunPrefix + std::to_string(n) + save_files::kRunSuffix; };
    for (int n = kLastAttempts - 1; n >= 1; --n)
      if (area.exists(last(n))) area.rename(last(n), last(n + 1));
    area.write(last(1), format_run(rec));
  }

  void entering(World& w) {
    const std::string& name = w.scene_name();
    if (active && !suspended && (name == "rm_paused" || name == "rate")) {
      // Leaving for the pause or rating scene: the level comes back by its
      // snapshot, and the attempt goes on then. After the goal the record is
      // whole: the win screen comes back with its time, nothing more is kept.
      suspended = true;
      if (goal_seen) return;
      suspend_deaths = G().deaths;
      // The way back from the rating scene is not one the record can replay.
      if (name == "rate") replayable = false;
      return;
    }
    if (active && !suspended && !goal_seen && name == "rm_credits") {
      // The final goal leaves the level for the credits at once.
      goal_seen = true;
      rec.goal = counter - pauses;
      rec.play = rec.goal - talks;
      rec.frames = counter;
      keep_best(w, static_cast<int>(G().deaths));
    }
    end(w);
    if (name == "room_level_choose") times = load_best_times(w.save_area());
    if (is_level(w)) begin(w);
  }

  void input(World& w) {
    if (!active || w.scene_name() != rec.scene) return;
    if (w.assists.practice) practised = true;
    if (suspended && goal_seen) suspended = false;
    if (suspended) resume(w);
    if (!goal_seen && w.exists("win_follow")) {
      // The goal was touched in the frame before: that is the run.
      goal_seen = true;
      rec.goal = counter - pauses;
      rec.play = rec.goal - talks;
      rec.frames = counter;
    }
    if (goal_seen) {
      if (!best_written && w.exists("win_title")) keep_best(w, static_cast<int>(G().deaths));
      return;
    }
    // Whatever is held as the level begins is pressed in its first frame.
    if (counter == 0) emit_held(held_before_frame(w.input), held);
    std::vector<ScriptEvent> events;
    w.input_events(events, last_u, last_v);
    for (ScriptEvent& e : events) {
      // A stick event's release falls on the next frame.
      e.frame = e.frame > w.frame_count ? counter + 1 : counter;
      rec.events.push_back(std::move(e));
    }
    held = held_now(w.input);
    // Reading a dialogue is not play: the byte stands frozen meanwhile.
    if (fne(G().talking, 0)) ++talks;
    ++counter;
    step_ghost();
  }

  // The level is back from the pause scene. The record stands for the pause
  // by one frame of the pause scene in which Z resumes, with the held keys,
  // buttons and pad buttons brought to what they were when play went on.
  void resume(World& w) {
    suspended = false;
    if (!feq(G().deaths, suspend_deaths)) replayable = false;  // some other snapshot
    // The state before this frame's edges is used because input() records those edges itself right
    // after; the state now would put them in twice.
    Held now = held_before_frame(w.input);
    now.keys[K_Z] = held.keys[K_Z];  // the resume's own tap stands for Z
    emit_held(now, held);
    ScriptEvent z;
    z.type = ScriptEvent::Tap;
    z.key = K_Z;
    // The tap shares its frame with the held-state events, and play goes on in the next one. With
    // counter at 200 the pause takes frame 200 and the level continues at 201.
    z.frame = counter;
    rec.events.push_back(z);
    held = now;
    ++counter;
    ++pauses;
    step_ghost();
  }

  // Events at `counter` that bring held state `was` to `now`.
  void emit_held(const Held& now, const Held& was) {
    auto add = [&](ScriptEvent e) {
      e.frame = counter;
      rec.events.push_back(std::move(e));
    };
    for (size_t k = 1; k < K_COUNT; ++k) {
      if (now.keys[k] == was.keys[k]) continue;
      ScriptEvent e;
      e.type = now.keys[k] ? ScriptEvent::Press : ScriptEvent::Release;
      e.key = static_cast<Key>(k);
      add(e);
    }
    for (size_t b = 0; b < MB_COUNT; ++b) {
      if (now.mouse[b] == was.mouse[b]) continue;
      ScriptEvent e;
      e.type = ScriptEvent::Button;
      e.button = static_cast<int>(b);
      e.down = now.mouse[b];
      add(e);
    }
    for (size_t b = 0; b < kPadButtons; ++b) {
      if (now.pad[b] == was.pad[b]) continue;
      ScriptEvent e;
      e.type = ScriptEvent::Pad;
      e.button = static_cast<int>(b);
      e.down = now.pad[b];
      add(e);
    }
  }

  void step_ghost() {
    if (!ghost) return;
    // Normally runs one frame a call, and catches up if the ghost is behind. It stops when the
    // replay has reached its end.
    while (ghost->frame() < counter)
      if (!ghost->step()) break;
    if (auto p = ghost->runner()) {
      trail.push_back(*p);
      if (trail.size() > 14) trail.pop_front();
    } else if (!trail.empty()) {
      // With no runner to follow, the trail loses one point a frame and so shrinks away instead of
      // vanishing at once.
      trail.pop_front();
    }
  }

  void draw(World& w, int layer) {
    if (layer == 0 && active && !suspended && w.scene_name() == rec.scene && !trail.empty()) draw_ghost(w);
    if (layer == 1 && active && goal_seen && w.scene_name() == rec.scene) draw_win_time(w);
    if (layer == 1 && w.scene_name() == "room_level_choose") draw_level_times(w);
  }

  // A faint copy of the byte's trail, fading toward its tail.
  void draw_ghost(World& w) {
    KeepDrawState keep(w);
    const GameState& g = G();
    // draw calls this only with a trail that isn't empty, which the division and the back() below
    // rely on.
    const double n = static_cast<double>(trail.size());
    for (size_t i = 0; i < trail.size(); ++i) {
      // Runs from 1/n at the tail to 1 at the head. With 14 points the half-width grows from about
      // 1.86 to 6.5 and the alpha from 0.125 to 0.45.
      const double f = static_cast<double>(i + 1) / n;
      const double r = 1.5 + 5 * f;
      // Head to tail as the byte's own trail: birth, middle, death colours.
      w.set_colour(static_cast<Colour>(f > 0.66 ? g.c1 : f > 0.33 ? g.c2 : g.c3));
      w.set_alpha(0.1 + 0.35 * f);
      w.draw_rect(trail[i].first - r, trail[i].second - r, trail[i].first + r, trail[i].second + r);
    }
    // A pale head, so the ghost reads as the byte it stands for.
    w.set_colour(c_white);
    w.set_alpha(0.4);
    w.draw_rect(trail.back().first - 3, trail.back().second - 3, trail.back().first + 3, trail.back().second + 3);
  }

  void draw_win_time(World& w) {
    Entity* panel = w.first("deaths_panel");
    if (!panel) return;
    KeepDrawState keep(w);
    w.set_font("fnt_text");
    w.set_halign(HAlign::Centre);
    w.set_valign(VAlign::Middle);
    w.set_alpha(std::clamp(panel->alpha, 0.0, 1.0));
    const double cx = panel->x + 90, cy = panel->y + 84;
    const std::string time = "Time " + seconds_text(rec.time_frames(), clock_rate);
    std::string best;
    if (new_best && best_before.frames >= 0) best = "New best time!";
    else if (best_before.frames >= 0)
      best = "Best " + seconds_text(best_before.frames, best_before.frame_rate);
    // The lines stand on a dark plate: plain white words would vanish on the
    // bright background colours a level can take.
    const double half = std::max(w.text_width(time), w.text_width(best)) / 2 + 12;
    const double bottom = cy + (best.empty() ? 13 : 35);
    w.set_colour(kDarkPlate);
    w.draw_rect(cx - half, cy - 13, cx + half, bottom);
    w.set_colour(0xC08020);  // a blue rim, as the deaths panel's
    w.draw_rect(cx - half + 2, cy - 11, cx + half - 2, bottom - 2, true);
    w.set_colour(c_white);
    w.draw_text(cx, cy, time);
    if (!best.empty()) {
      w.set_colour(65535);
      w.draw_text(cx, cy + 22, best);
    }
  }

  void draw_level_times(World& w) {
    if (times.empty()) return;
    // Pairs each button with the scene name its times are kept under. Level nine has no scene and
    // so no times.
    static const std::pair<const char*, const char*> buttons[] = {
        {"level_one_button", "level_one"},     {"level_two_button", "level_two"},
        {"level_three_button", "level_three"}, {"level_four_button", "level_four"},
        {"level_five_button", "level_five"},   {"level_six_button", "level_six"},
        {"level_seven_button", "level_seven"}, {"level_eight_button", "level_eight"}};
    KeepDrawState keep(w);
    w.set_font("fnt_text");
    w.set_halign(HAlign::Centre);
    w.set_valign(VAlign::Top);
    w.set_alpha(1);
    for (const auto& [kind, scene] : buttons) {
      auto it = times.find(scene);
      if (it == times.end()) continue;
      for (Entity* e : w.all(kind)) {
        // level_one_button is not a locked_level_button, so the cast gives null and its time is
        // shown without an unlock check.
        auto* locked = dynamic_cast<locked_level_button*>(e);
        if (locked && locked->unlocked != 1) continue;
        // One line under the button: the best time in white, the fewest deaths in red.
        const Entity::Box b = e->box();
        const std::string time = seconds_text(it->second.frames, it->second.frame_rate);
        const std::string deaths = it->second.deaths < 0 ? std::string()
                                   : "  " + std::to_string(it->second.deaths) + (it->second.deaths == 1 ? " death" : " deaths");
        const double tw = w.text_width(time), dw = deaths.empty() ? 0 : w.text_width(deaths);
        // Centres both parts as one line. With the button's middle at 156 and widths of 50 and 70,
        // the time starts at 96 and the deaths at 146. Left alignment is needed for these
        // positions to hold.
        const double left = (b.l + b.r) / 2 - (tw + dw) / 2;
        w.set_halign(HAlign::Left);
        w.set_colour(c_white);
        w.draw_text(left, b.b + 5, time);
        if (!deaths.empty()) {
          w.set_colour(c_red);
          w.draw_text(left + tw, b.b + 5, deaths);
        }
      }
    }
  }
};

std::shared_ptr<Recorder>& recorder_of(World& w) {
  static std::map<World*, std::shared_ptr<Recorder>> all;
  // Creates an empty pointer for a world that has no recorder, which is why finish_run_records
  // tests it.
  return all[&w];
}

}  // namespace

void install_run_records(World& w) {
  auto r = std::make_shared<Recorder>();
  recorder_of(w) = r;
  w.on_scene_entering.add([r](World& world) { r->entering(world); });
  w.on_scene_started.add([r](World& world) {
    if (r->active && world.scene_name() == r->rec.scene) r->clock_rate = world.frame_rate;
  });
  w.on_input_applied.add([r](World& world) { r->input(world); });
  w.on_extra_draw.add([r](World& world, int layer) { r->draw(world, layer); });
}

void finish_run_records(World& w) {
  // Closes an attempt still in progress, so that it is stored even though no further scene is
  // entered.
  if (auto& r = recorder_of(w)) r->end(w);
}

std::optional<LevelClock> level_clock(World& w) {
  auto& r = recorder_of(w);
  if (!r || !r->active) return std::nullopt;
  LevelClock c;
  c.level = r->rec.scene;
  c.won = r->goal_seen;
  c.frames = r->goal_seen ? r->rec.time_frames() : r->counter - r->pauses - r->talks;
  c.frame_rate = r->clock_rate;
  c.deaths = static_cast<int>(G().deaths);
  c.assisted = r->assisted;
  return c;
}

// ---- The replay viewer --------------------------------------------------------------

int64_t start_replay_view(World& w, const RunRecord& r) {
  w.pump_platform_input = false;
  set_game_state_numbers(G(), r.state);
  set_controls(C(), r.controls);
  w.rng.state[0] = r.rng[0];
  w.rng.state[1] = r.rng[1];
  w.frame_rate = r.frame_rate;
  w.set_gui_size(r.gui_width, r.gui_height);
  w.goto_scene(r.scene);
  // The level's first frame is the next one the world runs.
  const int64_t start = w.frame_count;
  InputScript script;
  script.events = r.events;
  for (ScriptEvent& e : script.events) e.frame += start;
  w.set_script(std::move(script));
  // The timer over the play: frames of play of the level so far (a dialogue
  // stops it, as it stops the run's time), the run's time when won.
  auto played = std::make_shared<int64_t>(0);
  w.on_input_applied.add([played, start, scene = r.scene](World& world) {
    if (world.frame_count >= start && world.scene_name() == scene && !fne(G().talking, 0)) ++*played;
  });
  w.on_extra_draw.add([r, played](World& world, int layer) {
    if (layer != 1) return;
    KeepDrawState keep(world);
    const int64_t f = std::min<int64_t>(*played, r.won() ? r.time_frames() : r.frames);
    world.set_font("fnt_text");
    world.set_halign(HAlign::Left);
    world.set_valign(VAlign::Top);
    world.set_alpha(1);
    world.set_colour(65535);
    world.draw_text(world.view.x + 8, world.view.y + 8, "Replay  " + seconds_text(f, world.frame_rate));
  });
  // The record, then the win screen for a few seconds.
  return r.frames + (r.won() ? 150 : 30);
}

}  // namespace zt
