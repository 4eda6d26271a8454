// The software rasteriser's inner loops: an image drawn upright or turned,
// and particle masks, per drawn pixel.
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>
#include "runtime/sdl/soft_raster.h"

namespace zt {
namespace {

// A 64 x 64 glowing disc: opaque core, soft edge, clear corners.
soft::Image disc_image() {
  std::vector<uint32_t> px(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      double r = std::hypot(x - 31.5, y - 31.5) / 32;
      uint32_t a = r < 0.6 ? 255 : r < 1 ? static_cast<uint32_t>((1 - r) / 0.4 * 255) : 0;
      px[static_cast<size_t>(y) * 64 + x] = a << 24 | 0x40C0FF;
    }
  return soft::from_argb(px.data(), 64, 64, 64);
}

// range(0): the turn in degrees (0 takes the straight path).
void BM_SoftImage(benchmark::State& state) {
  std::vector<uint32_t> frame(640 * 480, 0xFF000000u);
  soft::Target t(frame.data(), 640, 480, 640);
  soft::Image img = disc_image();
  double deg = static_cast<double>(state.range(0));
  double ca = std::cos(deg * M_PI / 180), sa = -std::sin(deg * M_PI / 180);
  int i = 0;
  for (auto _ : state) {
    double x = 40 + (i * 37) % (state.range(1) ? 560 : 40), y = 40 + (i * 53) % (state.range(1) ? 400 : 40);
    ++i;
    soft::Affine m{x - 32 * ca + 32 * sa, y - 32 * sa - 32 * ca, ca, sa, -sa, ca};
    soft::draw_image(t, img, soft::Cell{0, 0, 64, 64}, m, soft::Tint{}, soft::Blend::Alpha);
  }
  benchmark::DoNotOptimize(frame.data());
  state.SetItemsProcessed(state.iterations() * 64 * 64);  // about the pixels covered
}
BENCHMARK(BM_SoftImage)->Args({0, 0})->Args({0, 1})->Args({30, 0})->Args({30, 1});

void BM_SoftMask(benchmark::State& state) {
  std::vector<uint32_t> frame(640 * 480, 0xFF000000u);
  soft::Target t(frame.data(), 640, 480, 640);
  soft::Mask m = soft::mask_of(disc_image());
  int i = 0;
  for (auto _ : state) {
    soft::draw_mask(t, m, 8 + (i * 37) % 560, 8 + (i * 53) % 400, soft::Tint{255, 128, 0, 200}, soft::Blend::Add);
    ++i;
  }
  benchmark::DoNotOptimize(frame.data());
  state.SetItemsProcessed(state.iterations() * 64 * 64);
}
BENCHMARK(BM_SoftMask);

}  // namespace
}  // namespace zt
