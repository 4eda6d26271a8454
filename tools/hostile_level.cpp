// Writes a shared level made to cost its checker as much as it can: many
// walls over a huge scene, and a forged proof of many frames whose layout
// hash is right, so only the replay itself can refuse it. Used to measure
// the shared-level check against hostile files.
//
//   hostile_level OUT [WALLS] [SIDE] [FRAMES]   (defaults 19997 32000 45000)
//   hostile_level --fill OUT FRAMES   the fullest level the level creator can
//                                     make: a wall, a floor and a ceiling spike
//                                     in every cell of its scene
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "editor/share.h"
#include "progression/runs.h"
#include "runtime/files.h"

using namespace zt;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: hostile_level OUT [WALLS] [SIDE] [FRAMES] | --fill OUT FRAMES\n");
    return 2;
  }
  const bool fill = std::string(argv[1]) == "--fill";
  if (fill && argc < 4) return 2;
  const char* out = fill ? argv[2] : argv[1];
  const long walls = fill ? 0 : argc > 2 ? std::atol(argv[2]) : 19997;
  const double side = fill ? 0 : argc > 3 ? std::atof(argv[3]) : 32000;
  const double width = fill ? 2560 : side, height = fill ? 960 : side;
  const long frames = fill ? std::atol(argv[3]) : argc > 4 ? std::atol(argv[4]) : 45000;
  std::vector<Placed> layout;
  layout.push_back(Placed{"player_start", 64, 64, {}});
  // The goal far from the start: the run never gets there.
  layout.push_back(Placed{"win", width - 64, height - 64, {}});
  if (fill) {
    for (const char* kind : {"wall", "spike", "spike_down"})
      for (double y = 0; y < height; y += 32)
        for (double x = 0; x < width; x += 32) layout.push_back(Placed{kind, x, y, {}});
  }
  // A floor under the start, then walls spread over the whole scene, one to
  // a cell (as the level creator places them).
  uint64_t s = 12345;
  std::set<std::pair<double, double>> taken;
  for (long i = 0; i < walls && taken.size() < static_cast<size_t>(side / 32) * static_cast<size_t>(side / 32);) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    const long floor = std::min<long>(40, static_cast<long>(side / 32));
    const double x = i < floor ? 32.0 * static_cast<double>(i) : static_cast<double>((s >> 20) % static_cast<uint64_t>(side / 32)) * 32;
    const double y = i < floor ? 160.0 : static_cast<double>((s >> 40) % static_cast<uint64_t>(side / 32)) * 32;
    if (!taken.emplace(x, y).second) continue;
    layout.push_back(Placed{"wall", x, y, {}});
    ++i;
  }
  layout.push_back(Placed{"go", 0, 0, {}});
  View view;
  view.x = view.y = 0;
  view.width = 640;
  view.height = 480;
  const std::string bare = shared_level_json(layout, width, height, view, "");
  std::string err;
  auto def = parse_tiled_scene(bare, kSharedLevelName, err);
  if (!def) {
    std::fprintf(stderr, "hostile_level: %s\n", err.c_str());
    return 1;
  }
  RunRecord r;
  r.scene = kSharedLevelName;
  r.hash = level_hash(*def);
  r.rng = {1, 2};
  r.frames = frames;
  r.goal = frames;  // claimed won at the very end
  for (long f = 10; f < frames; f += 50) {
    ScriptEvent e;
    e.frame = f;
    e.type = ScriptEvent::Tap;
    e.key = K_UP;
    r.events.push_back(e);
  }
  if (!write_file_atomic(out, shared_level_json(layout, width, height, view, format_run(r)))) {
    std::fprintf(stderr, "hostile_level: cannot write %s\n", out);
    return 1;
  }
  std::printf("%s: %zu objects on %.0f x %.0f, a proof of %ld frames\n", out, layout.size(), width, height, frames);
  return 0;
}
