// Start-up time of the whole game world, and particle simulation cost as the
// number of live particles grows (per particle it should stay flat).
#include <benchmark/benchmark.h>
#include <algorithm>
#include <filesystem>
#include "runtime/world.h"
#include "state/game.h"
#include "state/game_state.h"

namespace zt {
namespace {

// From nothing to the first frame of the start-up scene: kinds, catalogues,
// every scene layout, the save files.
void BM_StartUp(benchmark::State& state) {
  const std::string dir = (std::filesystem::temp_directory_path() / "zantrel-bench-startup").string();
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    World w;
    GameSetup s;
    s.save_dir = dir;
    std::string err;
    if (!setup_game(w, s, err)) state.SkipWithError(err.c_str());
    w.pump_platform_input = false;
    w.start(0);
    w.step();
    benchmark::DoNotOptimize(w.frame_count);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

void BM_Particles(benchmark::State& state) {
  Particles p;
  int n = static_cast<int>(state.range(0));
  int t = p.type_create();
  p.type(t) = ParticleType::trail(PS_FLARE, 0.7, 255, 32768, 16711680);
  p.type(t).life_min = p.type(t).life_max = 1000000;  // they live through the whole run
  // Systems of 10,000 each: one system holds at most 20,000 live particles.
  for (int done = 0; done < n; done += 10000) {
    int sys = p.system_create(-9);
    for (int i = done; i < std::min(n, done + 10000); ++i) p.emit(sys, t, i % 640, (i / 640) % 480, 1);
  }
  if (static_cast<int>(p.total_particles()) != n) state.SkipWithError("not every particle was made");
  for (auto _ : state) p.step();
  state.SetItemsProcessed(static_cast<int64_t>(n) * state.iterations());  // particles per second
  state.counters["per_particle"] = benchmark::Counter(static_cast<double>(n) * state.iterations(),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Particles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zt


