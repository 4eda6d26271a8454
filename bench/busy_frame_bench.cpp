// One full frame of a busy scene, simulated and drawn by the headless
// platform into its 640 x 480 software surface: 500 sprites, about 5,600 live
// trail particles, 20 lines of text and an overlay. The goal is a quarter of
// a 60 fps frame (4.2 ms) on one core.
#include <benchmark/benchmark.h>
#include <memory>
#include "bench/busy_scene.h"
#include "runtime/sdl/sdl_platform.h"

namespace zt {
namespace {

// range(0): sprites turn; range(1): the view is turned by 30 degrees.
void BM_BusyFrame(benchmark::State& state) {
  busy::options() = busy::Options{state.range(0) != 0, true, state.range(1) ? 30.0 : 0.0};
  SdlOptions o;
  o.headless = true;
  o.window_width = 640;
  o.window_height = 480;
  o.headless_draws_every_frame = true;
  std::string err;
  auto p = make_sdl_platform(o, err);
  if (!p) {
    state.SkipWithError(err.c_str());
    return;
  }
  auto w = std::make_unique<World>();
  w->platform = p.get();
  busy::build(*w);
  w->step();  // the first frame paints the sprites
  for (auto _ : state) w->step();
  state.counters["particles"] = static_cast<double>(w->particles.total_particles());

  w.reset();
}
BENCHMARK(BM_BusyFrame)->ArgNames({"turning", "view_turned"})->Args({0, 0})->Args({1, 0})->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace zt
