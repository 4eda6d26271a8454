// Frame cost of a level full of hazards: 5,000 revealing spikes and 500
// patrolling spikes along a long floor while the player runs through it.
#include <benchmark/benchmark.h>
#include <filesystem>
#include "runtime/world.h"
#include "state/game.h"
#include "state/game_state.h"

namespace zt {
namespace {

void build_level(World& w) {
  SceneDef d;
  d.name = "bench_hazards";
  d.width = 5500 * 32;
  d.height = 480;
  w.add_scene(std::move(d));
  w.start(w.scene_index("bench_hazards"));
  for (int i = 0; i < 5500; ++i) w.create("wall", i * 32.0, 416);
  for (int i = 0; i < 5000; ++i) w.create("spike", 200 + i * 35.0, 200 + (i % 5) * 20.0);
  for (int i = 0; i < 500; ++i) w.create("spike_move", 2000 + i * 350.0, 416);
  w.create("player", 64, 400);
  w.create("move_to_me", 64, 400);  // where a ghost would fly
}

void BM_HazardLevelFrame(benchmark::State& st) {
  reset_game_state();
  World w;
  GameSetup s;
  s.save_dir = std::filesystem::temp_directory_path().string();
  std::string err;
  if (!setup_game(w, s, err)) {
    st.SkipWithError(err.c_str());
    return;
  }
  w.pump_platform_input = false;
  build_level(w);
  for (int i = 0; i < 50; ++i) w.step();  // land and start running
  if (w.count("spike") != 5000 || w.count("spike_move") != 500) {
    st.SkipWithError("level not running");
    return;
  }
  for (auto _ : st) w.step();
  st.counters["deaths"] = G().deaths;
  st.counters["shown_spikes_at_end"] = [&] {
    int n = 0;
    for (Entity* e : w.all("spike")) n += e->alpha > 0.99;
    return n;
  }();
  // Share of a 60 fps frame (16.7 ms); printed with an "s" unit by the
  // library, but it is a plain fraction.
  st.counters["share_of_60fps_frame"] =
      benchmark::Counter(static_cast<double>(st.iterations()) * 0.0167, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HazardLevelFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace zt


