// The scene list and the scene creation code.
#include "state/controls.h"
#include "state/menu_focus.h"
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

bool check_asset_dir(const std::string& dir, std::string& error) {
  const std::filesystem::path scenes = fs_path(dir) / "scenes";
  const std::string hint = "; set ZANTREL_ASSETS to the folder that holds scenes/";
  if (!has_scenes(dir)) {
    error = "no game data: the scene layouts' folder " + scenes.string() + " is missing" + hint;
    return false;
  }
  int found = 0;
  for (const std::string& name : scene_order()) {
    const std::filesystem::path f = scenes / (name + ".tmj");
    std::error_code ec;
    if (!std::filesystem::exists(f, ec)) continue;
    ++found;
    if (!std::ifstream(f, std::ios::binary).is_open()) {
      error = "cannot read the scene layout " + f.string() + hint;
      return false;
    }
  }
  if (found == 0) {
    error = "no game data: no scene layouts in " + scenes.string() + hint;
    return false;
  }
  return true;
}

namespace {

// Creation code: Which and the game-wide frame rate per scene. Scenes without
// a row keep both as they were.
void register_creation_code(World& w) {
  auto set = [&](const char* scene, double which, double fps) {
    w.add_creation_code(scene, [which, fps](World& world) {
      if (which >= 0) G().Which = which;
      if (fps > 0) world.frame_rate = fps;
    });
  };
  set("room_title_screen", 0, 50);
  set("room_namebox", 0, -1);
  set("level_one", 2, 50);
  set("level_two", 3, 60);
  set("level_three", 4, 60);
  set("level_five", 6, -1);
  set("level_seven", 8, -1);
  // level_four and level_six set their portal tables too; the elements
  // subsystem adds those to the same creation code.
  set("level_four", 5, 50);
  set("level_six", 7, -1);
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
      std::cerr << "zantrel: " << file << ": unknown kind '" << p.kind << "' (object " << p.object_id
                << ") places nothing\n";
  for (const std::string& w : def.warnings) std::cerr << "zantrel: " << file << ": " << w << "\n";
}
}  // namespace

bool setup_game(World& w, const GameSetup& s, std::string& error, std::string* extra_scene_name, bool* data_fault) {
  if (data_fault) *data_fault = false;
  register_all_kinds();
  w.save_dir = s.save_dir;
  // Half-written saves of runs killed mid-write would otherwise pile up.
  remove_stale_temp_files(w.save_dir);
  w.game_state = &G();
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
      warn_unknown_kinds(*def, path);
      w.add_scene(std::move(*def));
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
  if (!s.extra_scene_file.empty()) {
    std::string err;
    auto def = load_tiled_scene(s.extra_scene_file, err);
    if (!def) {
      error = err;
      return false;
    }
    // The start-up scene holds init, which runs once a run: a layout in its
    // place would leave the game on an empty screen.
    if (!w.scenes().empty() && def->name == w.scenes().front().name) {
      error = "scene file '" + s.extra_scene_file + "' holds the scene " + def->name +
              ", the start-up scene, which a scene file cannot replace";
      return false;
    }
    if (extra_scene_name) *extra_scene_name = def->name;
    warn_unknown_kinds(*def, s.extra_scene_file);
    w.add_scene(std::move(*def));
  }
  register_creation_code(w);
  // Additions registered by subsystems run after the table's row.
  for (auto& [scene, fn] : extra_creation_code()) {
    const SceneDef* def = w.scene_def(scene);
    if (!def) continue;
    w.add_creation_code(scene, fn);
  }
  install_menu_focus(w);
  return true;
}

}  // namespace zt
