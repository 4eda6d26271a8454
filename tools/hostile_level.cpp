// Writes a shared level made to cost its checker as much as it can: many
// walls over a huge scene, and a forged proof of many frames whose layout
// hash is right, so only the replay itself can refuse it. Used to measure
// the shared-level check against hostile files.
//
//   hostile_level OUT [WALLS] [SIDE] [FRAMES]   (defaults 20000 32000 45000)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "editor/share.h"
#include "progression/runs.h"
#include "runtime/files.h"

using namespace zt;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: hostile_level OUT [WALLS] [SIDE] [FRAMES]\n");
    return 2;
  }
  const long walls = argc > 2 ? std::atol(argv[2]) : 20000;
  const double side = argc > 3 ? std::atof(argv[3]) : 32000;
  const long frames = argc > 4 ? std::atol(argv[4]) : 45000;
  std::vector<Placed> layout;
  layout.push_back(Placed{"player_start", 64, 64, {}});
  // The goal far from the start: the run never gets there.
  layout.push_back(Placed{"win", side - 64, side - 64, {}});
  // A floor under the start, then walls spread over the whole scene.
  uint64_t s = 12345;
  for (long i = 0; i < walls; ++i) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    const double x = i < 40 ? 32.0 * static_cast<double>(i) : static_cast<double>((s >> 20) % static_cast<uint64_t>(side / 32)) * 32;
    const double y = i < 40 ? 160.0 : static_cast<double>((s >> 40) % static_cast<uint64_t>(side / 32)) * 32;
    layout.push_back(Placed{"wall", x, y, {}});
  }
  layout.push_back(Placed{"go", 0, 0, {}});
  View view;
  view.x = view.y = 0;
  view.width = 640;
  view.height = 480;
  const std::string bare = shared_level_json(layout, side, side, view, "");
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
  if (!write_file_atomic(argv[1], shared_level_json(layout, side, side, view, format_run(r)))) {
    std::fprintf(stderr, "hostile_level: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %ld walls on %.0f x %.0f, a proof of %ld frames\n", argv[1], walls, side, side, frames);
  return 0;
}
