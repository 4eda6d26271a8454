// Frame cost with many entities that move and have touch partners, and the
// snapshot's time and size. The cost per entity per frame should stay flat
// as the count grows: the collision index keeps touches local.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <vector>
#include <memory>
#include "runtime/random.h"
#include "runtime/world.h"

namespace zt {
namespace {

class b_mover : public Entity {
 public:
  double touched = 0;
  void on_frame() override { world->move_wrap(*this, true, true, 0); }
  void on_touch(Entity&) override { touched += 1; }
  void visit_fields(FieldVisitor& v) override { v.field("touched", touched); }
};
class b_post : public Entity {};

void register_bench_kinds() {
  if (Kinds::get().find("b_mover")) return;
  add_sprite({.name = "spr_b16", .width = 16, .height = 16, .origin_x = 8, .origin_y = 8, .bbox_right = 16,
              .bbox_bottom = 16});
  Kinds::get().add<b_mover>({.name = "b_mover", .sprite = "spr_b16", .touches = {"b_post", "b_mover"}});
  Kinds::get().add<b_post>({.name = "b_post", .solid = true, .sprite = "spr_b16"});
  Kinds::get().finalise();
}

// A square scene with about one entity per 48x48 pixels, so that the density
// (and so the touches per entity) stays the same at every count. `layout`
// creates them in rows, as a level's placement order does; otherwise in
// random order all over the scene (the cache's worst case).
void fill(World& w, int n, bool layout = true) {
  register_bench_kinds();
  double side = std::ceil(std::sqrt(static_cast<double>(n))) * 48;
  SceneDef d;
  d.name = "bench";
  d.width = d.height = side;
  w.add_scene(d);
  w.start(0);
  int per_row = static_cast<int>(side / 48);
  for (int i = 0; i < n; ++i) {
    double x = w.rng.real(side), y = w.rng.real(side);
    if (layout) {
      x = (i % per_row) * 48 + w.rng.real(32);
      y = (i / per_row) * 48 + w.rng.real(32);
    }
    if (i % 8 == 0) {
      w.create("b_post", x, y);
    } else {
      Entity* e = w.create("b_mover", x, y);
      e->motion_set(w.rng.real(360), 1 + w.rng.real(2));
    }
  }
}

// Each measurement is the same 20 frames from a fresh scene, so every count
// is timed over the same stretch of play (movers pile up against posts as
// frames go by, which would make long runs dearer per entity).
void BM_Frame(benchmark::State& state) {
  constexpr int kFrames = 20;
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<World>();
    w->pump_platform_input = false;
    fill(*w, n, state.range(1) != 0);
    w->step();  // first frame: indexes built, caches warm
    state.ResumeTiming();
    for (int i = 0; i < kFrames; ++i) w->step();
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  // Seconds per entity-frame, shown as ns by the rate's inversion.
  state.counters["per_entity"] =
      benchmark::Counter(static_cast<double>(n) * kFrames * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The memory layout's own limit, without the game: entity-sized records
// (one per 48 x 48 pixels, as above) visited in creation order, each
// reading its position and those of the records in the 3 x 3 grid cells
// around it, as the touch phase reads its partners. In random order every
// visit is a cache miss away from the last; what this costs per record at
// 100,000 against 1,000 is the most the frame walk can be expected to keep.
void BM_FrameReadPattern(benchmark::State& state) {
  constexpr int kFrames = 20;
  const int n = static_cast<int>(state.range(0));
  const bool rows = state.range(1) != 0;
  struct Record {
    double x, y, vx, vy;
    char rest[sizeof(b_mover) > 32 ? sizeof(b_mover) - 32 : 8];
  };
  const int per_row = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  const double side = per_row * 48.0;
  Random rng;
  rng.reseed(7);
  std::vector<Record> rec(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    Record& r = rec[static_cast<size_t>(i)];
    r.x = rows ? (i % per_row) * 48 + rng.real(32) : rng.real(side);
    r.y = rows ? (i / per_row) * 48 + rng.real(32) : rng.real(side);
    r.vx = r.vy = 0;
  }
  std::vector<std::vector<int>> cells(static_cast<size_t>(per_row) * per_row);
  auto cell = [&](double v) { return std::clamp(static_cast<int>(v / 48), 0, per_row - 1); };
  for (int i = 0; i < n; ++i)
    cells[static_cast<size_t>(cell(rec[static_cast<size_t>(i)].y)) * per_row + cell(rec[static_cast<size_t>(i)].x)].push_back(i);
  double sum = 0;
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f)
      for (int i = 0; i < n; ++i) {
        Record& r = rec[static_cast<size_t>(i)];
        const int cx = cell(r.x), cy = cell(r.y);
        for (int yy = std::max(0, cy - 1); yy <= std::min(per_row - 1, cy + 1); ++yy)
          for (int xx = std::max(0, cx - 1); xx <= std::min(per_row - 1, cx + 1); ++xx)
            for (int j : cells[static_cast<size_t>(yy) * per_row + xx]) {
              const Record& o = rec[static_cast<size_t>(j)];
              sum += (o.x - r.x) * (o.y - r.y) > 0 ? 1 : 0;
            }
        r.vx += 1e-9;
      }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["per_entity"] =
      benchmark::Counter(static_cast<double>(n) * kFrames * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameReadPattern)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->ArgNames({"records", "layout"})
    ->Unit(benchmark::kMillisecond);

// Second argument: 1 placement order in rows, 0 random order.
BENCHMARK(BM_Frame)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->ArgNames({"entities", "layout"})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_Snapshot(benchmark::State& state) {
  World w;
  w.pump_platform_input = false;
  fill(w, static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string s = w.snapshot_bytes();
    bytes = s.size();
    benchmark::DoNotOptimize(s);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Snapshot)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Loading a snapshot of n moving entities: the cost per entity should not
// grow with n.
void BM_SnapshotLoad(benchmark::State& state) {
  World w;
  w.pump_platform_input = false;
  const int n = static_cast<int>(state.range(0));
  fill(w, n);
  w.step();
  const std::string bytes = w.snapshot_bytes();
  for (auto _ : state) {
    if (!w.restore_snapshot_bytes(bytes)) state.SkipWithError("load failed");
    state.PauseTiming();
    w.step();  // the entities the load replaced are freed
    w.step();
    w.step();
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["per_entity"] = benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SnapshotLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zt


