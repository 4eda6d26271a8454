#include "editor/share.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <map>
#include <set>
#include <tuple>
#include "editor/editor.h"
#include "editor/level_kinds.h"
#include "frontend/customise.h"
#include "frontend/options.h"
#include "runtime/files.h"
#include "runtime/ini.h"
#include "runtime/save_area.h"
#include "runtime/world.h"
#include "state/game_state.h"
#include "state/controls.h"
#include "state/notice_plate.h"
#include "state/roles.h"
#include "state/save_files.h"

namespace zt {

namespace {

constexpr const char* kEditorScene = "rm_level_creator_one";
constexpr const char* kProofProperty = "zantrel_proof";
// A shared level is a small file; anything much larger is not one.
constexpr size_t kMaxSharedBytes = 4u << 20;
constexpr int kSlots = 3;
// A proof longer than fifteen minutes of play at the shared level's 50
// frames a second is far more than any level of the editor takes.
constexpr int64_t kMaxProofFrames = 15 * 60 * 50;
// A check replays the proof, whose frames cost about in proportion to the
// level's objects: frames times objects is held to what replays in a few
// seconds of CPU, so no shared level holds a check, the game or a level
// server long. The costliest frames measured (tools/hostile_level --fill:
// the editor's scene full of walls and spikes, the runner dying over and
// over) took about 140 ns an object. A level of up to 777 objects may take
// the full fifteen minutes; the editor's fullest, some 4,800 frames.
constexpr double kMaxReplayWork = 35e6;
// Objects may lie a little beyond the editor's scene (a marker at its very
// edge, its level kind's picture offset from the marker's), never further.
constexpr double kEdge = 2 * editor::kGrid;
// Five seconds at 50 frames a second; editor_share_draw fades the last 25 of them.
constexpr int kNoticeFrames = 250;

// The level kind each editor marker becomes in a shared level: the
// play-test's kinds, except that the goal is the levels' own, whose win
// sequence ends the level for whoever plays it.
struct SharedKind {
  const char* marker;
  const char* level;
};
// Read in both directions: level_kind_of goes from left to right, marker_of from right to left.
// The right column must stay free of duplicates, or the way back would give the first match. It is
// also the list of kinds a shared file may hold besides the controller.
constexpr SharedKind kSharedKinds[] = {
    {"put_player", "player_start"}, {"put_wall", roles::main_wall}, {"put_spike", "spike"},
    {"put_spike_2", "spike_down"},  {"put_win", roles::goal},
};
// The level controller goes with every shared level: pause, restart, background.
constexpr const char* kController = "go";

// Returns nullptr for any entity that is not an editor marker, which is how level_of_markers
// leaves out the cursor, the grid and the panel.
const char* level_kind_of(const std::string& marker) {
  for (const SharedKind& k : kSharedKinds)
    if (marker == k.marker) return k.level;
  return nullptr;
}

// The reverse lookup; nullptr means the editor has no marker for this kind. The controller gives
// nullptr too, so callers have to allow for it themselves.
const char* marker_of(const std::string& level_kind) {
  for (const SharedKind& k : kSharedKinds)
    if (level_kind == k.level) return k.marker;
  return nullptr;
}

// LC is compared again after the cast so that a fraction is not taken for a slot: 2.5 casts to 2,
// differs from it, and falls back to slot 1. Values outside 1 to 3 fall back the same way.
int slot_of(const GameState& g) {
  const int n = static_cast<int>(g.LC);
  return n >= 1 && n <= kSlots && g.LC == n ? n : 1;
}

// The proven run of an editor slot, and an imported level's slot, in the save area.
std::string proof_file(int slot) {
  return std::string(save_files::kEditorProofs) + "/" + save_files::kSlotPrefix + std::to_string(slot) +
         save_files::kLevelSuffix;
}
std::string shared_slot_file(int slot) {
  return std::string(save_files::kSharedLevels) + "/" + save_files::kSlotPrefix + std::to_string(slot) +
         save_files::kLevelSuffix;
}

// What is wrong with a file the player named, for a message.
std::string unreadable_reason(const std::string& path) {
  const std::string what = describe_non_file(path);
  return what.empty() ? "cannot be read, or too large for a shared level" : what;
}

// The markers of the editor as the level they make, in creation order, and
// the controller last. Markers of one kind clicked onto one cell make one
// object: a second changes nothing in play, and a shared level holds one of
// a kind to a place.
std::vector<Placed> level_of_markers(const World& w) {
  std::vector<Placed> out;
  std::set<std::tuple<std::string, double, double>> seen;
  for (const Entity* e : w.entities()) {
    if (!e->alive || !e->active) continue;
    // Placed where the editor's own play-test puts it: its picture over the marker's.
    if (const char* k = level_kind_of(e->kind_name())) {
      const auto [x, y] = editor::level_position(*e, k);
      if (seen.emplace(k, x, y).second) out.push_back(Placed{k, x, y, {}});
    }
  }
  out.push_back(Placed{kController, 0, 0, {}});
  return out;
}

// Exact and order-sensitive. Removing a block and placing it again at the same spot can move it in
// the creation order, and the layout then counts as changed. Properties are not compared.
bool same_layout(const std::vector<Placed>& a, const std::vector<Placed>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

// Why a proof of `frames` on a level of `objects` is longer than a check
// replays, if it is.
std::optional<std::string> proof_length_refusal(int64_t frames, size_t objects) {
  if (frames > kMaxProofFrames)
    return "it lasts " + std::to_string(frames) + " frames, more than the " + std::to_string(kMaxProofFrames) +
           " (15 minutes) a proof may";
  const double work = static_cast<double>(frames) * static_cast<double>(objects);
  if (work > kMaxReplayWork)
    return "it lasts " + std::to_string(frames) + " frames on a level of " + std::to_string(objects) +
           " objects, more than a check replays (" + std::to_string(static_cast<int64_t>(kMaxReplayWork / static_cast<double>(objects))) +
           " frames at most for that many)";
  return std::nullopt;
}

// Why a proof's game state is not one a real run of a shared level starts
// with, if it is not. The editor's proofs carry none: they replay from the
// game as it starts. Only the trail look and the background, the player's
// own choices, may differ, each among what the customisation and the options
// offer (the size anywhere from 0 to 5, as the random pick gives it).
std::optional<std::string> proof_state_refusal(const RunRecord& r) {
  GameState fresh;
  const auto start = game_state_numbers(fresh);
  for (const auto& [name, v] : r.state) {
    // (A named copy: clang 14, the WebAssembly compiler, cannot capture a structured binding.)
    const auto& key = name;
    auto it = std::find_if(start.begin(), start.end(), [&key](const auto& p) { return p.first == key; });
    if (it == start.end()) return "names " + name + ", which the game does not have";
    bool ok;
    if (name == "c1" || name == "c2" || name == "c3") ok = trail_colour_caption(v) != nullptr;
    else if (name == "shape") ok = trail_shape_caption(v) != nullptr;
    else if (name == "size") ok = v >= 0 && v <= 5;
    else if (name == "BG") ok = background_caption(v) != nullptr;
    else ok = v == it->second;
    if (!ok) return "sets " + name + " to " + format_number(v) + ", which no run of a shared level begins with";
  }
  if (r.frame_rate != kSharedLevelFrameRate)
    return "has the frame rate " + format_number(r.frame_rate) + ", not the shared level's " +
           format_number(kSharedLevelFrameRate);
  if (!r.controls.empty() && r.controls.size() != static_cast<size_t>(kActions)) return "binds the controls oddly";
  return std::nullopt;
}

std::optional<std::string> proof_of(const std::string& text) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("properties") || !j["properties"].is_array()) return std::nullopt;
  // A property whose name or value is not text is not the proof (value()
  // would throw on a name of another type).
  for (const auto& p : j["properties"])
    if (p.is_object() && p.contains("name") && p["name"].is_string() && p["name"] == kProofProperty &&
        p.contains("value") && p["value"].is_string())
      return p["value"].get<std::string>();
  return std::nullopt;
}

// ---- The editor's side ------------------------------------------------------------

struct EditorShare {
  // As the editor stood at the start of the last editing frame.
  bool editing = false;
  std::vector<Placed> level;
  std::array<uint64_t, 2> rng{{0, 0}};
  View view;
  // Not copied for the test: these are written only while editing, so end_test still finds the
  // values the test began with.
  double width = 0, height = 0;
  // A play-test in progress.
  bool testing = false;
  int64_t start_frame = 0;
  RunRecord rec;
  // Own copies of the layout and view, taken by begin_test, so what is proven is what was placed
  // when Enter was pressed.
  std::vector<Placed> test_level;
  View test_view;
  double last_u = -1, last_v = -1;
  bool left_by_key = false;  // the last frame pressed Enter: the test was ended, not won
  // The notice over the play.
  std::string notice;
  int notice_frames = 0;
};

// One state for the whole process, built on first use. It outlives scene changes, which is why
// editor_share_input has to reset its flags when the scene is another one.
EditorShare& share() {
  static EditorShare s;
  return s;
}

void begin_test(World& w, EditorShare& s) {
  s.testing = true;
  s.start_frame = w.frame_count - 1;  // the frame of Enter: its later phases were the level's first
  s.rec = RunRecord{};
  s.rec.scene = kSharedLevelName;
  s.rec.rng = s.rng;
  s.rec.controls = bound_controls();
  s.test_level = s.level;
  s.test_view = s.view;
  s.last_u = s.last_v = -1;
  // What is held now was held as the level began.
  for (size_t k = 1; k < K_COUNT; ++k)
    if (w.input.held_before[k] && k != K_ENTER) {
      ScriptEvent e;
      e.frame = 1;
      e.type = ScriptEvent::Press;
      e.key = static_cast<Key>(k);
      s.rec.events.push_back(e);
    }
}

void record_test_frame(World& w, EditorShare& s) {
  std::vector<ScriptEvent> events;
  w.input_events(events, s.last_u, s.last_v);
  for (ScriptEvent& e : events) {
    e.frame -= s.start_frame;
    // Keys that act on the editor rather than on the level stay out of the run.
    if ((e.type == ScriptEvent::Press || e.type == ScriptEvent::Release) &&
        (e.key == K_ENTER || e.key == K_X || e.key == K_ESCAPE || e.key == K_R || e.key == K_V || e.key == K_N))
      continue;
    s.rec.events.push_back(std::move(e));
  }
  // Overwritten every recorded frame, so when the test ends it tells about the last frame of play
  // only. end_test uses it to stay quiet when the user simply left.
  s.left_by_key = w.key_pressed(K_ENTER) || w.key_pressed(K_X);
}

// The play-test is over: replay it as the shared level and keep it when the
// replay reaches the goal.
void end_test(World& w, EditorShare& s) {
  s.testing = false;
  const std::string text0 = shared_level_json(s.test_level, s.width, s.height, s.test_view, "");
  std::string err;
  auto def = parse_tiled_scene(text0, kSharedLevelName, err);
  if (!def) return;
  s.rec.hash = level_hash(*def);
  s.rec.frames = w.frame_count - s.start_frame;
  RunReplay replay(s.rec, &*def);
  if (!replay.ok() || !replay.run_to_goal()) {
    if (!s.left_by_key)
      show_notice(w, "This run did not reach the goal in its replay: play the level again to prove it");
    return;
  }
  RunRecord& r = s.rec;
  r.goal = r.frames = replay.reached_at();
  r.deaths = std::max(0, static_cast<int>(replay.deaths()) - 1);  // the goal's own removal is no death
  std::erase_if(r.events, [&](const ScriptEvent& e) { return e.frame >= r.frames; });
  if (auto why = proof_length_refusal(r.frames, s.test_level.size())) {
    // No check would take it in: say so now rather than at the import.
    show_notice(w, "This run cannot prove the level: " + *why + ". Reach the goal sooner to prove it");
    return;
  }
  const std::string path = proof_file(slot_of(G()));
  if (w.save_area().write(path, shared_level_json(s.test_level, s.width, s.height, s.test_view, format_run(r))) !=
      SaveStatus::Ok) {
    show_notice(w, "The proven run could not be kept: the save folder cannot be written");
    return;
  }
  show_notice(w, "Proven: " + seconds_text(r.goal, r.frame_rate) + ". Press E while editing to export the level");
}

void export_level(World& w, EditorShare& s) {
  const SaveArea area = w.save_area();
  const std::string path = proof_file(slot_of(G()));
  auto text = area.exists(path) ? area.read(path, kMaxSharedBytes) : std::nullopt;
  std::string err;
  auto def = text ? parse_tiled_scene(*text, kSharedLevelName, err) : std::nullopt;
  if (text && !def) area.set_aside_damaged(path);  // damaged: never exported, never read again
  if (!def || !same_layout(def->layout, s.level)) {
    show_notice(w, "Reach the goal in a play-test of this level first: the export carries that run");
    return;
  }
  const int slot = slot_of(G());
  const std::string name = slot == 3 ? G().LC3 : slot == 2 ? G().LC2 : G().LC1;
  const std::string stem = name.empty() || name == "Empty" ? "level" : safe_file_stem(name);
  // The first free name, claimed as it is written: an earlier export (or one
  // made at the same moment) is never replaced.
  const std::string dir = save_files::kExports;
  std::string out;
  SaveStatus st = SaveStatus::Exists;
  for (int n = 1; n < 1000 && st == SaveStatus::Exists; ++n) {
    out = dir + "/" + stem + (n == 1 ? "" : "-" + std::to_string(n)) + save_files::kLevelSuffix;
    st = area.write_new(out, *text);
  }
  if (st != SaveStatus::Ok) {
    show_notice(w, "The level could not be exported: the save folder cannot be written");
    return;
  }
  show_notice(w, "Exported to " + area.path(out));
}

}  // namespace

// ---- Files --------------------------------------------------------------------------

std::string shared_levels_dir(const std::string& save_dir) { return SaveArea(save_dir).path(save_files::kSharedLevels); }
std::string exports_dir(const std::string& save_dir) { return SaveArea(save_dir).path(save_files::kExports); }

// The scene's real size and first view travel as float properties, because the map's own width and
// height are whole cells. Layout order becomes object order, which same_layout relies on when the
// file is read back.
std::string shared_level_json(const std::vector<Placed>& layout, double width, double height, const View& view,
                              const std::string& proof) {
  using nlohmann::ordered_json;
  auto prop = [](const char* name, const char* type, ordered_json v) {
    return ordered_json{{"name", name}, {"type", type}, {"value", std::move(v)}};
  };
  ordered_json props = ordered_json::array();
  props.push_back(prop("name", "string", kSharedLevelName));
  props.push_back(prop("scene_width", "float", width));
  props.push_back(prop("scene_height", "float", height));
  props.push_back(prop("view_x", "float", view.x));
  props.push_back(prop("view_y", "float", view.y));
  props.push_back(prop("view_width", "float", view.width));
  props.push_back(prop("view_height", "float", view.height));
  props.push_back(prop("background", "int", 0));
  if (!proof.empty()) props.push_back(prop(kProofProperty, "string", proof));
  ordered_json objects = ordered_json::array();
  // Ids start at 1 and the counter ends one past the last, which is what nextobjectid needs: three
  // objects get 1, 2 and 3, and the next is 4.
  int id = 1;
  for (const Placed& p : layout)
    objects.push_back(ordered_json{{"id", id++}, {"name", ""}, {"type", p.kind}, {"x", p.x}, {"y", p.y},
                                   {"width", 32}, {"height", 32}, {"rotation", 0}, {"visible", true}});
  ordered_json map = {
      {"type", "map"},           {"version", "1.8"},
      {"tiledversion", "1.8.2"}, {"orientation", "orthogonal"},
      {"renderorder", "right-down"},
      {"width", static_cast<int>(std::ceil(width / 32))},
      {"height", static_cast<int>(std::ceil(height / 32))},
      {"tilewidth", 32},         {"tileheight", 32},
      {"infinite", false},       {"nextlayerid", 2},
      {"nextobjectid", id},      {"properties", props},
      {"layers", ordered_json::array({ordered_json{{"id", 1},
                                                    {"name", "entities"},
                                                    {"type", "objectgroup"},
                                                    {"visible", true},
                                                    {"opacity", 1},
                                                    {"x", 0},
                                                    {"y", 0},
                                                    {"draworder", "index"},
                                                    {"objects", objects}}})},
      {"tilesets", ordered_json::array()}};
  return map.dump(1) + "\n";
}

SharedCheck check_shared_level_layout(const std::string& text) {
  SharedCheck c;
  auto refuse = [&](const std::string& why) {
    c.ok = false;
    c.message = why;
    return c;
  };
  if (text.size() > kMaxSharedBytes) return refuse("too large for a shared level");
  std::string err;
  auto def = parse_tiled_scene(text, kSharedLevelName, err);
  if (!def) return refuse("not a readable level: " + err);
  if (def->name != kSharedLevelName) return refuse("names the scene " + def->name + ", not a shared level");
  // As the editor lays a level out: its scene, its view, its grid.
  if (!(def->width > 0 && def->width <= editor::kEditorSceneWidth && def->height > 0 &&
        def->height <= editor::kEditorSceneHeight))
    return refuse("is " + format_number(def->width) + " x " + format_number(def->height) +
                  ", larger than the level creator's " + format_number(editor::kEditorSceneWidth) + " x " +
                  format_number(editor::kEditorSceneHeight));
  // The level number a win unlocks and the frame rate are the game's own
  // levels' to set; the editor writes neither.
  if (def->which) return refuse("sets the level number its win unlocks, which the editor never writes");
  if (def->frame_rate) return refuse("sets its own frame rate, which the editor never writes");
  const View& v = def->view0;
  if (!(v.x >= 0 && v.y >= 0 && v.width > 0 && v.height > 0 && v.x + v.width <= def->width + kEdge &&
        v.y + v.height <= def->height + kEdge))
    return refuse("has its first view outside its scene");
  int starts = 0, goals = 0;
  std::set<std::tuple<std::string, double, double>> places;
  std::map<std::string, std::pair<double, double>> grid;  // each kind's offset from the grid
  for (const Placed& p : def->layout) {
    if (p.kind != kController && !marker_of(p.kind)) return refuse("holds a " + p.kind + ", which the editor cannot place");
    if (!p.props.empty()) return refuse("sets properties on its " + p.kind);
    starts += p.kind == "player_start";
    goals += p.kind == roles::goal;
    if (p.kind == kController) continue;
    if (!(p.x >= -kEdge && p.x <= def->width + kEdge && p.y >= -kEdge && p.y <= def->height + kEdge))
      return refuse("has a " + p.kind + " at " + format_number(p.x) + ", " + format_number(p.y) +
                    ", outside its scene");
    const std::pair<double, double> off{p.x - std::floor(p.x / editor::kGrid) * editor::kGrid,
                                        p.y - std::floor(p.y / editor::kGrid) * editor::kGrid};
    if (const auto kept = grid.emplace(p.kind, off).first; kept->second != off)
      return refuse("has its " + p.kind + "s off the editor's grid");
    if (!places.emplace(p.kind, p.x, p.y).second)
      return refuse("has two of its " + p.kind + "s at " + format_number(p.x) + ", " + format_number(p.y) +
                    ", which the editor never writes");
  }
  if (starts != 1) return refuse("has " + std::to_string(starts) + " player starts, not one");
  if (goals < 1) return refuse("has no goal");
  c.ok = true;
  c.def = std::move(def);
  return c;
}

SharedCheck check_shared_level_text(const std::string& text, CheckProgress* progress) {
  SharedCheck c = check_shared_level_layout(text);
  if (!c.ok) return c;
  auto refuse = [&](const std::string& why) {
    c.ok = false;
    c.message = why;
    c.def.reset();
    return c;
  };
  const SceneDef& def = *c.def;
  std::string err;
  auto proof = proof_of(text);
  if (!proof) return refuse("carries no proof (no " + std::string(kProofProperty) + " property)");
  auto rec = parse_run(*proof, err);
  if (!rec) return refuse("its proof is malformed: " + err);
  if (rec->scene != def.name) return refuse("its proof is a run of another scene (" + rec->scene + ")");
  if (rec->hash != level_hash(def)) return refuse("its hash does not match: the level is not the one its proof was won on");
  if (!rec->won()) return refuse("its proof is not a won run");
  if (auto why = proof_length_refusal(rec->frames, def.layout.size())) return refuse("its proof fails: " + *why);
  if (auto why = proof_state_refusal(*rec)) return refuse("its proof fails: it " + *why);
  RunReplay replay(*rec, &def);
  if (!replay.ok()) return refuse("its proof cannot be replayed: " + replay.error());
  bool cancelled = false;
  const bool reached = replay.run_to_goal(0, [&](int64_t frame) {
    if (progress) {
      progress->done = std::min(1.0, static_cast<double>(frame) / static_cast<double>(std::max<int64_t>(1, rec->frames)));
      cancelled = progress->cancel;
    }
    return !cancelled;
  });
  if (cancelled) return refuse("its check was cancelled");
  if (!reached) return refuse("its proof fails: the run, replayed, does not reach the goal");
  if (replay.reached_at() != rec->goal)
    return refuse("its proof fails: the run reaches the goal in " + std::to_string(replay.reached_at()) +
                  " frames, not the " + std::to_string(rec->goal) + " it claims");
  if (progress) progress->done = 1;
  c.frames = replay.reached_at();
  c.deaths = std::max(0, static_cast<int>(replay.deaths()) - 1);
  c.frame_rate = rec->frame_rate;
  c.message = "proof holds: goal in " + std::to_string(c.frames) + " frames (" + seconds_text(c.frames, rec->frame_rate) +
              "), " + std::to_string(c.deaths) + (c.deaths == 1 ? " death" : " deaths");
  return c;
}

// Gives nullopt both when there is no proof and when it cannot be parsed; the parser's reason is
// dropped.
std::optional<RunRecord> shared_level_proof(const std::string& text) {
  auto proof = proof_of(text);
  std::string err;
  return proof ? parse_run(*proof, err) : std::nullopt;
}

std::optional<std::string> read_shared_level(const std::string& path, std::string& why) {
  auto text = read_file(path, kMaxSharedBytes);
  if (!text) why = unreadable_reason(path);
  return text;
}

SharedCheck check_shared_level_file(const std::string& path, CheckProgress* progress) {
  SharedCheck c;
  auto text = read_shared_level(path, c.message);
  return text ? check_shared_level_text(*text, progress) : c;
}

ImportResult import_shared_level(const SaveArea& area, const std::string& path) {
  SharedCheck c;
  auto text = read_shared_level(path, c.message);
  if (text) c = check_shared_level_text(*text);
  return keep_shared_level(area, path, text.value_or(""), c);
}

ImportResult keep_shared_level(const SaveArea& area, const std::string& path, const std::string& text,
                               const SharedCheck& c) {
  ImportResult r;
  if (!c.ok) {
    r.message = "refused " + path + ": " + c.message;
    return r;
  }
  if (!area.make_folder(save_files::kSharedLevels)) {
    const SaveKind k = area.kind(save_files::kSharedLevels);
    r.message = "refused " + path + ": " +
                (k == SaveKind::Link   ? std::string("the save area's levels folder is a link, which the game does not follow")
                 : k == SaveKind::File || k == SaveKind::Other ? std::string("levels in the save area is not a folder")
                                                               : std::string("the save folder cannot be written"));
    return r;
  }
  for (int n = 1; n <= kSlots; ++n) {
    const std::string slot = shared_slot_file(n);
    if (area.exists(slot) && area.read(slot, kMaxSharedBytes) == text) {
      r.message = "refused " + path + ": slot " + std::to_string(n) + " holds this level already";
      return r;
    }
  }
  // The first free slot, claimed by the write itself: imports at the same
  // moment each get a slot of their own.
  SaveStatus st = SaveStatus::Exists;
  const int n = area.write_numbered(save_files::kSharedLevels, save_files::kSlotPrefix, save_files::kLevelSuffix, 1,
                                    kSlots, text, &st);
  if (n == 0) {
    r.message = "refused " + path + (st == SaveStatus::Exists ? ": every slot holds a level already"
                                                              : ": the save folder cannot be written");
    return r;
  }
  r.ok = true;
  r.stored = area.path(shared_slot_file(n));
  r.message = "imported " + path + " into slot " + std::to_string(n) + " (" + c.message + ")";
  return r;
}

ImportResult export_proven_level(const SaveArea& area, int slot, const std::string& path) {
  ImportResult r;
  const std::string from = proof_file(slot);
  auto text = area.exists(from) ? area.read(from, kMaxSharedBytes) : std::nullopt;
  if (!text) {
    r.message = "slot " + std::to_string(slot) + " has no level won in a play-test to export";
    return r;
  }
  const SharedCheck c = check_shared_level_text(*text);
  if (!c.ok) {
    r.message = "the level of slot " + std::to_string(slot) + " cannot be exported: " + c.message;
    return r;
  }
  // Never over anything, even a file made at the target while this runs.
  std::string why;
  const SaveStatus st = write_new_file(path, *text, &why);
  if (st == SaveStatus::Exists) {
    r.message = path + " exists already; nothing was written";
    return r;
  }
  if (st != SaveStatus::Ok) {
    r.message = "cannot write " + path + ": " + why;
    return r;
  }
  r.ok = true;
  r.stored = path;
  r.message = "exported the level of slot " + std::to_string(slot) + " to " + path + " (" + c.message + ")";
  return r;
}

// ---- The editor ------------------------------------------------------------------

void editor_share_input(World& w) {
  // The order of the branches carries the state: a running test is recorded or ended first, then a
  // new one may begin, and only then is the editor's snapshot renewed.
  EditorShare& s = share();
  if (s.notice_frames > 0) --s.notice_frames;
  if (w.scene_name() != kEditorScene) {
    // Leaving the scene in the middle of a test drops the run without a replay.
    s.testing = s.editing = false;
    return;
  }
  const auto* main = w.first<level_creator_main>();
  // Here 1 means editing and 0 playing; -1 stands for no editor object and counts as neither,
  // which also ends a running test.
  const int can = main ? main->can : -1;
  if (s.testing) {
    if (can == 0) {
      record_test_frame(w, s);
      return;
    }
    // No return follows, so the same frame goes on to take a fresh snapshot if editing has
    // resumed.
    end_test(w, s);
  }
  if (can == 0 && s.editing) {
    // Enter turned the markers into the level in the frame before.
    s.editing = false;
    // begin_test sets the frame origin and clears the record, so it must come before the first
    // recorded frame.
    begin_test(w, s);
    record_test_frame(w, s);
    return;
  }
  s.editing = can == 1;
  if (!s.editing) return;
  s.level = level_of_markers(w);
  s.rng = {w.rng.state[0], w.rng.state[1]};
  s.view = w.view;
  s.width = w.scene_width();
  s.height = w.scene_height();
  // Comes after the snapshot, so the export compares the stored win with the layout of this frame.
  if (w.key_pressed(K_E)) export_level(w, s);
}

void show_notice(World& /*w*/, const std::string& text) {
  share().notice = text;
  share().notice_frames = kNoticeFrames;
}

void editor_share_draw(World& w) {
  EditorShare& s = share();
  if (s.notice_frames <= 0) return;
  draw_notice_plate(w, s.notice, std::min(1.0, s.notice_frames / 25.0), false);
}

void install_editor_share(World& w) {
  w.on_input_applied.add(editor_share_input);
  w.on_extra_draw.add([](World& world, int layer) {
    if (layer == 1) editor_share_draw(world);
  });
}

// An imported level opens in the editor of its slot, as markers to play or change.
void open_imported_level(World& w) {
  const SaveArea area = w.save_area();
  const std::string path = shared_slot_file(slot_of(G()));
  if (!area.exists(path)) return;
  auto text = area.read(path, kMaxSharedBytes);
  std::string err;
  auto def = text ? parse_tiled_scene(*text, kSharedLevelName, err) : std::nullopt;
  if (!def) {
    area.set_aside_damaged(path);  // damaged: set aside, and the slot is free again
    return;
  }
  for (const Placed& p : def->layout)
    if (const char* m = marker_of(p.kind)) w.create(m, p.x, p.y);
}

}  // namespace zt
