// Our software rasteriser: blending arithmetic, the wide (SIMD) and narrow
// rows agreeing to the bit, where turned and mirrored images land, masks,
// and draws that must touch nothing (degenerate, off the target, clipped).
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>
#include <vector>
#include "runtime/sdl/soft_raster.h"

namespace zt::soft {
namespace {

struct Canvas {
  int w, h;
  std::vector<uint32_t> px;
  Target t;
  Canvas(int w_, int h_, uint32_t fill = 0xFF000000u) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_, fill), t(px.data(), w_, h_, w_) {}
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

int ch(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 255); }

// Random premultiplied pixels (some clear, some opaque, most between).
Image random_image(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (auto& p : px) {
    uint32_t a = rng() % 4 == 0 ? 0 : rng() % 4 == 0 ? 255 : rng() % 256;
    p = a << 24 | (rng() & 0xFFFFFF);
  }
  return from_argb(px.data(), w, h, w);
}

// The same pixels drawn as whole rows (four at a time) and one column at a
// time (the one-pixel path) must agree exactly, for every blend and tint.
TEST(SoftRaster, WideAndNarrowDrawsAgree) {
  Image img = random_image(37, 3, 7);
  const Tint tints[] = {Tint{}, Tint{200, 90, 255, 170}};
  const Blend blends[] = {Blend::Copy, Blend::Alpha, Blend::Add};
  std::mt19937 rng(3);
  std::vector<uint32_t> background(64 * 8);
  for (auto& p : background) p = 0xFF000000u | (rng() & 0xFFFFFF);
  for (Blend b : blends)
    for (const Tint& tint : tints) {
      SCOPED_TRACE(::testing::Message() << "blend " << static_cast<int>(b) << " tint a " << int{tint.a});
      Canvas wide(64, 8), narrow(64, 8);
      wide.px = narrow.px = background;
      draw_image(wide.t, img, Cell{0, 0, 37, 3}, Affine{5, 2}, tint, b);
      for (int x = 0; x < 37; ++x) draw_image(narrow.t, img, Cell{x, 0, 1, 3}, Affine{5.0 + x, 2}, tint, b);
      EXPECT_EQ(wide.px, narrow.px);
      // A turned draw goes through the gathered path: a half turn twice is
      // no turn, and must match too.
      Canvas turned(64, 8);
      turned.px = background;
      draw_image(turned.t, img, Cell{0, 0, 37, 3}, Affine{5 + 37, 2 + 3, -1, 0, 0, -1}, tint, b);
      Canvas back(64, 8);
      back.px = background;
      Image flipped = img;
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 37; ++x) flipped.px[static_cast<size_t>(y) * 37 + x] = img.px[static_cast<size_t>(2 - y) * 37 + (36 - x)];
      index_rows(flipped);
      draw_image(back.t, flipped, Cell{0, 0, 37, 3}, Affine{5, 2}, tint, b);
      EXPECT_EQ(turned.px, back.px);
    }
}

// A mask draws exactly as the white image it was made from.
TEST(SoftRaster, MaskDrawsAsItsWhiteImage) {
  std::mt19937 rng(11);
  std::vector<uint32_t> white(23 * 5);
  for (auto& p : white) p = (rng() % 3 == 0 ? 0u : rng() % 256) << 24 | 0xFFFFFF;
  Image img = from_argb(white.data(), 23, 5, 23);
  Mask m = mask_of(img);
  for (Blend b : {Blend::Alpha, Blend::Add})
    for (Tint tint : {Tint{}, Tint{255, 40, 120, 200}}) {
      Canvas a(40, 10, 0xFF203040u), c(40, 10, 0xFF203040u);
      draw_image(a.t, img, Cell{0, 0, 23, 5}, Affine{16, 3}, tint, b);  // ends one pixel from the edge
      draw_mask(c.t, m, 16, 3, tint, b);
      EXPECT_EQ(a.px, c.px) << "blend " << static_cast<int>(b);
    }
}

TEST(SoftRaster, BlendArithmetic) {
  struct Case {
    const char* what;
    uint32_t target, source;  // source straight 0xAARRGGBB
    Tint tint;
    Blend blend;
    int r, g, b;
  } cases[] = {
      {"half white over black", 0xFF000000u, 0x80FFFFFFu, {}, Blend::Alpha, 128, 128, 128},
      {"opaque red over white", 0xFFFFFFFFu, 0xFFFF0000u, {}, Blend::Alpha, 255, 0, 0},
      {"clear changes nothing", 0xFF123456u, 0x00FFFFFFu, {}, Blend::Alpha, 0x12, 0x34, 0x56},
      {"add saturates", 0xFFC86432u, 0xFF6464FFu, {}, Blend::Add, 255, 200, 255},
      {"add weighs by opacity", 0xFF000000u, 0x80FF0000u, {}, Blend::Add, 128, 0, 0},
      {"copy makes opaque", 0xFF000000u, 0x40FFFFFFu, {}, Blend::Copy, 64, 64, 64},
      {"tint colours white", 0xFF000000u, 0xFFFFFFFFu, {255, 128, 0, 255}, Blend::Alpha, 255, 128, 0},
      {"tint opacity halves", 0xFF000000u, 0xFFFFFFFFu, {255, 255, 255, 128}, Blend::Alpha, 128, 128, 128},
  };
  for (const Case& c : cases) {
    Canvas cv(8, 1, c.target);
    Image img = from_argb(&c.source, 1, 1, 1);
    // Eight pixels wide so both the four-at-a-time rows and the tail run.
    Image row{8, 1, std::vector<uint32_t>(8, img.px[0]), {}};
    draw_image(cv.t, row, Cell{0, 0, 8, 1}, Affine{}, c.tint, c.blend);
    for (int x : {0, 7}) {
      uint32_t p = cv.at(x, 0);
      EXPECT_EQ(p >> 24, 255u) << c.what;
      EXPECT_NEAR(ch(p, 16), c.r, 1) << c.what;
      EXPECT_NEAR(ch(p, 8), c.g, 1) << c.what;
      EXPECT_NEAR(ch(p, 0), c.b, 1) << c.what;
    }
  }
}

// A 3 x 2 image of distinct pixels: turned a quarter (counter-clockwise on
// screen), mirrored, and doubled, each pixel lands where the transform says.
TEST(SoftRaster, TransformsPutEachTexelInItsPlace) {
  std::vector<uint32_t> src(6);
  for (int i = 0; i < 6; ++i) src[static_cast<size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(i + 1) * 0x101010u;
  Image img = from_argb(src.data(), 3, 2, 3);
  auto texel = [&](int u, int v) { return img.px[static_cast<size_t>(v) * 3 + u]; };
  struct Case {
    const char* what;
    Affine m;
    int (*to_x)(int, int);
    int (*to_y)(int, int);
    int scale;
  } cases[] = {
      // (u, v) -> (10 + v, 10 - u - 1): x = ox + v, y = oy - u.
      {"quarter turn", Affine{10, 10, 0, -1, 1, 0}, [](int, int v) { return 10 + v; }, [](int u, int) { return 9 - u; }, 1},
      {"mirrored", Affine{10, 10, -1, 0, 0, 1}, [](int u, int) { return 9 - u; }, [](int, int v) { return 10 + v; }, 1},
      {"doubled", Affine{10, 10, 2, 0, 0, 2}, [](int u, int) { return 10 + 2 * u; }, [](int, int v) { return 10 + 2 * v; }, 2},
  };
  for (const Case& c : cases) {
    Canvas cv(24, 24);
    draw_image(cv.t, img, Cell{0, 0, 3, 2}, c.m, Tint{}, Blend::Alpha);
    int lit = 0;
    for (uint32_t p : cv.px) lit += p != 0xFF000000u;
    EXPECT_EQ(lit, 6 * c.scale * c.scale) << c.what;
    for (int v = 0; v < 2; ++v)
      for (int u = 0; u < 3; ++u)
        for (int k = 0; k < c.scale * c.scale; ++k)
          EXPECT_EQ(cv.at(c.to_x(u, v) + k % c.scale, c.to_y(u, v) + k / c.scale), texel(u, v))
              << c.what << " texel " << u << "," << v;
  }
}

// Draws that should change nothing outside their clip, or nothing at all,
// whatever the numbers (the sanitizer build also checks that nothing reads
// outside the image).
TEST(SoftRaster, DegenerateFarAndClippedDrawsStayInside) {
  Image img = random_image(16, 16, 5);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    Affine m;
    bool draws;
  } cases[] = {
      {"zero scale", Affine{10, 10, 0, 0, 0, 0}, false},
      {"not a number", Affine{nan, 10, 1, 0, 0, 1}, false},
      {"infinite scale", Affine{10, 10, inf, 0, 0, 1}, false},
      {"far off the target", Affine{1e9, -1e9, 1, 0, 0, 1}, false},
      {"far off, turned", Affine{-5e8, 3e8, 0.6, 0.8, -0.8, 0.6}, false},
      {"tiny", Affine{20, 20, 1e-7, 0, 0, 1e-7}, false},
      {"huge, turned", Affine{-4000, -4000, 300, 200, -200, 300}, true},
      {"across two clip edges", Affine{28, 2, 0.9, 0.4, -0.4, 0.9}, true},
      {"nearly flat", Affine{5, 5, 40, 1e-13, 0, 1}, true},
  };
  for (const Case& c : cases) {
    Canvas cv(48, 40);
    cv.t.clip(4, 6, 30, 26);
    draw_image(cv.t, img, Cell{0, 0, 16, 16}, c.m, Tint{}, Blend::Add);
    int inside = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 48; ++x) {
        bool in = x >= 4 && x < 34 && y >= 6 && y < 32;
        if (!in) {
          EXPECT_EQ(cv.at(x, y), 0xFF000000u) << c.what << " at " << x << "," << y;
        }
        inside += in && cv.at(x, y) != 0xFF000000u;
      }
    EXPECT_EQ(inside > 0, c.draws) << c.what;
  }
  // A mask turned by not a number is empty, not garbage.
  Mask m = turned(mask_of(img), nan);
  for (uint8_t a : m.a) EXPECT_EQ(a, 0);
}

// The view scaled or turned onto the frame: mixed between texels, a
// uniform image stays exactly its colour and covers what the nearest copy
// covers, and a black-to-white step becomes a steady ramp.
TEST(SoftRaster, SmoothCopyMixesBetweenTexels) {
  std::vector<uint32_t> flat(40 * 30, 0xFF3C7896u);
  Image img = from_argb(flat.data(), 40, 30, 40);
  for (double deg : {0.0, 30.0, 90.0}) {
    double ca = std::cos(deg * M_PI / 180), sa = -std::sin(deg * M_PI / 180);
    Affine m{50 - 30 * ca + 22.5 * sa, 50 - 30 * sa - 22.5 * ca, 1.5 * ca, 1.5 * sa, -1.5 * sa, 1.5 * ca};
    Canvas smooth(100, 100), near(100, 100);
    copy_smooth(smooth.t, img, m);
    draw_image(near.t, img, Cell{0, 0, 40, 30}, m, Tint{}, Blend::Copy);
    EXPECT_EQ(smooth.px, near.px) << deg;
  }
  std::vector<uint32_t> step(4 * 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) step[static_cast<size_t>(y) * 4 + x] = x < 2 ? 0xFF000000u : 0xFFFFFFFFu;
  Canvas cv(32, 4);
  copy_smooth(cv.t, from_argb(step.data(), 4, 2, 4), Affine{0, 0, 8, 0, 0, 2});
  int last = -1;
  for (int x = 0; x < 32; ++x) {
    int g = ch(cv.at(x, 1), 8);
    EXPECT_GE(g, last) << x;  // never darker to the right
    last = g;
  }
  EXPECT_EQ(ch(cv.at(0, 1), 8), 0);
  EXPECT_EQ(ch(cv.at(31, 1), 8), 255);
  EXPECT_GT(ch(cv.at(16, 1), 8), 60);  // the step is spread out, not cut
  EXPECT_LT(ch(cv.at(15, 1), 8), 195);
}

// The upright view scaled onto a window takes a quicker road (across, then
// down) than the turned one: on a noisy picture, at scales up and down, off
// the edges and clipped, it covers exactly the same pixels and no channel
// differs by more than 2 of 255.
TEST(SoftRaster, UprightScaledCopyMatchesTheMappedOneWithinTwoLevels) {
  std::vector<uint32_t> noise(64 * 48);
  uint32_t seed = 12345;
  for (uint32_t& p : noise) {
    seed = seed * 1664525u + 1013904223u;
    p = 0xFF000000u | (seed >> 8);
  }
  const Image img = from_argb(noise.data(), 64, 48, 64);
  struct Case {
    const char* what;
    Affine m;
    int clip[4];  // x, y, w, h; w 0: no clip
  } cases[] = {
      {"the window's 1.5", Affine{0, 0, 1.5, 0, 0, 1.5}, {0, 0, 0, 0}},
      {"letterboxed 1.25 by 1.3", Affine{7.5, 3.25, 1.25, 0, 0, 1.3}, {0, 0, 0, 0}},
      {"shrunk 0.6", Affine{2, 2, 0.6, 0, 0, 0.6}, {0, 0, 0, 0}},
      {"past every edge", Affine{-20.3, -11.7, 2.1, 0, 0, 1.9}, {0, 0, 0, 0}},
      {"clipped to the letterbox", Affine{0, 0, 1.5, 0, 0, 1.5}, {11, 9, 57, 41}},
  };
  for (const Case& c : cases) {
    Canvas quick(100, 80, 0xFF102030u), mapped(100, 80, 0xFF102030u);
    if (c.clip[2] > 0) {
      quick.t.clip(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
      mapped.t.clip(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
    }
    copy_smooth(quick.t, img, c.m);
    copy_smooth_mapped(mapped.t, img, c.m);
    int worst = 0, covered = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x) {
        const uint32_t a = quick.at(x, y), b = mapped.at(x, y);
        ASSERT_EQ(a == 0xFF102030u, b == 0xFF102030u) << c.what << ": coverage differs at " << x << "," << y;
        covered += a != 0xFF102030u;
        for (int k = 0; k < 24; k += 8) worst = std::max(worst, std::abs(ch(a, k) - ch(b, k)));
      }
    EXPECT_LE(worst, 2) << c.what;
    EXPECT_GT(covered, 0) << c.what;
  }
}

TEST(SoftRaster, RectsCoverPixelCentresAndTurnedMasksKeepTheirCentre) {
  Canvas cv(32, 32);
  fill_rect(cv.t, 10, 10.4, 20, 20.6, Tint{255, 255, 255, 255});
  EXPECT_EQ(cv.at(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(cv.at(19, 20), 0xFFFFFFFFu);
  EXPECT_EQ(cv.at(9, 15), 0xFF000000u);
  EXPECT_EQ(cv.at(20, 15), 0xFF000000u);
  EXPECT_EQ(cv.at(15, 21), 0xFF000000u);

  // A 7 x 1 bar turned a quarter stands upright through the same centre.
  std::vector<uint32_t> bar(7, 0xFFFFFFFFu);
  Mask m = mask_of(from_argb(bar.data(), 7, 1, 7));
  Mask up = turned(m, 90);
  ASSERT_EQ(up.w, up.h);
  int c = up.w / 2;
  for (int y = 0; y < up.h; ++y)
    for (int x = 0; x < up.w; ++x) {
      bool on = x == c && y >= c - 3 && y <= c + 3;
      EXPECT_EQ(up.a[static_cast<size_t>(y) * up.stride + x], on ? 255 : 0) << x << "," << y;
    }
  // Half size averages each block of four.
  Image four = from_argb(std::vector<uint32_t>{0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu}.data(), 2, 2, 2);
  Image half = half_size(four);
  ASSERT_EQ(half.w, 1);
  EXPECT_NEAR(ch(half.px[0], 16), 128, 1);
  EXPECT_EQ(half.px[0] >> 24, 255u);
}

}  // namespace
}  // namespace zt::soft
