// A small harness for tests: the real game world, headless, with its own
// temporary save area, fixture scenes and helpers to run frames and look.
#pragma once
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sys/wait.h>
#include <string>
#include <vector>
#include "runtime/dump.h"
#include "runtime/files.h"
#include "runtime/world.h"
#include "state/game.h"
#include "state/game_state.h"

namespace zt::test {

inline std::string test_dir() { return ZANTREL_TEST_DIR; }

// A shell command's exit status and its output, standard error joined to
// standard output (status -1 when it could not run or did not exit).
struct CommandResult {
  int status;
  std::string out;
};
inline CommandResult run_command(const std::string& cmd) {
  CommandResult r{-1, ""};
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// A fresh temporary folder, removed with the object.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() /
           ("zantrel-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
  }
  std::string str() const { return path.string(); }
  std::string file(const std::string& name) const { return (path / name).string(); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const { return read_file(file(name)).value_or(""); }
};

// The game world set up as the game would be (every kind, scene, creation
// code), with a NullPlatform, a fixed seed, the trace kept in memory and
// GameState at its start values.
class TestWorld {
 public:
  TempDir save;
  World w;

  TestWorld() {
    reset_game_state();
    GameSetup s;
    s.save_dir = save.str();
    std::string err;
    if (!setup_game(w, s, err)) ADD_FAILURE() << "setup_game: " << err;
    w.trace.keep_in_memory(true);
    w.rng.reseed(1);
    w.pump_platform_input = false;
  }

  // Adds a scene from Tiled JSON text (the design's layout conventions).
  void add_scene_json(const std::string& json_text, const std::string& name) {
    std::string err;
    auto def = parse_tiled_scene(json_text, name, err);
    ASSERT_TRUE(def) << err;
    def->name = name;
    w.add_scene(std::move(*def));
  }
  // Adds a scene from a fixture file in tests/fixtures/.
  void add_fixture(const std::string& file) {
    std::string err;
    auto def = load_tiled_scene(test_dir() + "/fixtures/" + file, err);
    ASSERT_TRUE(def) << err;
    w.add_scene(std::move(*def));
  }
  // An empty scene of the given size (then place entities by hand).
  void add_empty_scene(const std::string& name, double width = 640, double height = 480) {
    SceneDef d;
    d.name = name;
    d.width = width;
    d.height = height;
    w.add_scene(std::move(d));
  }

  // Starts a scene at once, as the run's first scene.
  void start(const std::string& scene) {
    int i = w.scene_index(scene);
    ASSERT_GE(i, 0) << "no scene " << scene;
    w.start(i);
  }
  // Runs the start-up scene as the game does.
  void boot() { w.start(0); }

  void run(int frames) {
    for (int i = 0; i < frames; ++i) w.step();
  }
  // Runs until pred() holds or `limit` frames pass; returns whether it held.
  template <class Pred>
  bool run_until(Pred pred, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (pred()) return true;
      w.step();
    }
    return pred();
  }

  // Scripted input in the input-script format, frames relative to now.
  void script(const std::string& text) {
    std::string err;
    auto s = parse_input_script(text, err);
    ASSERT_TRUE(s) << err;
    for (auto& e : s->events) e.frame += w.frame_count;
    w.set_script(std::move(*s));
  }
  // Key helpers for one frame's input, applied before the next step.
  void press(Key k) { script("0 press " + key_name(k)); }
  void release(Key k) { script("0 release " + key_name(k)); }
  void tap(Key k) { script("0 tap " + key_name(k)); }

  Entity* first(const std::string& kind) { return w.first(kind); }
  int count(const std::string& kind) { return w.count(kind); }

  nlohmann::ordered_json dump() { return dump_world(w); }
  // Trace events of one name, parsed.
  std::vector<nlohmann::json> events(const std::string& name) const {
    std::vector<nlohmann::json> out;
    for (const auto& line : w.trace.lines()) {
      auto j = nlohmann::json::parse(line);
      if (j["event"] == name) out.push_back(j);
    }
    return out;
  }
  std::vector<std::string> scene_changes() const {
    std::vector<std::string> out;
    for (const auto& e : events("scene")) out.push_back(e["to"].get<std::string>());
    return out;
  }
};

}  // namespace zt::test
