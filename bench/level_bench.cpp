// The heaviest level as a player meets it: level_eight (the widest, with the
// boss firing all the way) played by its replay, frame cost against the
// 60 fps budget; and its whole-game snapshot: save, load and size.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <thread>
#include "runtime/files.h"
#include "runtime/sdl/sdl_platform.h"
#include "runtime/world.h"
#include "state/game.h"
#include "state/game_state.h"

namespace zt {
namespace {

constexpr const char* kLevel = "level_eight";

struct LevelRun {
  World w;
  std::string dir = (std::filesystem::temp_directory_path() / "zantrel-bench-level").string();
  bool ok = false;
  // `scene` empty: from start-up, as the game starts without --scene.
  explicit LevelRun(const std::string& scene = kLevel, const std::string& replay = "levels_level_eight") {
    std::filesystem::create_directories(dir);
    reset_game_state();
    GameSetup s;
    s.save_dir = dir;
    std::string err;
    if (!setup_game(w, s, err)) return;
    w.pump_platform_input = false;
    auto text = read_file(std::string(ZANTREL_BENCH_TEST_DIR) + "/replays/" + replay + ".txt");
    if (!text) return;
    auto script = parse_input_script(*text, err);
    if (!script) return;
    w.rng.reseed(7);
    w.set_script(std::move(*script));
    w.start(0);
    if (!scene.empty()) w.goto_scene(scene);
    ok = true;
  }
  ~LevelRun() { std::filesystem::remove_all(dir); }
};

// Argument: 1 builds the draw lists every frame (a window), 0 as a headless
// run does (none: nobody draws them).
void BM_HeaviestLevelFrame(benchmark::State& state) {
  int64_t frames = 0;
  double played = 0;  // seconds of play at the game's frame rate
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<LevelRun>();
    run->w.build_draw_lists = state.range(0) != 0;
    if (!run->ok) {
      state.SkipWithError("level_eight or its replay did not load");
      return;
    }
    state.ResumeTiming();
    // The whole replay, to the credits.
    while (run->w.scene_name() != "rm_credits" && run->w.frame_count < 4000) run->w.step();
    frames += run->w.frame_count;
    played += static_cast<double>(run->w.frame_count) / run->w.frame_rate;
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
  // Seconds per frame over 16.7 ms: printed with an "s" unit, but a plain share.
  state.counters["share_of_60fps_frame"] =
      benchmark::Counter(static_cast<double>(frames) * 0.0167, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  // Seconds of play per second of running: how many times real time.
  state.counters["times_real_time"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeaviestLevelFrame)->ArgName("draw_lists")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every level's replay from its first frame to its goal, and the whole journey from start-up (4,200 frames, as its test runs
// it), headless as the game runs them: how many times real time.
const char* const kReplays[][2] = {
    {"level_one", "levels_level_one"},     {"level_two", "levels_level_two"},   {"level_three", "levels_level_three"},
    {"level_four", "levels_level_four"},   {"level_five", "levels_level_five"}, {"level_six", "levels_level_six"},
    {"level_seven", "levels_level_seven"}, {"level_eight", "levels_level_eight"}, {"", "levels_journey"}};

void BM_LevelReplay(benchmark::State& state) {
  const auto& r = kReplays[state.range(0)];
  const std::string level = r[0];
  int64_t frames = 0;
  double played = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<LevelRun>(level, r[1]);
    run->w.build_draw_lists = false;
    if (!run->ok) return state.SkipWithError("the level or its replay did not load");
    state.ResumeTiming();
    if (level.empty()) {
      while (run->w.frame_count < 4200) run->w.step();
    } else {
      // To the goal: the win sequence begun (the last level: the credits).
      World& w = run->w;
      while (w.frame_count < 12000 && !(w.scene_name() == level && w.exists("win_follow")) &&
             w.scene_name() != "rm_credits")
        w.step();
    }
    frames += run->w.frame_count;
    played += static_cast<double>(run->w.frame_count) / run->w.frame_rate;
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
  state.SetLabel(r[1]);
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["ms_a_frame"] = benchmark::Counter(static_cast<double>(frames) / 1e3,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["times_real_time"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LevelReplay)->DenseRange(0, 8)->ArgName("replay")->Unit(benchmark::kMillisecond)->MinTime(0.5);

double thread_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The same replay drawn every frame by the headless platform (our software
// rasteriser at 640 x 480), timing each frame: the first frame of a scene
// may paint what it shows, every later one should stay within 4 ms.
void BM_HeaviestLevelDrawnFrames(benchmark::State& state) {
  double worst = 0, first_worst = 0, over = 0, frames = 0;
  std::vector<double> times;
  for (auto _ : state) {
    state.PauseTiming();
    SdlOptions o;
    o.headless = true;
    o.window_width = 640;
    o.window_height = 480;
    o.headless_draws_every_frame = true;
    std::string err;
    auto p = make_sdl_platform(o, err);
    if (!p) return state.SkipWithError(err.c_str());
    auto run = std::make_unique<LevelRun>();
    if (!run->ok) return state.SkipWithError("level_eight or its replay did not load");
    run->w.platform = p.get();
    state.ResumeTiming();
    std::string scene;
    while (run->w.scene_name() != "rm_credits" && run->w.frame_count < 4000) {
      // The thread's own time: on a shared machine a frame the OS preempts
      // would otherwise count as slow.
      const double t0 = thread_ms();
      run->w.step();
      const double ms = thread_ms() - t0;
      // A frame that starts a scene (or runs its first) is that scene's first.
      const bool first = run->w.scene_frame <= 1 || run->w.scene_name() != scene;
      scene = run->w.scene_name();
      if (first) {
        first_worst = std::max(first_worst, ms);
        continue;
      }
      worst = std::max(worst, ms);
      over += ms > 4;
      times.push_back(ms);
    }
    frames += static_cast<double>(run->w.frame_count);
    state.PauseTiming();
    run.reset();
    p.reset();
    state.ResumeTiming();
  }
  std::sort(times.begin(), times.end());
  state.counters["frames"] = frames / static_cast<double>(state.iterations());
  state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
  state.counters["worst_later_frame_ms"] = worst;
  state.counters["later_frames_over_4ms"] = over / static_cast<double>(state.iterations());
  state.counters["worst_first_frame_ms"] = first_worst;
}
BENCHMARK(BM_HeaviestLevelDrawnFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same replay in a real window (960 x 720 under X: our rasteriser,
// the view scaled onto the window's own surface and shown) against the
// headless drawn frame at 640 x 480, one after the other in the same run:
// what the window adds to the rasteriser's own work. Frames after the
// scene's first, wall time from the step to the picture shown, unpaced.
// Argument 1 (the window) is skipped without a display.
void BM_HeaviestLevelWindowedFrames(benchmark::State& state) {
  const bool window = state.range(0) != 0;
  std::vector<double> times;
  for (auto _ : state) {
    SdlOptions o;
    o.headless = !window;
    o.headless_draws_every_frame = true;
    o.window_width = window ? 960 : 640;
    o.window_height = window ? 720 : 480;
    o.vsync = false;
    std::string err;
    if (window && !std::getenv("DISPLAY")) return state.SkipWithError("no display (run under xvfb-run)");
    auto p = make_sdl_platform(o, err);
    if (!p) return state.SkipWithError(err.c_str());
    auto run = std::make_unique<LevelRun>();
    if (!run->ok) return state.SkipWithError("level_eight or its replay did not load");
    run->w.platform = p.get();
    run->w.build_draw_lists = true;
    // Everything painted first: this measures the frames, not the painting.
    run->w.step();
    std::string scene = run->w.scene_name();
    while (run->w.scene_name() != "rm_credits" && run->w.frame_count < 4000) {
      const auto t0 = std::chrono::steady_clock::now();
      run->w.step();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      const bool first = run->w.scene_frame <= 1 || run->w.scene_name() != scene;
      scene = run->w.scene_name();
      if (!first) times.push_back(ms);
    }
  }
  std::sort(times.begin(), times.end());
  auto pct = [&](double q) { return times.empty() ? 0 : times[std::min(times.size() - 1, static_cast<size_t>(q * times.size()))]; };
  state.SetLabel(window ? "window 960x720" : "headless 640x480");
  state.counters["median_ms"] = pct(0.5);
  state.counters["p99_ms"] = pct(0.99);
  state.counters["worst_ms"] = times.empty() ? 0 : times.back();
}
BENCHMARK(BM_HeaviestLevelWindowedFrames)->ArgName("window")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A disk that takes 30 ms for every save, as a busy one did for the flush
// alone.
bool slow_disk_write(const std::string& path, std::string_view bytes) {
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  return write_file_atomic(path, bytes);
}

// The level creator while editing: it saves the whole game every 9 frames
// (to LC.QUORV, flushed to the disk by the world's save thread). A level of
// 400 walls, 20 spikes and a start, 450 frames; the worst frame's wall time
// against the 20 ms budget. Argument: 0 the disk as it is, 1 a slow disk.
void BM_LevelCreatorAutosaveFrames(benchmark::State& state) {
  double worst = 0, saves = 0, saved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<LevelRun>();
    if (!run->ok) return state.SkipWithError("the game did not load");
    World& w = run->w;
    if (state.range(0) == 1) w.set_background_save_write(slow_disk_write);
    std::filesystem::remove(w.save_path("LC.QUORV"));
    w.set_script({});
    w.goto_scene("rm_level_creator_one");
    for (int i = 0; i < 5; ++i) w.step();
    w.create("put_player", 64, 192);
    for (int i = 0; i < 400; ++i) w.create("put_wall", 32.0 * (i % 100), 320 + 32.0 * (i / 100));
    for (int i = 0; i < 20; ++i) w.create("put_spike", 96 + 128.0 * i, 288);
    w.trace.keep_in_memory(true);
    state.ResumeTiming();
    for (int f = 0; f < 450; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      w.step();
      worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.PauseTiming();
    for (const auto& e : w.trace.lines()) saves += e.find("\"snapshot\"") != std::string::npos;
    saved += static_cast<double>(w.save_file_exists("LC.QUORV"));  // waits for the last write
    run.reset();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["worst_frame_ms"] = worst;
  state.counters["autosaves"] = saves / n;
  state.counters["saved"] = saved / n;
}
BENCHMARK(BM_LevelCreatorAutosaveFrames)->ArgName("slow_disk")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The level half-way through its replay: everything revealed so far, the
// boss's shots in the air.
LevelRun& half_way() {
  static LevelRun* run = [] {
    auto* r = new LevelRun;
    for (int i = 0; r->ok && i < 1400; ++i) r->w.step();
    return r;
  }();
  return *run;
}

// Serialising and writing the file, without the flush to the disk (fsync),
// which the game's save adds (below) and costs about as much again.
void BM_HeaviestLevelSnapshotSerialiseAndWrite(benchmark::State& state) {
  LevelRun& r = half_way();
  if (!r.ok) return state.SkipWithError("level_eight did not load");
  const std::string path = r.w.save_path("bench-nosync.bin");
  for (auto _ : state) {
    const std::string bytes = r.w.snapshot_bytes();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) state.SkipWithError("write failed");
    if (f) std::fclose(f);
  }
}
BENCHMARK(BM_HeaviestLevelSnapshotSerialiseAndWrite)->Unit(benchmark::kMillisecond);

// The game's save: serialised, written to a temporary file, flushed to the
// disk (fsync), renamed over the old one and the folder flushed.
void BM_HeaviestLevelSnapshotSave(benchmark::State& state) {
  LevelRun& r = half_way();
  if (!r.ok) return state.SkipWithError("level_eight did not load");
  for (auto _ : state)
    if (!r.w.save_snapshot("bench.bin")) state.SkipWithError("save failed");
  state.counters["bytes"] = static_cast<double>(r.w.snapshot_bytes().size());
  state.counters["entities"] = static_cast<double>(r.w.entities().size());
}
BENCHMARK(BM_HeaviestLevelSnapshotSave)->Unit(benchmark::kMillisecond);

void BM_HeaviestLevelSnapshotLoad(benchmark::State& state) {
  LevelRun& r = half_way();
  if (!r.ok) return state.SkipWithError("level_eight did not load");
  r.w.save_snapshot("bench.bin");
  const std::string bytes = read_file(r.w.save_path("bench.bin")).value_or("");
  for (auto _ : state) {
    if (!r.w.restore_snapshot_bytes(bytes)) state.SkipWithError("load failed");
    state.PauseTiming();
    for (int i = 0; i < 3; ++i) r.w.step();  // the entities the load replaced are freed, as in play
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_HeaviestLevelSnapshotLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zt

namespace zt {
namespace {

// A practice flag: the whole game's snapshot kept in memory, then a death
// taken back to it (the restore alone; the entities it replaced are freed in
// the frames after, as in play).
void BM_PracticeFlagPlaceAndRestore(benchmark::State& state) {
  LevelRun& r = half_way();
  if (!r.ok) return state.SkipWithError("level_eight did not load");
  const std::string flag = r.w.snapshot_bytes();
  double place_ms = 0;
  for (auto _ : state) {
    if (!r.w.restore_snapshot_bytes(flag)) state.SkipWithError("restore failed");
    state.PauseTiming();
    const auto t0 = std::chrono::steady_clock::now();
    const std::string again = r.w.snapshot_bytes();
    place_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(again.data());
    for (int i = 0; i < 3; ++i) r.w.step();
    state.ResumeTiming();
  }
  state.counters["place_ms"] = place_ms / static_cast<double>(state.iterations());
  state.counters["entities"] = static_cast<double>(r.w.entities().size());
}
BENCHMARK(BM_PracticeFlagPlaceAndRestore)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zt
