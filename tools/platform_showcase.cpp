// The busy frame of the benchmark suite, run by itself: prints the median
// cost of a full frame (simulate and draw, headless software surface) and
// writes a screenshot, so the frame can be looked at as well as timed.
//   platform_showcase [--angle DEG] [--frames N] [--screenshot FILE] [--still] [--no-particles] [--no-draw]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "bench/busy_scene.h"
#include "runtime/sdl/sdl_platform.h"

int main(int argc, char** argv) {
  using namespace zt;
  int frames = 300;
  bool draw = true;
  std::string shot;
  for (int i = 1; i < argc; ++i) {
    bool has_value = i + 1 < argc;
    if (!std::strcmp(argv[i], "--help")) {
      std::printf("usage: platform_showcase [--screenshot FILE] [--frames N] [--angle DEG] [--still]\n"
                  "                         [--no-particles] [--no-draw]\n"
                  "Runs the busy benchmark frame headless and reports its cost.\n");
      return 0;
    }
    if (!std::strcmp(argv[i], "--angle") && has_value) busy::options().view_angle = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--frames") && has_value) frames = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--screenshot") && has_value) shot = argv[++i];
    else if (!std::strcmp(argv[i], "--still")) busy::options().turning = false;
    else if (!std::strcmp(argv[i], "--no-particles")) busy::options().particles = false;
    else if (!std::strcmp(argv[i], "--no-draw")) draw = false;
    else {
      std::fprintf(stderr, "platform_showcase: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  SdlOptions o;
  o.headless = true;
  o.window_width = 640;
  o.window_height = 480;
  o.headless_draws_every_frame = draw;  // time the drawing, not only the simulation
  std::string err;
  auto p = make_sdl_platform(o, err);
  if (!p) {
    std::fprintf(stderr, "platform_showcase: %s\n", err.c_str());
    return 1;
  }
  World w;
  w.platform = p.get();
  busy::build(w);
  std::vector<double> ms;
  for (int i = 0; i < frames; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    w.step();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  double med = ms[ms.size() / 2];
  std::printf("frames %d, sprites 500 (%s), live particles %zu, text lines 20, view angle %g\n", frames,
              busy::options().turning ? "turning" : "upright", w.particles.total_particles(), busy::options().view_angle);
  std::printf("median frame %.3f ms = %.1f %% of a 60 fps frame (16.7 ms); p90 %.3f ms\n", med, med / (1000.0 / 60) * 100,
              ms[ms.size() * 9 / 10]);
  if (!shot.empty() && !p->screenshot(shot)) {
    std::fprintf(stderr, "platform_showcase: cannot write %s\n", shot.c_str());
    return 1;
  }
  return 0;
}
