// Sprites painted ahead on worker threads and on demand: the same pixels as
// painting a sprite on the spot, and each frame painted once however the
// threads race for it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>
#include "runtime/assets.h"
#include "runtime/sdl/sprite_sheets.h"
#include "state/subsystems.h"

namespace zt {
namespace {

// A frame as the platform painted it before there were sheets: the
// painter's canvas through an SDL surface into our rasteriser's form.
soft::Image painted_on_the_spot(const SpriteDef& d, int f) {
  Canvas cv(std::max(1, d.width), std::max(1, d.height));
  d.painter(cv, f);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(cv.px.data(), cv.w, cv.h, 32, cv.w * 4, SDL_PIXELFORMAT_ABGR8888);
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  soft::Image img = soft::from_argb(static_cast<const uint32_t*>(c->pixels), c->w, c->h, c->pitch / 4);
  SDL_FreeSurface(c);
  SDL_FreeSurface(s);
  return img;
}

// Two workers paint the catalogue while this thread asks for the first and
// last frame of every sprite, from the end of the catalogue backwards (so
// both meet): every frame matches, pixels, row extents and visible box.
TEST(PaintAheadSheets, EveryFrameMatchesThePainterOnTheSpot) {
  register_all_kinds();
  SpriteSheets sheets(SpriteSheets::Form::Soft, 2);
  const auto& all = all_sprites();
  for (int i = static_cast<int>(all.size()) - 1; i >= 0; --i) {
    const SpriteDef& d = all[static_cast<size_t>(i)];
    if (!d.painter) continue;
    SpriteSheets::Sheet* s = sheets.sheet(i);
    ASSERT_NE(s, nullptr) << d.name;
    for (int f : {0, std::max(1, d.frames) - 1}) {
      sheets.paint(i, *s, f);
      ASSERT_TRUE(s->ready(f));
      const soft::Image want = painted_on_the_spot(d, f);
      const size_t n = static_cast<size_t>(want.w) * want.h;
      ASSERT_EQ(s->fw, want.w) << d.name;
      ASSERT_TRUE(std::equal(want.px.begin(), want.px.end(), s->img.px.begin() + static_cast<long>(n) * f))
          << d.name << " frame " << f;
      ASSERT_TRUE(std::equal(want.rows.begin(), want.rows.end(), s->img.rows.begin() + static_cast<long>(want.h) * f))
          << d.name << " frame " << f;
      const soft::Cell box = s->tight[static_cast<size_t>(f)];
      for (int y = 0; y < want.h; ++y) {
        const uint32_t r = want.rows[static_cast<size_t>(y)];
        if ((r & 0xFFFF) >= (r >> 16)) continue;  // a clear row
        EXPECT_TRUE(y >= box.y && y < box.y + box.h && static_cast<int>(r & 0xFFFF) >= box.x &&
                    static_cast<int>(r >> 16) <= box.x + box.w)
            << d.name << " frame " << f << " row " << y << " lies outside its visible box";
      }
    }
  }
}

// Three workers and this thread race for the frames of one slow sprite:
// each frame is painted once and holds its own picture; a sprite marked as
// replaced by a file gets no sheet; sheets left to the workers are finished.
TEST(PaintAheadSheets, EachFramePaintedOnceWhateverTheRace) {
  constexpr int kFrames = 48;
  static std::atomic<int> calls[kFrames];
  for (auto& c : calls) c = 0;
  const int spr = add_sprite({.name = "test_paint_race", .width = 8, .height = 8, .frames = kFrames,
                              .painter = [](Canvas& c, int f) {
                                ++calls[f];
                                std::this_thread::sleep_for(std::chrono::microseconds(300));
                                std::fill(c.px.begin(), c.px.end(), 0xFF000000u | static_cast<uint32_t>(f));
                              }});
  const int skipped = add_sprite({.name = "test_paint_skipped", .width = 4, .height = 4,
                                  .painter = [](Canvas&, int) { ADD_FAILURE() << "a replaced sprite was painted"; }});
  std::vector<bool> skip(static_cast<size_t>(skipped) + 1, false);
  skip[static_cast<size_t>(skipped)] = true;
  {
    SpriteSheets sheets(SpriteSheets::Form::Straight, 3, skip);
    EXPECT_EQ(sheets.sheet(skipped), nullptr);
    sheets.ahead({spr});
    SpriteSheets::Sheet* s = sheets.sheet(spr);
    ASSERT_NE(s, nullptr);
    for (int f = kFrames - 1; f >= 0; --f) sheets.paint(spr, *s, f);
    for (int f = 0; f < kFrames; ++f) {
      EXPECT_EQ(calls[f].load(), 1) << "frame " << f;
      EXPECT_EQ(s->img.px[static_cast<size_t>(f) * 64 + 63], 0xFF000000u | static_cast<uint32_t>(f)) << "frame " << f;
    }
    // The rest of the catalogue, left to the workers alone, is finished too.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (sheets.pending() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(sheets.pending());
  }
}

}  // namespace
}  // namespace zt
