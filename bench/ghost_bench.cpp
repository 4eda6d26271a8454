// What racing the ghost adds to a frame: the best run replayed in a world of
// its own, one frame per frame of play, on the heaviest level (level_eight by
// its replay, to the credits).
#include <benchmark/benchmark.h>
#include "progression/runs.h"
#include "runtime/files.h"
#include "runtime/random.h"

namespace zt {
namespace {

std::optional<RunRecord> level_eight_record() {
  auto text = read_file(std::string(ZANTREL_BENCH_TEST_DIR) + "/replays/levels_level_eight.txt");
  std::string err;
  auto script = text ? parse_input_script(*text, err) : std::nullopt;
  if (!script) return std::nullopt;
  RunRecord r;
  r.scene = "level_eight";
  const Random seeded(7);  // as the replay is played: seed 7, straight into the level
  r.rng = {seeded.state[0], seeded.state[1]};
  GameState fresh;
  r.state = game_state_numbers(fresh);
  r.events = std::move(script->events);
  r.frames = 4000;
  return r;
}

void BM_GhostFrame(benchmark::State& state) {
  const auto rec = level_eight_record();
  if (!rec) {
    state.SkipWithError("level_eight's replay did not load");
    return;
  }
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto ghost = std::make_unique<RunReplay>(*rec);
    if (!ghost->ok()) {
      state.SkipWithError(ghost->error().c_str());
      return;
    }
    state.ResumeTiming();
    while (!ghost->reached() && ghost->step()) {
    }
    frames += ghost->frame();
    state.PauseTiming();
    ghost.reset();
    state.ResumeTiming();
  }
  state.counters["share_of_60fps_frame"] =
      benchmark::Counter(static_cast<double>(frames) * 0.0167, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GhostFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zt
