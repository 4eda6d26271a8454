// What racing the ghost adds to a frame: the best run replayed in a world of
// its own, one frame per frame of play, on the heaviest level (level_eight by
// its replay, to the credits).
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>
#include "progression/runs.h"
#include "runtime/files.h"
#include "runtime/random.h"
#include "runtime/world.h"
#include "state/game.h"
#include "state/game_state.h"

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
  // The hash of the layout it plays on: a record replays only on its own.
  std::string lerr;
  auto def = load_tiled_scene(std::string(ZANTREL_BENCH_TEST_DIR) + "/../assets/scenes/level_eight.tmj", lerr);
  if (def) r.hash = level_hash(*def);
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

// The frame that enters level_eight in the game as a player meets it (the
// records installed), with the ghost option on and a best run kept (the
// ghost's world is made in that frame) against the same frame with it off.
// Argument: 1 the ghost on. Reports the median and worst such frame.
void BM_EnterLevelFrame(benchmark::State& state) {
  const bool ghost = state.range(0) != 0;
  auto rec = level_eight_record();
  if (!rec) {
    state.SkipWithError("level_eight's replay did not load");
    return;
  }
  const std::string dir = (std::filesystem::temp_directory_path() / "zantrel-bench-enter").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  if (ghost) {
    rec->goal = rec->frames;
    std::filesystem::create_directories(level_records_dir(dir, "level_eight"));
    write_file_atomic(level_records_dir(dir, "level_eight") + "/best.run", format_run(*rec));
  }
  set_ghost_enabled(dir, ghost);
  std::vector<double> ms;
  {
    reset_game_state();
    World w;
    GameSetup s;
    s.save_dir = dir;
    std::string err;
    if (!setup_game(w, s, err)) {
      state.SkipWithError(err.c_str());
      return;
    }
    w.pump_platform_input = false;
    w.build_draw_lists = false;
    install_run_records(w);
    w.start(0);
    for (int i = 0; i < 3; ++i) w.step();
    for (auto _ : state) {
      state.PauseTiming();
      w.goto_scene("room_level_choose");
      w.step();
      w.goto_scene("level_eight");
      state.ResumeTiming();
      const auto t0 = std::chrono::steady_clock::now();
      w.step();  // the scene changes at the frame's start: the level is entered here
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    finish_run_records(w);
  }
  std::filesystem::remove_all(dir);
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["worst_ms"] = ms.back();
}
BENCHMARK(BM_EnterLevelFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(21);

}  // namespace
}  // namespace zt
