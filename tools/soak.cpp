// Soak: runs the whole game headless for many frames with seeded random
// input (keys, pointer, clicks, typed text, pad) and now and then jumps to a
// random scene so every scene is visited. Reports entity, particle and
// memory figures; exits 1 if they keep growing.
// With --draw 1 every frame is also drawn by the headless platform, so the
// software rasteriser sees every scene's real sprites, text and trails.
//   soak [--frames N] [--seed S] [--save-dir DIR] [--every N] [--draw 0|1]
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include "runtime/sdl/sdl_platform.h"
#include "runtime/world.h"
#include "state/game.h"
#include "state/game_state.h"

namespace {

long rss_kib() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

struct Sample {
  long long frame;
  size_t entities, particles, types, systems;
  long rss;
  size_t heap;  // bytes the program holds (RSS also counts the allocator's free lists)
};

}  // namespace

int main(int argc, char** argv) {
  long long frames = 1000000, every = 2500, draw = 0;
  uint64_t seed = 1;
  std::string save_dir = (std::filesystem::temp_directory_path() / "zantrel-soak").string();
  const char* usage =
      "usage: soak [--frames N] [--seed N] [--save-dir DIR] [--every N] [--draw 0|1]\n"
      "Runs seeded random input through every scene and reports peak entities, particles\n"
      "and memory; fails if they keep growing.\n";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      std::cout << usage;
      return 0;
    }
    const bool has_value = i + 1 < argc;
    if (a == "--frames" && has_value) frames = std::atoll(argv[++i]);
    else if (a == "--seed" && has_value) seed = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--save-dir" && has_value) save_dir = argv[++i];
    else if (a == "--every" && has_value) every = std::atoll(argv[++i]);
    else if (a == "--draw" && has_value) draw = std::atoll(argv[++i]);
    else {
      std::cerr << "soak: unknown option or missing value: " << a << "\n" << usage;
      return 2;
    }
  }
  std::filesystem::remove_all(save_dir);
  std::filesystem::create_directories(save_dir);

  std::unique_ptr<zt::Platform> screen;  // outlives the world, which may still call it
  zt::World w;
  zt::GameSetup setup;
  setup.save_dir = save_dir;
  std::string err;
  if (!zt::setup_game(w, setup, err)) {
    std::cerr << "soak: " << err << "\n";
    return 2;
  }
  w.pump_platform_input = false;
  if (draw > 0) {
    zt::SdlOptions o;
    o.headless = true;
    o.window_width = 640;
    o.window_height = 480;
    o.headless_draws_every_frame = true;
    screen = zt::make_sdl_platform(o, err);
    if (!screen) {
      std::cerr << "soak: " << err << "\n";
      return 2;
    }
    w.platform = screen.get();
  }
  w.rng.reseed(seed);
  zt::Random input_rng(seed * 7919 + 1);  // input has its own generator: the game's stays the game's
  w.start(0);

  using zt::Key;
  const Key keys[] = {zt::K_LEFT, zt::K_RIGHT, zt::K_UP, zt::K_DOWN, zt::K_SHIFT, zt::K_ENTER, zt::K_ESCAPE,
                      zt::K_SPACE, zt::K_A, zt::K_D, zt::K_W, zt::K_Z, zt::K_X, zt::K_N, zt::K_R, zt::K_V,
                      zt::K_Y, zt::K_F5, zt::K_BACKSPACE, zt::K_1, zt::K_2};
  const int nkeys = sizeof keys / sizeof keys[0];
  std::set<std::string> visited{w.scene_name()};
  w.on_scene_started.add([&](zt::World& world) { visited.insert(world.scene_name()); });
  std::vector<Sample> samples;
  size_t peak_entities = 0, peak_particles = 0;
  long peak_rss = 0;

  for (long long f = 0; f < frames; ++f) {
    // This frame's input, applied as script events at the coming frame.
    zt::InputScript s;
    auto ev = [&](zt::ScriptEvent e) {
      e.frame = w.frame_count;
      s.events.push_back(std::move(e));
    };
    int n = static_cast<int>(input_rng.integer(2));
    for (int i = 0; i < n; ++i) {
      zt::ScriptEvent e;
      double r = input_rng.real(1);
      if (r < 0.5) {
        e.type = input_rng.real(1) < 0.6 ? zt::ScriptEvent::Press : zt::ScriptEvent::Release;
        e.key = keys[input_rng.integer(nkeys - 1)];
      } else if (r < 0.75) {
        e.type = zt::ScriptEvent::PointerGui;
        e.x = input_rng.real(640);
        e.y = input_rng.real(480);
      } else if (r < 0.9) {
        e.type = zt::ScriptEvent::Button;
        e.button = 0;
        e.down = input_rng.real(1) < 0.5;
      } else if (r < 0.97) {
        e.type = zt::ScriptEvent::Type_;
        static const char* words[] = {"byte", "a", "Zed", "../x", "con", "\xc3\xa9t\xc3\xa9", "  ", "123"};
        e.text = words[input_rng.integer(7)];
      } else {
        e.type = zt::ScriptEvent::Pad;
        e.button = static_cast<int>(input_rng.integer(3)) - 2;
        if (e.button == 0) e.button = 1;
        e.down = input_rng.real(1) < 0.5;
      }
      ev(e);
    }
    w.set_script(std::move(s));
    if (every > 0 && f % every == every - 1) {
      const auto& order = zt::scene_order();
      w.goto_scene(order[static_cast<size_t>(input_rng.integer(static_cast<int64_t>(order.size()) - 1))]);
    }
    w.step();
    if (w.quit_requested) {  // the title's exit: start again at the title
      w.quit_requested = false;
      w.goto_scene("room_title_screen");
    }
    size_t ents = w.entities().size(), parts = w.particles.total_particles();
    peak_entities = std::max(peak_entities, ents);
    peak_particles = std::max(peak_particles, parts);
    if (f % 10000 == 0 || f == frames - 1) {
      long rss = rss_kib();
      peak_rss = std::max(peak_rss, rss);
      size_t types = 0, systems = 0;
      for (const auto& t : w.particles.types_) types += !t.free_;
      for (const auto& sy : w.particles.systems_) systems += sy.in_use;
      samples.push_back({f, ents, parts, types, systems, rss, mallinfo2().uordblks});
    }
  }

  std::cout << "frames " << frames << ", scenes visited " << visited.size() << " of " << zt::scene_order().size()
            << "\n";
  for (const auto& name : zt::scene_order())
    if (!visited.count(name)) std::cout << "  not visited: " << name << "\n";
  std::cout << "peak entities " << peak_entities << ", peak particles " << peak_particles << ", peak RSS "
            << peak_rss / 1024 << " MiB\n";
  const Sample& mid = samples[samples.size() / 2];
  const Sample& end = samples.back();
  size_t peak_types = 0;
  for (const auto& s : samples) peak_types = std::max(peak_types, s.types);
  std::cout << "particle types in use at most " << peak_types << "; ";
  std::cout << "particle types " << mid.types << " -> " << end.types << ", systems " << mid.systems << " -> "
            << end.systems << ", RSS " << mid.rss / 1024 << " -> " << end.rss / 1024 << " MiB, heap in use "
            << mid.heap / 1024 << " -> " << end.heap / 1024 << " KiB\n";
  // Growth in the second half beyond a small allowance means something leaks.
  bool grows = end.types > mid.types + 64 || end.systems > mid.systems + 64 || end.rss > mid.rss + 64 * 1024;
  if (grows) std::cout << "GROWING: something is left behind\n";
  return grows ? 1 : 0;
}
