// Start-up time of the whole game world, and particle simulation cost as the
// number of live particles grows (per particle it should stay flat).
#include <benchmark/benchmark.h>
#include <algorithm>
#include <filesystem>
#include "runtime/num.h"
#include "runtime/random.h"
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

// range(0) live particles; range(1): 0 they live through the run, 1 trails
// as the game makes them (life 15 to 30 frames, as many born as die each
// frame, so every frame some die in the middle of the list).
void BM_Particles(benchmark::State& state) {
  Particles p;
  int n = static_cast<int>(state.range(0));
  const bool dying = state.range(1) != 0;
  int t = p.type_create();
  p.type(t) = ParticleType::trail(PS_FLARE, 0.7, 255, 32768, 16711680);
  if (!dying) p.type(t).life_min = p.type(t).life_max = 1000000;  // they live through the whole run
  // Systems of 10,000 each: one system holds at most 20,000 live particles.
  std::vector<int> systems;
  for (int done = 0; done < n; done += 10000) {
    int sys = p.system_create(-9);
    systems.push_back(sys);
    for (int i = done; i < std::min(n, done + 10000); ++i) p.emit(sys, t, i % 640, (i / 640) % 480, 1);
  }
  if (static_cast<int>(p.total_particles()) != n) state.SkipWithError("not every particle was made");
  if (dying)  // into the steady state: every age from 0 to 30 present
    for (int f = 0; f < 40; ++f) {
      p.step();
      for (int sys : systems) {
        int missing = static_cast<int>(std::min<size_t>(10000, static_cast<size_t>(n)) - p.system(sys)->particles.size());
        p.emit(sys, t, 320, 240, missing);
      }
    }
  int64_t updates = 0;
  for (auto _ : state) {
    updates += static_cast<int64_t>(p.total_particles());
    p.step();
    if (dying) {
      state.PauseTiming();
      for (int sys : systems) {
        int missing = static_cast<int>(std::min<size_t>(10000, static_cast<size_t>(n)) - p.system(sys)->particles.size());
        p.emit(sys, t, 320, 240, missing);
      }
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(updates);  // particle updates per second
  state.counters["per_particle"] =
      benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Particles)
    ->ArgNames({"live", "dying"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The baseline: the same work by a plain loop over arrays of just the fields
// a step changes (age, position, size, wiggle), dying ones squeezed out in
// order, without the types, systems or speed checks of the real thing.
void BM_ParticlesPlainLoop(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const bool dying = state.range(1) != 0;
  std::vector<double> x(n), y(n), sx(n), sy(n), size(n), wig(n);
  std::vector<int> age(n), life(n);
  Random rng(3);
  auto born = [&](size_t i) {
    x[i] = static_cast<double>(i % 640);
    y[i] = static_cast<double>((i / 640) % 480);
    const double spd = rng.range(0.1, 0.2), dir = rng.range(0, 359);
    sx[i] = lengthdir_x(spd, dir);
    sy[i] = lengthdir_y(spd, dir);
    size[i] = 0.7;
    wig[i] = rng.real(1);
    age[i] = dying ? static_cast<int>(rng.integer_range(0, 14)) : 0;
    life[i] = dying ? static_cast<int>(rng.integer_range(15, 30)) : 1000000;
  };
  for (size_t i = 0; i < n; ++i) born(i);
  size_t live = n;
  int64_t updates = 0;
  for (auto _ : state) {
    updates += static_cast<int64_t>(live);
    size_t out = 0;
    for (size_t i = 0; i < live; ++i) {
      if (++age[i] >= life[i]) continue;
      size[i] = std::max(0.0, size[i] + 0.0);
      x[out] = x[i] + sx[i];
      y[out] = y[i] + sy[i];
      double w = wig[i] + 0.25;
      wig[out] = w >= 1 ? w - 1 : w;
      sx[out] = sx[i], sy[out] = sy[i], size[out] = size[i], age[out] = age[i], life[out] = life[i];
      ++out;
    }
    live = out;
    if (dying) {
      state.PauseTiming();
      for (; live < n; ++live) born(live);
      state.ResumeTiming();
    }
  }
  benchmark::DoNotOptimize(x.data());
  state.SetItemsProcessed(updates);
  state.counters["per_particle"] =
      benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParticlesPlainLoop)
    ->ArgNames({"live", "dying"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zt


