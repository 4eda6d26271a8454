// How the level's structure is drawn: whole tiles in the level's own theme,
// and the backdrop of parallax layers behind everything. Drawing only.
#include <algorithm>
#include <cmath>
#include <string>
#include "player/player.h"
#include "runtime/assets.h"
#include "runtime/world.h"
#include "state/level_look.h"

namespace zt {

namespace {
constexpr double kMaxTiles = 64;
}  // namespace

void draw_whole_tiles(Entity& e, int sprite, bool vary) {
  World& w = *e.world;
  if (sprite < 0) sprite = e.sprite;
  const SpriteDef* d = sprite_def(sprite);
  if (!d) return;
  // Whole tiles for the stretches layouts use; anything past a screenful of
  // tiles (or not a number) is drawn as one sprite.
  const double fx = std::fabs(e.scale_x), fy = std::fabs(e.scale_y);
  const bool tileable = fx <= kMaxTiles && fy <= kMaxTiles;
  const int nx = tileable ? std::max(1, static_cast<int>(std::lround(fx))) : 1;
  const int ny = tileable ? std::max(1, static_cast<int>(std::lround(fy))) : 1;
  auto frame_at = [&](double x, double y) {
    if (!vary || d->frames <= 1) return e.frame;
    // Far-off or broken positions (a hostile snapshot) keep the entity's frame
    // rather than overflow the cell arithmetic.
    if (!(std::fabs(x) < 1e12 && std::fabs(y) < 1e12)) return e.frame;
    const long gx = std::lround(x / 32), gy = std::lround(y / 32);
    return static_cast<double>(((gx * 7 + gy * 13) % d->frames + d->frames) % d->frames);
  };
  if ((nx == 1 && ny == 1) || e.angle != 0) {
    w.draw_sprite(sprite, frame_at(e.x, e.y), e.x, e.y, e.scale_x, e.scale_y, e.angle, c_white, e.alpha);
    return;
  }
  const double sx = e.scale_x / nx, sy = e.scale_y / ny;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const double x = e.x + i * d->width * sx, y = e.y + j * d->height * sy;
      w.draw_sprite(sprite, frame_at(x, y), x, y, sx, sy, 0, c_white, e.alpha);
    }
}

namespace {
// The themed sprites of the current scene, looked up once per scene.
struct ThemeCache {
  std::string scene;
  std::string base;
  int sprite = -1;
};
}  // namespace

int themed_sprite(World& w, const char* base) {
  static thread_local ThemeCache cache[4];
  for (ThemeCache& c : cache)
    if (c.base == base && c.scene == w.scene_name()) return c.sprite;
  static thread_local int next = 0;
  ThemeCache& c = cache[next++ % 4];
  c.scene = w.scene_name();
  c.base = base;
  c.sprite = sprite_index(std::string(base) + "_" + level_look(c.scene).theme);
  if (c.sprite < 0) c.sprite = sprite_index(base);
  return c.sprite;
}

void draw_level_backdrop(World& w) {
  const View& v = w.view;
  const double vw = v.width > 0 ? v.width : 640, vh = v.height > 0 ? v.height : 480;
  // A turned view shows the corners of a larger square: cover those too.
  const double margin = v.angle != 0 ? 0.3 * std::max(vw, vh) : 0;
  const double left = v.x - margin, right = v.x + vw + margin, top = v.y - margin, bottom = v.y + vh + margin;
  if (!std::isfinite(left + right + top + bottom)) return;
  auto layer = [&](int sprite, double scale, double parallax, bool rows) {
    const SpriteDef* d = sprite_def(sprite);
    if (!d) return;
    const double tw = d->width * scale, th = d->height * scale;
    // A layer that moves at `parallax` of the camera's pace; a bounded
    // number of copies covers the view.
    const double ox = v.x * (1 - parallax), oy = rows ? v.y * (1 - parallax) : 0;
    const double x0 = ox + std::floor((left - ox) / tw) * tw;
    const int cols = std::clamp(static_cast<int>(std::ceil((right - x0) / tw)), 1, 16);
    if (rows) {
      const double y0 = oy + std::floor((top - oy) / th) * th;
      const int lines = std::clamp(static_cast<int>(std::ceil((bottom - y0) / th)), 1, 16);
      for (int j = 0; j < lines; ++j)
        for (int i = 0; i < cols; ++i) w.draw_sprite(sprite, 0, x0 + i * tw, y0 + j * th, scale, scale);
    } else {
      // A skyline along the bottom of the view, sinking a little as the
      // camera climbs; with the view past the scene's bottom (the win
      // screen's flight) it stays down, never floating with its foot showing.
      const double base = v.y + vh * 0.97 - th + std::max(0.0, w.scene_height() - (v.y + vh)) * 0.12;
      for (int i = 0; i < cols; ++i) w.draw_sprite(sprite, 0, x0 + i * tw, base, scale, scale);
    }
  };
  layer(themed_sprite(w, "spr_bd_far"), 2, 0.15, true);
  layer(themed_sprite(w, "spr_bd_mid"), 1, 0.4, false);
}

}  // namespace zt
