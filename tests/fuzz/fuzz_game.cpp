// Fuzzes the whole game: the input is a snapshot ('S' then its bytes) or a
// scene layout ('T' then Tiled JSON), loaded into the real kinds and played
// for a few frames of scripted input, every frame drawn by the software
// rasteriser as a headless screenshot would. Nothing may crash, read out of
// bounds or hit undefined behaviour, and the world it ends in must save to a
// snapshot its own loader takes.
//
// ZANTREL_WRITE_SEEDS=DIR writes a seed corpus: a snapshot of each scene of
// the game after a little play, and each scene layout.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include "runtime/files.h"
#include "runtime/sdl/sdl_platform.h"
#include "state/game.h"

namespace {

zt::World* g_world = nullptr;
std::unique_ptr<zt::Platform> g_screen;

const char* kScript = "1 press right\n3 click 320 240\n5 tap up\n6 release right\n7 tap enter\n8 tap a\n"
                      "9 pointer-gui 100 100\n10 tap escape\n";

void play(zt::World& w, int frames) {
  std::string err;
  auto s = zt::parse_input_script(kScript, err);
  for (auto& e : s->events) e.frame += w.frame_count;
  w.set_script(std::move(*s));
  for (int i = 0; i < frames && !w.quit_requested; ++i) w.step();
}

void write_seeds(const std::string& dir) {
  zt::World& w = *g_world;
  std::filesystem::create_directories(dir);
  for (const auto& def : w.scenes()) {
    zt::reset_game_state();
    w.start(w.scene_index(def.name));
    play(w, 30);
    std::string bytes = "S" + w.snapshot_bytes();
    if (bytes.size() > 200000) continue;  // the fuzzer works best on small inputs
    std::ofstream(dir + "/snap-" + def.name, std::ios::binary) << bytes;
  }
  for (const auto& f : std::filesystem::directory_iterator(zt::asset_dir() + "/scenes")) {
    auto text = zt::read_file(f.path().string(), 1u << 20);
    if (text && text->size() < 200000)
      std::ofstream(dir + "/layout-" + f.path().stem().string(), std::ios::binary) << "T" << *text;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A save area in memory: the editor autosaves, and fsync on a disk would
  // cost more than the frames.
  char tmpl[] = "/dev/shm/zantrel-fuzz-XXXXXX";
  const char* dir = ::mkdtemp(tmpl);
  g_world = new zt::World;
  zt::GameSetup s;
  s.save_dir = dir ? dir : "/tmp";
  std::string err;
  if (!zt::setup_game(*g_world, s, err)) {
    std::fprintf(stderr, "fuzz_game: %s\n", err.c_str());
    std::abort();
  }
  zt::SdlOptions o;
  o.headless = true;
  o.headless_draws_every_frame = true;
  g_screen = zt::make_sdl_platform(o, err);
  if (!g_screen) {
    std::fprintf(stderr, "fuzz_game: %s\n", err.c_str());
    std::abort();
  }
  g_world->platform = g_screen.get();
  g_world->pump_platform_input = false;
  if (const char* seeds = std::getenv("ZANTREL_WRITE_SEEDS")) write_seeds(seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  zt::World& w = *g_world;
  zt::reset_game_state();
  w.rng.reseed(1);
  w.quit_requested = false;
  w.start(0);
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] == 'S') {
    if (!w.restore_snapshot_bytes(body)) return 0;
  } else if (data[0] == 'T') {
    std::string err;
    auto def = zt::parse_tiled_scene(body, "fuzz_scene", err);
    if (!def) return 0;
    def->name = "fuzz_scene";
    w.add_scene(std::move(*def));
    w.start(w.scene_index("fuzz_scene"));
  } else {
    return 0;
  }
  play(w, 12);
  std::string again = w.snapshot_bytes(), err;
  if (!w.restore_snapshot_bytes(again, &err)) {
    std::fprintf(stderr, "the world the game ended in saved a snapshot its loader refuses: %s\n", err.c_str());
    std::abort();
  }
  return 0;
}
