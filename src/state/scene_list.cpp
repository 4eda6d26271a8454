// The scene list and the scene creation code.
#include <mutex>
#include "state/controls.h"
#include "state/menu_focus.h"
#include "services/play_settings.h"
#include "frontend/play_panel.h"
#include "frontend/feel.h"
#include "progression/practice.h"
#include "state/save_notices.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#ifdef _WIN32
#include <windows.h>
#endif
#include "state/game.h"
#include "runtime/files.h"
#include "state/game_state.h"
#include "state/init.h"
#include "state/subsystems.h"
#include "story/dialogue.h"

namespace zt {

// The order satisfies every jump to the next scene:
//  start-up -> notification check -> logo -> maker's card (goes to the title
//  by name); title -(new game)-> name box -> customisation -> loading ->
//  intro -> first story scene -> level one ... level eight -> credits.
//  The scenes after the credits are reached by name only, except
//  room_level_name, whose gamepad submit goes on to the editor after it.
const std::vector<std::string>& scene_order() {
  static const std::vector<std::string> order = {
      "room_start",          // init
      "room_notify",         // reminder notification check, 10 frames
      "room_logo",           // logo splash
      "room_presents",       // maker's card
      "room_title_screen",   // title hub and camera-path menu
      "room_namebox",        // profile name box
      "rm_choose_color",     // trail customisation
      "room_loading",        // loading bar
      "room_intro",          // intro dialogue
      "room_story_one",      // first story scene
      "level_one",
      "level_two",
      "level_three",
      "level_four",
      "level_five",
      "level_six",
      "level_seven",
      "level_eight",
      "rm_credits",          // final credits
      "room_level_choose",   // level select
      "rm_paused",           // pause scene
      "rate",                // rate-us scene
      "room_scary",          // the hidden scene
      "room_no_save",        // prompt when there is nothing to load
      "rm_level_creator_choose",  // level-creator slots
      "room_level_name",     // level name box
      "rm_level_creator_one",     // level editor
  };
  return order;
}

namespace {
bool has_scenes(const std::filesystem::path& dir) {
  std::error_code ec;
  return std::filesystem::is_directory(dir / "scenes", ec);
}
}  // namespace

std::string asset_dir() {
  if (const char* env = std::getenv("ZANTREL_ASSETS"); env && *env) return env;
  // Installed: the data folder beside the program's folder (bin/../share/zantrel),
  // wherever the whole tree was put.
  std::error_code ec;
#ifdef _WIN32
  // Windows: the unpacked zip's data folder beside zantrel.exe.
  std::wstring exe_name(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, exe_name.data(), static_cast<DWORD>(exe_name.size()));
  exe_name.resize(n > 0 && n < exe_name.size() ? n : 0);
  std::filesystem::path exe = exe_name;
#else
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
#endif
  std::string installed;
  if (!ec && !exe.empty()) {
    std::filesystem::path d = (exe.parent_path() / ZANTREL_DATA_FROM_BIN).lexically_normal();
    if (has_scenes(d)) return utf8_path(d);
    installed = utf8_path(d);
  }
  // A program still in its build folder reads the source tree's assets.
  if (has_scenes(ZANTREL_ASSET_DIR) || installed.empty()) return ZANTREL_ASSET_DIR;
  return installed;
}

bool scene_has_layout(const std::string& name) {
  // The start-up scene is made by code alone (it holds only init).
  return name != "room_start";
}

bool check_asset_dir(const std::string& dir, std::string& error) {
  const std::filesystem::path scenes = fs_path(dir) / "scenes";
  const std::string hint = "; set ZANTREL_ASSETS to the folder that holds scenes/";
  if (!has_scenes(dir)) {
    error = "no game data: the scene layouts' folder " + scenes.string() + " is missing" + hint;
    return false;
  }
  // Every scene the list names has its layout: one missing would otherwise
  // play as a black scene with nothing in it.
  std::vector<std::string> missing;
  for (const std::string& name : scene_order()) {
    if (!scene_has_layout(name)) continue;
    const std::filesystem::path f = scenes / (name + ".tmj");
    std::error_code ec;
    if (!std::filesystem::exists(f, ec)) {
      missing.push_back(f.string());
      continue;
    }
    if (!std::ifstream(f, std::ios::binary).is_open()) {
      error = "cannot read the scene layout " + f.string() + hint;
      return false;
    }
  }
  if (missing.size() + 1 == scene_order().size()) {
    error = "no game data: no scene layouts in " + scenes.string() + hint;
    return false;
  }
  if (!missing.empty()) {
    error = "missing game data: " + missing.front() +
            (missing.size() > 1 ? " and " + std::to_string(missing.size() - 1) + " more scene layouts" : "") + hint;
    return false;
  }
  return true;
}

namespace {

}  // namespace

void add_layout_creation_code(World& w, const std::string& scene) {
  // Read when the scene starts, so a layout loaded again brings its own.
  w.add_creation_code(scene, [scene](World& world) {
    const SceneDef* def = world.scene_def(scene);
    if (!def) return;
    if (def->which) G().Which = *def->which;
    if (def->frame_rate) world.frame_rate = *def->frame_rate;
  });
}

namespace {

// Creation code: Which and the game-wide frame rate per scene. A level's
// come from its layout (map properties which and frame_rate); the menus'
// are here. Scenes without either keep both as they were.
void register_creation_code(World& w) {
  auto set = [&](const char* scene, double which, double fps) {
    w.add_creation_code(scene, [which, fps](World& world) {
      if (which >= 0) G().Which = which;
      if (fps > 0) world.frame_rate = fps;
    });
  };
  set("room_title_screen", 0, 50);
  set("room_namebox", 0, -1);
  for (const SceneDef& def : w.scenes())
    if ((def.which || def.frame_rate) && w.creation_code_count(def.name) == 0) add_layout_creation_code(w, def.name);
  // The logo scene creates its logo at the middle of the scene.
  w.add_creation_code("room_logo", [](World& world) {
    world.create("logo", world.scene_width() / 2, world.scene_height() / 2);
  });
}

}  // namespace

namespace {
std::vector<std::pair<std::string, CreationCode>>& extra_creation_code() {
  static std::vector<std::pair<std::string, CreationCode>> extra;
  return extra;
}
}  // namespace

void add_scene_code(const std::string& scene, CreationCode fn) {
  extra_creation_code().emplace_back(scene, std::move(fn));
}

void reset_game_state() {
  G() = GameState{};
  C() = Controls{};
}

namespace {
// A kind no code knows places nothing: a misspelling in a layout would
// otherwise vanish without a word. The world traces it again when the scene
// starts. The loader's other doubts about the file are said here too.
void warn_unknown_kinds(const SceneDef& def, const std::string& file) {
  for (const Placed& p : def.layout)
    if (!Kinds::get().find(p.kind))
      std::cerr << "zantrel: " << file << ": " << unknown_kind_message(p) << "\n";
  for (const std::string& w : def.warnings) std::cerr << "zantrel: " << file << ": " << w << "\n";
}
}  // namespace

bool load_extra_scene(World& w, const std::string& file, std::string& error, std::string& scene_name) {
  auto def = load_tiled_scene(file, error);
  if (!def) return false;
  // The start-up scene holds init, which runs once a run: a layout in its
  // place would leave the game on an empty screen.
  if (!w.scenes().empty() && def->name == w.scenes().front().name) {
    error = "scene file '" + file + "' holds the scene " + def->name +
            ", the start-up scene, which a scene file cannot replace";
    return false;
  }
  scene_name = def->name;
  warn_unknown_kinds(*def, file);
  // A scene the list does not hold yet (a copy of a level under a name of
  // its own) still takes its start from its layout.
  const bool known = w.scene_def(def->name) != nullptr;
  w.add_scene(std::move(*def));
  if (!known && w.creation_code_count(scene_name) == 0) add_layout_creation_code(w, scene_name);
  return true;
}

namespace {
bool load_game_layouts(World& w, const GameSetup& s, std::string& error, bool* data_fault);
std::mutex g_layouts_mutex;
std::shared_ptr<const std::vector<SceneDef>> g_layouts;
}  // namespace

std::shared_ptr<const std::vector<SceneDef>> loaded_game_layouts() {
  std::lock_guard<std::mutex> lock(g_layouts_mutex);
  return g_layouts;
}

bool setup_game(World& w, const GameSetup& s, std::string& error, std::string* extra_scene_name, bool* data_fault) {
  if (data_fault) *data_fault = false;
  register_all_kinds();
  w.save_dir = s.save_dir;
  w.game_state = &G();
  std::shared_ptr<const std::vector<SceneDef>> reuse = s.replay_world ? loaded_game_layouts() : nullptr;
  if (s.replay_world) {
    w.keep_saves_in_memory();
  } else {
    // Half-written saves of runs killed mid-write, and the scratch data of
    // killed runs, would otherwise pile up in every folder of the save area.
    SaveArea(w.save_dir).clean();
  }
  if (reuse) {
    for (const SceneDef& def : *reuse) w.add_scene(def);
  } else if (!load_game_layouts(w, s, error, data_fault)) {
    return false;
  }
  if (!s.extra_scene_file.empty()) {
    std::string name;
    if (!load_extra_scene(w, s.extra_scene_file, error, name)) return false;
    if (extra_scene_name) *extra_scene_name = name;
  }
  register_creation_code(w);
  // Additions registered by subsystems run after the table's row.
  for (auto& [scene, fn] : extra_creation_code()) {
    const SceneDef* def = w.scene_def(scene);
    if (!def) continue;
    w.add_creation_code(scene, fn);
  }
  install_play_settings(w);
  // Before the menu focus: while it is open the screen takes the keys.
  install_play_panel(w);
  install_feel(w);
  install_practice(w);
  install_menu_focus(w);
  install_dialogue_memory(w);
  install_save_notices(w);
  return true;
}

namespace {

// Every layout the scene list names, read from the data folder into `w`,
// and kept as the game's loaded layouts for the replays' worlds.
bool load_game_layouts(World& w, const GameSetup& s, std::string& error, bool* data_fault) {
  const std::string dir = s.asset_dir.empty() ? asset_dir() : s.asset_dir;
  for (const std::string& name : scene_order()) {
    const std::string path = dir + "/scenes/" + name + ".tmj";
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      std::string err;
      auto def = load_tiled_scene(path, err);
      if (!def) {
        error = "damaged game data: " + path + ": " + err + "; set ZANTREL_ASSETS to the folder that holds scenes/";
        if (data_fault) *data_fault = true;
        return false;
      }
      def->name = name;
      def->game_data = true;
      warn_unknown_kinds(*def, path);
      w.add_scene(std::move(*def));
    } else if (scene_has_layout(name)) {
      error = "missing game data: " + path + "; set ZANTREL_ASSETS to the folder that holds scenes/";
      if (data_fault) *data_fault = true;
      return false;
    } else {
      SceneDef def;
      def.name = name;
      w.add_scene(std::move(def));
    }
  }
  // The start-up scene always holds init.
  if (auto* first = const_cast<SceneDef*>(w.scene_def("room_start"))) {
    bool has_init = false;
    for (auto& p : first->layout) has_init |= p.kind == "init";
    if (!has_init) first->layout.insert(first->layout.begin(), Placed{"init", 0, 0, {}});
  }
  auto layouts = std::make_shared<const std::vector<SceneDef>>(w.scenes());
  std::lock_guard<std::mutex> lock(g_layouts_mutex);
  g_layouts = std::move(layouts);
  return true;
}

}  // namespace

}  // namespace zt
