// The whole game as a player meets it, drawn every frame as a window draws
// it (our rasteriser, a 960 x 720 picture of the 640 x 480 view): start-up,
// splash, title, the way into level_one and its goal, every other level to
// its goal (the last to the credits), the credits, and the level creator's
// build-and-play. One platform for all of it, as one session keeps one
// window. Each frame's wall time, for the worst frame after the first
// picture and the 99th percentile. Argument 0: headless, drawing every frame
// at the window's size; 1: a real window (under X; skipped without a
// display), the game's own way of painting in a window.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include "runtime/files.h"
#include "runtime/sdl/sdl_platform.h"
#include "runtime/world.h"
#include "state/game.h"
#include "state/game_state.h"

namespace zt {
namespace {

// The window's painters; a build without them paints everything itself.
template <class O>
void window_like_painting(O& o) {
  if constexpr (requires { o.paint_threads; })
    o.paint_threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 3);
}

struct Part {
  const char* scene;   // "" from start-up
  const char* replay;  // in tests/replays
  int frames;          // at most
};
// The parts, in the order a player meets them.
const Part kParts[] = {{"", "levels_journey", 4200},          {"level_two", "levels_level_two", 12000},
                       {"level_three", "levels_level_three", 12000}, {"level_four", "levels_level_four", 12000},
                       {"level_five", "levels_level_five", 12000},   {"level_six", "levels_level_six", 12000},
                       {"level_seven", "levels_level_seven", 12000}, {"level_eight", "levels_level_eight", 12000},
                       {"", "editor_build_and_play", 2600}};

void BM_JourneyDrawnFrames(benchmark::State& state) {
  std::vector<double> times;
  double worst = 0;
  std::string worst_at;
  const bool window = state.range(0) != 0;
  if (window && !std::getenv("DISPLAY")) return state.SkipWithError("no display (run under xvfb-run)");
  for (auto _ : state) {
    SdlOptions o;
    o.headless = !window;
    o.vsync = false;
    o.headless_draws_every_frame = true;
    o.window_width = 960;
    o.window_height = 720;
    window_like_painting(o);
    std::string err;
    const auto t_start = std::chrono::steady_clock::now();
    std::unique_ptr<Platform> p;  // made once the catalogue is, as the game makes it
    const std::string dir = (std::filesystem::temp_directory_path() / "zantrel-bench-journey").string();
    bool first_picture = true;
    auto next = std::chrono::steady_clock::now();
    for (const Part& part : kParts) {
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
      reset_game_state();
      World w;
      GameSetup s;
      s.save_dir = dir;
      if (!setup_game(w, s, err)) return state.SkipWithError(err.c_str());
      if (!p && !(p = make_sdl_platform(o, err))) return state.SkipWithError(err.c_str());
      w.pump_platform_input = false;
      w.platform = p.get();
      w.build_draw_lists = true;
      auto text = read_file(std::string(ZANTREL_BENCH_TEST_DIR) + "/replays/" + part.replay + ".txt");
      auto script = text ? parse_input_script(*text, err) : std::nullopt;
      if (!script) return state.SkipWithError("a replay did not load");
      w.rng.reseed(7);
      w.set_script(std::move(*script));
      w.start(0);
      if (*part.scene) w.goto_scene(part.scene);
      const std::string level = part.scene;
      int64_t won_at = -1;  // the frame the win sequence began
      bool credits = false;
      while (w.frame_count < part.frames) {
        const auto t0 = std::chrono::steady_clock::now();
        w.step();
        const auto t1 = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        if (first_picture) {
          first_picture = false;  // start-up's own frame: before the first picture
          state.counters["first_picture_ms"] = std::chrono::duration<double, std::milli>(t1 - t_start).count();
        } else {
          times.push_back(ms);
          if (ms > worst) worst = ms, worst_at = w.scene_name() + " frame " + std::to_string(w.scene_frame);
        }
        // A window shows a frame every 1/50 s and the painters work
        // meanwhile: the first seconds keep that pace, the rest runs flat out.
        if (std::chrono::duration<double>(t1 - t_start).count() < 3.0) {
          next += std::chrono::microseconds(static_cast<int64_t>(1e6 / std::max(1.0, w.frame_rate)));
          std::this_thread::sleep_until(next);
        }
        if (!level.empty()) {
          if (won_at < 0 && w.scene_name() == level && w.exists("win_follow")) won_at = w.frame_count;
          // The win flight and its screen, then the next level; the last
          // level's credits to their end.
          if (won_at >= 0 && level != "level_eight" && w.frame_count > won_at + 300) break;
          if (credits && w.scene_name() != "rm_credits") break;
          credits = w.scene_name() == "rm_credits";
        }
      }
    }
    std::filesystem::remove_all(dir);
  }
  std::sort(times.begin(), times.end());
  auto pct = [&](double q) { return times.empty() ? 0 : times[std::min(times.size() - 1, static_cast<size_t>(q * times.size()))]; };
  state.counters["frames"] = static_cast<double>(times.size()) / static_cast<double>(state.iterations());
  state.counters["median_ms"] = pct(0.5);
  state.counters["p99_ms"] = pct(0.99);
  state.counters["worst_ms"] = worst;
  state.counters["over_33ms"] =
      static_cast<double>(times.end() - std::upper_bound(times.begin(), times.end(), 33.0));
  state.SetLabel("worst at " + worst_at);
}
BENCHMARK(BM_JourneyDrawnFrames)->ArgName("window")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace zt
