// Our software rasteriser against pixman (Debian's libpixman-1, SIMD affine
// and bilinear image composition), each kind of draw the platform makes done
// by both on the same 640 x 480 frame: range(1) 0 ours, 1 pixman.
//   kind 0  a 64 x 64 image, upright, blended over the frame (sprites, text)
//   kind 1  the same image turned by 30 degrees (turning sprites)
//   kind 2  the image upright and tinted (coloured sprites)
//   kind 3  an 8 x 8 particle shape, tinted, added to the frame (trails)
//   kind 4  a blended 100 x 40 rectangle (plates, overlays)
//   kind 5  the whole 640 x 480 view scaled onto a 960 x 720 window, bilinear
//           (ours: across, then down)
//   kind 7  the same by our turned path, each pixel from its four texels at
//           once (how the view was scaled before); ours only
//   kind 6  a frame made of these as the busy frame is: 500 turned 32 x 32
//           images, 5,600 particle shapes, 20 lines of 240 x 24, 10 rectangles
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <cmath>
#include <vector>
#include "runtime/sdl/soft_raster.h"

namespace zt {
namespace {

// A glowing disc n pixels across, premultiplied ARGB: opaque core, soft edge.
std::vector<uint32_t> disc(int n, uint32_t rgb) {
  std::vector<uint32_t> px(static_cast<size_t>(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // For an even n the centre falls between pixels, and r reaches 1 at half the width. With n =
      // 8 the corner pixel has r = 1.24 and stays clear, while a pixel midway along an edge has r
      // = 0.88 and gets alpha 74.
      double r = std::hypot(x - (n - 1) / 2.0, y - (n - 1) / 2.0) / (n / 2.0);
      uint32_t a = r < 0.6 ? 255 : r < 1 ? static_cast<uint32_t>((1 - r) / 0.4 * 255) : 0;
      uint32_t c = 0;
      // Rounding down keeps each channel at or below its alpha, as premultiplied pixels need.
      for (int s = 0; s < 24; s += 8) c |= (((rgb >> s) & 255) * a / 255) << s;
      px[static_cast<size_t>(y) * n + x] = a << 24 | c;
    }
  return px;
}

// Straight ARGB, as our rasteriser takes it.
std::vector<uint32_t> straight(const std::vector<uint32_t>& pre) {
  std::vector<uint32_t> out(pre.size());
  for (size_t i = 0; i < pre.size(); ++i) {
    uint32_t a = pre[i] >> 24, c = 0;
    // Clear pixels skip the loop, which also avoids dividing by zero. The clamp stops a channel
    // above its alpha from spilling into the next one: 255 under alpha 192 would give 338.
    for (int s = 0; s < 24 && a; s += 8) c |= std::min<uint32_t>(255, ((pre[i] >> s) & 255) * 255 / a) << s;
    out[i] = a << 24 | c;
  }
  return out;
}

// Owns one reference to a pixman image and drops it at scope end; copying is barred because two
// owners would drop it twice.
struct Pix {
  pixman_image_t* img = nullptr;
  explicit Pix(pixman_image_t* i) : img(i) {}
  ~Pix() {
    if (img) pixman_image_unref(img);
  }
  Pix(const Pix&) = delete;
  Pix& operator=(const Pix&) = delete;
};

// The image borrows the vector's memory, so px must outlive it and must not be resized. The stride
// is in bytes.
pixman_image_t* wrap(std::vector<uint32_t>& px, int w, int h, pixman_format_code_t f = PIXMAN_a8r8g8b8) {
  return pixman_image_create_bits(f, w, h, px.data(), w * 4);
}

// Where the image lands, as pixman wants it: the inverse of image -> frame.
void place(pixman_image_t* src, double ox, double oy, double ux, double uy, double vx, double vy) {
  // An image point (u, v) lands at (ox + u*ux + v*vx, oy + u*uy + v*vy). Pixman goes the other
  // way, from frame to image, so the two axes must not be parallel or there is no inverse.
  pixman_f_transform f{}, inv{};
  f.m[0][0] = ux, f.m[0][1] = vx, f.m[0][2] = ox;
  f.m[1][0] = uy, f.m[1][1] = vy, f.m[1][2] = oy;
  f.m[2][2] = 1;
  pixman_f_transform_invert(&inv, &f);
  pixman_transform_t t;
  pixman_transform_from_pixman_f_transform(&t, &inv);
  pixman_image_set_transform(src, &t);
}

// Turns a straight 8-bit colour into pixman's premultiplied 16-bit one; 257 stretches 255 to
// 65535. A channel of 128 under alpha 200 becomes 100, then 25700.
pixman_color_t colour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  auto k = [a](uint8_t c) { return static_cast<uint16_t>(c * a / 255 * 257); };
  return {k(r), k(g), k(b), static_cast<uint16_t>(a * 257)};
}

void BM_RasterVsPixman(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const bool pix = state.range(1) != 0;
  std::vector<uint32_t> frame(640 * 480, 0xFF000000u), window(960 * 720, 0xFF000000u);
  soft::Target t(frame.data(), 640, 480, 640), tw(window.data(), 960, 720, 960);
  Pix dst(wrap(frame, 640, 480, PIXMAN_x8r8g8b8)), dwin(wrap(window, 960, 720, PIXMAN_x8r8g8b8));

  std::vector<uint32_t> big = disc(64, 0x40C0FF), small = disc(32, 0xFF8040), dot = disc(8, 0xFFFFFF),
                        line(240 * 24, 0xC0FFFFFF);
  const soft::Image sbig = soft::from_argb(straight(big).data(), 64, 64, 64);
  const soft::Image ssmall = soft::from_argb(straight(small).data(), 32, 32, 32);
  const soft::Image sline = soft::from_argb(straight(line).data(), 240, 24, 240);
  const soft::Mask sdot = soft::mask_of(soft::from_argb(straight(dot).data(), 8, 8, 8));
  std::vector<uint32_t> view_px(640 * 480);
  for (size_t i = 0; i < view_px.size(); ++i) view_px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  const soft::Image sview = soft::from_argb(view_px.data(), 640, 480, 640);
  std::vector<uint8_t> dot_a(8 * 8);
  for (size_t i = 0; i < dot_a.size(); ++i) dot_a[i] = static_cast<uint8_t>(dot[i] >> 24);
  Pix pbig(wrap(big, 64, 64)), psmall(wrap(small, 32, 32)), pline(wrap(line, 240, 24)),
      pview(wrap(view_px, 640, 480, PIXMAN_x8r8g8b8));
  Pix pdot(pixman_image_create_bits(PIXMAN_a8, 8, 8, reinterpret_cast<uint32_t*>(dot_a.data()), 8));
  pixman_color_t tint_c = colour(255, 160, 60, 255), dot_c = colour(255, 128, 0, 200), rect_c = colour(20, 20, 60, 160);
  Pix ptint(pixman_image_create_solid_fill(&tint_c)), pdotc(pixman_image_create_solid_fill(&dot_c));
  pixman_image_set_component_alpha(ptint.img, 1);
  const soft::Tint tint{255, 160, 60, 255}, dot_t{255, 128, 0, 200}, rect_t{20, 20, 60, 160};

  auto image = [&](const soft::Image& s, pixman_image_t* p, int w, int h, double x, double y, double deg,
                   const soft::Tint& tn, pixman_image_t* mask) {
    const double ca = std::cos(deg * M_PI / 180), sa = -std::sin(deg * M_PI / 180);
    const double ox = x - w / 2.0 * ca + h / 2.0 * sa, oy = y - w / 2.0 * sa - h / 2.0 * ca;
    if (!pix) {
      soft::draw_image(t, s, soft::Cell{0, 0, w, h}, soft::Affine{ox, oy, ca, sa, -sa, ca}, tn, soft::Blend::Alpha);
      return;
    }
    if (deg == 0) {
      pixman_image_set_transform(p, nullptr);
      pixman_image_composite32(PIXMAN_OP_OVER, p, mask, dst.img, 0, 0, 0, 0, static_cast<int>(std::lround(ox)),
                               static_cast<int>(std::lround(oy)), w, h);
      return;
    }
    place(p, ox, oy, ca, sa, -sa, ca);
    const int ext = static_cast<int>(std::ceil((w + h) * 0.75)) + 1;
    pixman_image_composite32(PIXMAN_OP_OVER, p, mask, dst.img, static_cast<int>(x) - ext, static_cast<int>(y) - ext,
                             0, 0, static_cast<int>(x) - ext, static_cast<int>(y) - ext, 2 * ext, 2 * ext);
  };
  auto particle = [&](int x, int y) {
    if (!pix) soft::draw_mask(t, sdot, x, y, dot_t, soft::Blend::Add);
    else pixman_image_composite32(PIXMAN_OP_ADD, pdotc.img, pdot.img, dst.img, 0, 0, 0, 0, x, y, 8, 8);
  };
  auto rect = [&](int x, int y, int w, int h) {
    if (!pix) {
      soft::fill_rect(t, x, y, x + w, y + h, rect_t);
      return;
    }
    pixman_rectangle16_t r{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(w),
                           static_cast<uint16_t>(h)};
    pixman_image_fill_rectangles(PIXMAN_OP_OVER, dst.img, &rect_c, 1, &r);
  };
  pixman_image_set_filter(pbig.img, PIXMAN_FILTER_NEAREST, nullptr, 0);
  pixman_image_set_filter(psmall.img, PIXMAN_FILTER_NEAREST, nullptr, 0);
  pixman_image_set_filter(pview.img, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  place(pview.img, 0, 0, 1.5, 0, 0, 1.5);

  int i = 0;
  int64_t pixels = 0;
  for (auto _ : state) {
    const int x = 40 + (i * 37) % 560, y = 40 + (i * 53) % 400;
    ++i;
    switch (kind) {
      case 0: image(sbig, pbig.img, 64, 64, x, y, 0, soft::Tint{}, nullptr), pixels += 64 * 64; break;
      case 1: image(sbig, pbig.img, 64, 64, x, y, 30, soft::Tint{}, nullptr), pixels += 64 * 64; break;
      case 2: image(sbig, pbig.img, 64, 64, x, y, 0, tint, ptint.img), pixels += 64 * 64; break;
      case 3: particle(x, y), pixels += 8 * 8; break;
      case 4: rect(x - 40, y - 20, 100, 40), pixels += 100 * 40; break;
      case 5:
        if (!pix) soft::copy_smooth(tw, sview, soft::Affine{0, 0, 1.5, 0, 0, 1.5});
        else pixman_image_composite32(PIXMAN_OP_SRC, pview.img, nullptr, dwin.img, 0, 0, 0, 0, 0, 0, 960, 720);
        pixels += 960 * 720;
        break;
      case 7:  // the same scaling by the turned path, which mixes each pixel from its four texels at once
        soft::copy_smooth_mapped(tw, sview, soft::Affine{0, 0, 1.5, 0, 0, 1.5});
        pixels += 960 * 720;
        break;
      case 6:
        for (int k = 0; k < 500; ++k)
          image(ssmall, psmall.img, 32, 32, 20 + (k * 37) % 600, 20 + (k * 53) % 440, (k * 7 + i) % 360, soft::Tint{},
                nullptr);
        for (int k = 0; k < 5600; ++k) particle(4 + (k * 31) % 628, 4 + (k * 17) % 468);
        for (int k = 0; k < 20; ++k) image(sline, pline.img, 240, 24, 150 + (k % 2) * 320, 12 + k * 23, 0, soft::Tint{}, nullptr);
        for (int k = 0; k < 10; ++k) rect(10 + k * 60, 440, 50, 30);
        pixels += 500 * 32 * 32 + 5600 * 64 + 20 * 240 * 24 + 10 * 50 * 30;
        break;
    }
  }
  benchmark::DoNotOptimize(frame.data());
  benchmark::DoNotOptimize(window.data());
  state.SetItemsProcessed(pixels);  // pixels covered a second
}
BENCHMARK(BM_RasterVsPixman)
    ->ArgNames({"kind", "pixman"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1}})
    ->Args({7, 0});

}  // namespace
}  // namespace zt
