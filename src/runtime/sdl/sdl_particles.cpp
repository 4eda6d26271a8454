// Particle shapes and the drawing of particle systems, on either path.
#include "runtime/sdl/sdl_platform_internal.h"

namespace zt::sdl_impl {

namespace {

// Each channel is mixed on its own. Adding 0.5 before the cast rounds to nearest, because the cast
// cuts toward zero: 10 to 20 at t = 0.25 gives 12.5 + 0.5 = 13. Callers keep t within 0 to 1, so a
// channel never leaves the range of its two ends.
Colour lerp_colour(Colour a, Colour b, double t) {
  auto l = [&](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };  // never below 0
  return make_colour(l(colour_r(a), colour_r(b)), l(colour_g(a), colour_g(b)), l(colour_b(a), colour_b(b)));
}

// sin(2 pi phase) within 0.002, for the size wiggle of thousands of particles
// a frame (a look, not the simulation).
double wiggle_sin(double phase) {
  // Only the fraction of a turn counts; floor makes this hold for negative phases too (-0.25
  // becomes 0.75).
  double x = phase - std::floor(phase);
  double sign = x < 0.5 ? 1 : -1;
  double y = x < 0.5 ? x : x - 0.5;
  // Bhaskara's rational approximation of a half wave, mirrored by the sign for the second half. At
  // y = 0.25, k is 0.0625 and the result is 4 / 4 = 1.
  double k = y * (0.5 - y);
  return sign * 64 * k / (5 - 16 * k);
}

// How one particle looks now: colour and opacity fade through three stops
// over its life, its size wiggles about its value. False when it shows nothing.
struct ParticleLook {
  SDL_Color colour;
  double hw, hh;  // half width and height on the target
};
// On false, `out` may be only partly filled (the colour is written before the size is tested), so
// callers must skip the particle and not read it.
bool particle_look(const Particle& p, const ParticleType& t, int shape, const Xf& xf, ParticleLook& out) {
  // A life of 0 would otherwise divide by zero; an age past the life stays at the last stop.
  double life = std::max(1, p.life);
  double u = std::clamp(static_cast<double>(p.age) / life, 0.0, 1.0);
  // The stops sit at u = 0, 0.5 and 1, and seg is the position within the current half. Age 30 of
  // life 40 gives u = 0.75 and seg = 0.5, midway between the second and third stops.
  double seg = u < 0.5 ? u * 2 : (u - 0.5) * 2;
  Colour col = u < 0.5 ? lerp_colour(t.colour[0], t.colour[1], seg) : lerp_colour(t.colour[1], t.colour[2], seg);
  double alpha = u < 0.5 ? t.alpha[0] + (t.alpha[1] - t.alpha[0]) * seg : t.alpha[1] + (t.alpha[2] - t.alpha[1]) * seg;
  out.colour = sdl_colour(col, alpha);
  if (out.colour.a == 0) return false;
  double size = p.size + t.size_wiggle * 0.15 * wiggle_sin(p.wiggle_phase);
  if (size <= 0) return false;
  out.hw = kShapeTex * size * t.scale_x / 2 * xf.sx;
  out.hh = kShapeTex * size * t.scale_y / 2 * xf.sy;
  // A pixel particle keeps at least one whole target pixel, however far the view is scaled down.
  if (shape == PS_PIXEL) out.hw = std::max(out.hw, 0.5), out.hh = std::max(out.hh, 0.5);
  return true;
}

}  // namespace

// White particle shapes with soft alpha, one texture per shape code.
void paint_shape(int shape, std::vector<uint32_t>& px, int n) {
  // The centre falls between pixels when n is even. With n = 1 it is 0 and the divisions below
  // would be 0 / 0, which is why painted_shape and sized_shape fill tiny sizes solid instead of
  // calling this.
  const double c = (n - 1) / 2.0;
  auto put = [&](int x, int y, double a) {
    // Some formulas overshoot: the flare adds up to 2 at its centre.
    a = std::clamp(a, 0.0, 1.0);
    uint32_t& d = px[static_cast<size_t>(y) * n + x];
    uint32_t old = d >> 24;
    uint32_t na = static_cast<uint32_t>(std::lround(a * 255));
    // The colour stays white at any alpha, so the tint applied when drawing decides the colour.
    d = (std::max(old, na) << 24) | 0xFFFFFF;
  };
  // Repeatable noise from 0 to 1: the same cell gives the same value each time, so a shape
  // repainted at the same size looks identical. The arithmetic is unsigned because it relies on
  // wrapping.
  auto hash = [](int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Edge pixels land at -1 and 1, so r reaches about 1.41 in the corners.
      double dx = (x - c) / c, dy = (y - c) / c;
      double r = std::sqrt(dx * dx + dy * dy);
      double ang = std::atan2(dy, dx);
      double a = 0;
      switch (shape) {
        case PS_PIXEL: a = (std::fabs(dx) < 0.08 && std::fabs(dy) < 0.08) ? 1 : 0; break;
        case PS_DISK: a = r < 0.9 ? 1 : std::max(0.0, (1 - r) * 10); break;
        case PS_SQUARE: a = (std::fabs(dx) < 0.8 && std::fabs(dy) < 0.8) ? 1 : 0; break;
        case PS_LINE: a = (std::fabs(dy) < 0.08 ? 1 : std::max(0.0, 1 - (std::fabs(dy) - 0.08) * 12)) *
                          std::max(0.0, 1 - std::pow(std::fabs(dx), 6)); break;
        case PS_STAR: {
          // |cos(2.5 ang)| peaks every 72 degrees, which makes five arms; the outline runs from
          // 0.35 between arms to 0.95 at the tips.
          double k = 0.35 + 0.6 * std::pow(std::fabs(std::cos(2.5 * ang)), 3);
          a = r < k ? 1 : std::max(0.0, 1 - (r - k) * 8);
          break;
        }
        case PS_CIRCLE: a = std::max(0.0, 1 - std::fabs(r - 0.8) * 10); break;
        case PS_RING: a = std::max(0.0, 1 - std::fabs(r - 0.7) * 5) * 0.9; break;
        // The test on r keeps the base positive: a fractional power of a negative number is NaN.
        case PS_SPHERE: a = r < 1 ? std::pow(1 - r * r, 0.35) : 0; break;
        case PS_FLARE: a = std::pow(std::max(0.0, 1 - r), 2.2) +
                           0.5 * std::max(0.0, 1 - std::fabs(dx) * 14) * std::max(0.0, 1 - std::fabs(dy)) +
                           0.5 * std::max(0.0, 1 - std::fabs(dy) * 14) * std::max(0.0, 1 - std::fabs(dx)); break;
        // The streak narrows toward both ends; the floor of 0.15 keeps the divisor from reaching
        // zero there.
        case PS_SPARK: a = std::max(0.0, 1 - std::fabs(dy) * 6 / std::max(0.15, 1 - std::fabs(dx))) *
                           std::max(0.0, 1 - std::fabs(dx)); break;
        // Whole-number division gives blocks of 6 by 6 pixels one noise value, so the grain is
        // fixed in pixels and looks coarser on a small copy.
        case PS_EXPLOSION: a = std::max(0.0, 1 - r) * (0.6 + 0.4 * hash(x / 6, y / 6)); break;
        case PS_CLOUD: a = std::max(0.0, 1 - r) * (0.55 + 0.45 * hash(x / 10, y / 10)) * 0.8; break;
        case PS_SMOKE: a = std::pow(std::max(0.0, 1 - r), 1.5) * (0.5 + 0.5 * hash(x / 8, y / 8)) * 0.6; break;
        case PS_SNOW: {
          // The sine is zero every 60 degrees, giving six arms; multiplying by r below keeps an
          // arm about equally wide along its length.
          double arm = std::fabs(std::sin(3 * ang));
          a = (r < 0.9 && arm * r < 0.09) ? 1 - r * 0.5 : 0;
          if (r < 0.2) a = 1;
          break;
        }
        default: a = std::max(0.0, 1 - r); break;
      }
      if (a > 0) put(x, y, a);
    }
}

// A particle shape `n` pixels across as an image (tiny ones are solid).
soft::Image painted_shape(int shape, int n) {
  std::vector<uint32_t> px(static_cast<size_t>(n) * n, n > 2 ? 0x00FFFFFFu : 0xFFFFFFFFu);
  if (n > 2) paint_shape(shape, px, n);
  return soft::from_argb(px.data(), n, n, n);
}

// Turned quads are gathered in verts_ and idx_ and sent in one go while texture and blend mode
// stay the same. Particles are drawn in list order, so anything that breaks the run must flush
// first.
void SdlPlatform::draw_particles(const ParticleSystem& s, const Particles& types, const Xf& xf) {
  if (soft_) {
    draw_particles_soft(s, types, xf);
    return;
  }
  SDL_Texture* cur = nullptr;
  SDL_BlendMode mode = SDL_BLENDMODE_ADD;
  for (const Particle& p : s.particles) {
    if (p.type < 0 || p.type >= static_cast<int>(types.types_.size())) continue;
    const ParticleType& t = types.types_[static_cast<size_t>(p.type)];
    int shape = std::clamp(t.shape, 0, PS_COUNT - 1);
    SDL_Texture* tex = shape_tex_[shape];
    if (!tex) continue;
    SDL_BlendMode m = t.additive && !trails_over_ ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    // The queued quads belong to the old texture and mode, so they go out before either changes.
    // `cur` starts null, so the first particle to get here sets both.
    if (tex != cur || m != mode) {
      flush_geometry(cur, mode);
      cur = tex;
      mode = m;
    }
    ParticleLook look;
    if (!particle_look(p, t, shape, xf, look)) continue;
    const SDL_Color sc = look.colour;
    const double hw = look.hw, hh = look.hh;
    // Round shapes look the same at any turn: a ready-sized copy is far
    // cheaper than a textured quad, above all in software.
    bool round = shape != PS_SQUARE && shape != PS_LINE && shape != PS_STAR && shape != PS_SPARK;
    // The bound on hw keeps d at 256 or less, which limits the cached sizes and fits the key in
    // sized_shape.
    if (round && std::fabs(hw - hh) < 0.5 && hw < 128) {
      int d = std::max(1, static_cast<int>(std::lround(hw * 2)));
      if (SDL_Texture* st = sized_shape(shape, d)) {
        // Quads queued earlier must reach the target before this direct copy, or they would land
        // on top of it.
        flush_geometry(cur, mode);
        SDL_FPoint c0 = xf.map(p.x, p.y);
        SDL_Rect dst{static_cast<int>(std::lround(c0.x - d / 2.0)), static_cast<int>(std::lround(c0.y - d / 2.0)), d, d};
        // The cached texture is shared by particles of any colour, so its modulation is set anew
        // for each copy.
        SDL_SetTextureColorMod(st, sc.r, sc.g, sc.b);
        SDL_SetTextureAlphaMod(st, sc.a);
        SDL_SetTextureBlendMode(st, m);
        SDL_RenderCopy(ren_, st, nullptr, &dst);
        continue;
      }
    }
    double ang = t.orient_relative ? p.orient + p.dir : p.orient;
    // The negated sine makes positive angles turn counterclockwise on screen: at 90 degrees the
    // right-hand edge points up.
    double ca = std::cos(deg2rad(ang)), sa = -std::sin(deg2rad(ang));  // y grows downward
    SDL_FPoint at = xf.map(p.x, p.y);
    const double cx[4] = {-hw, hw, hw, -hw}, cy[4] = {-hh, -hh, hh, hh};
    const float tu[4] = {0, 1, 1, 0}, tv[4] = {0, 0, 1, 1};
    // Indices count from the start of the whole batch, so each quad's two triangles are offset by
    // the vertices already queued.
    int base = static_cast<int>(verts_.size());
    for (int i = 0; i < 4; ++i)
      verts_.push_back(SDL_Vertex{{static_cast<float>(at.x + cx[i] * ca - cy[i] * sa),
                                   static_cast<float>(at.y + cx[i] * sa + cy[i] * ca)},
                                  sc,
                                  {tu[i], tv[i]}});
    for (int i : {0, 1, 2, 0, 2, 3}) idx_.push_back(base + i);
  }
  flush_geometry(cur, mode);
}

// Images are painted on first use and kept by size; an empty one marks a size not yet painted. The
// reference points into a vector that a later call with a larger n may move, so use it before
// asking for another.
const soft::Image& SdlPlatform::shape_image(int shape, int n) {
  std::vector<soft::Image>& sizes = shape_img_[shape];
  if (sizes.size() <= static_cast<size_t>(n)) sizes.resize(static_cast<size_t>(n) + 1);
  soft::Image& img = sizes[static_cast<size_t>(n)];
  if (img.px.empty()) img = painted_shape(shape, n);
  return img;
}

const soft::Mask& SdlPlatform::shape_mask(int shape, int n) {
  std::vector<soft::Mask>& sizes = shape_mask_[shape];
  if (sizes.size() <= static_cast<size_t>(n)) sizes.resize(static_cast<size_t>(n) + 1);
  soft::Mask& m = sizes[static_cast<size_t>(n)];
  if (m.a.empty()) m = soft::mask_of(painted_shape(shape, n));  // only turned draws keep the image
  return m;
}

// `step` must not be negative, since % would keep the sign and spoil the key; n must not exceed
// kTurnedMax, the largest size the table has room for.
const soft::Mask& SdlPlatform::turned_shape(int shape, int n, int step) {
  // Turns that look the same share one mask: a square every 90 degrees, a
  // line or spark every 180, a five-armed star every 72.
  int period = shape == PS_SQUARE ? 15 : shape == PS_LINE || shape == PS_SPARK ? 30 : shape == PS_STAR ? 12 : kTurnSteps;
  // The periods are counted in steps and fit a full turn of 60, so they must change along with
  // kTurnSteps. A square at step 20 shares the mask of step 5.
  step %= period;
  std::vector<soft::Mask>& all = turned_mask_[shape];
  size_t key = static_cast<size_t>(n) * kTurnSteps + static_cast<size_t>(step);
  // The table takes its full size at once, so references handed out earlier are not moved by later
  // calls.
  if (all.size() <= key) all.resize(static_cast<size_t>(kTurnedMax + 1) * kTurnSteps);
  soft::Mask& m = all[key];
  if (m.a.empty()) m = soft::turned(shape_mask(shape, n), step * 360.0 / kTurnSteps);
  return m;
}

// Each particle takes one of three routes, cheapest first: an unturned mask for round shapes, a
// cached turned mask for small even-sided ones, and a full image transform for the rest.
void SdlPlatform::draw_particles_soft(const ParticleSystem& s, const Particles& types, const Xf& xf) {
  for (const Particle& p : s.particles) {
    if (p.type < 0 || p.type >= static_cast<int>(types.types_.size())) continue;
    const ParticleType& t = types.types_[static_cast<size_t>(p.type)];
    int shape = std::clamp(t.shape, 0, PS_COUNT - 1);
    ParticleLook look;
    if (!particle_look(p, t, shape, xf, look)) continue;
    const soft::Tint tint = tint_of(look.colour);
    const soft::Blend blend = t.additive && !trails_over_ ? soft::Blend::Add : soft::Blend::Alpha;
    const double hw = look.hw, hh = look.hh;
    SDL_FPoint c0 = xf.map(p.x, p.y);
    bool round = shape != PS_SQUARE && shape != PS_LINE && shape != PS_STAR && shape != PS_SPARK;
    if (round && std::fabs(hw - hh) < 0.5) {
      // Round shapes look the same at any turn: a ready-sized copy, placed on
      // whole pixels.
      int d = std::clamp(static_cast<int>(std::lround(hw * 2)), 1, 512);
      soft::draw_mask(cur_, shape_mask(shape, d), static_cast<int>(std::lround(c0.x - d / 2.0)),
                      static_cast<int>(std::lround(c0.y - d / 2.0)), tint, blend);
      continue;
    }
    // Turned shapes: the shape painted at about its drawn size, turned about
    // its centre.
    double ang = t.orient_relative ? p.orient + p.dir : p.orient;
    // An infinite or NaN angle has no meaningful rounding to a step below.
    if (!std::isfinite(ang)) ang = 0;
    int n = std::clamp(static_cast<int>(std::ceil(std::max(hw, hh) * 2)), 1, kShapeTex);
    if (n <= kTurnedMax && std::fabs(hw - hh) < 0.5) {
      // Within a few degrees of its turn: too small for the step to show.
      int step = static_cast<int>(std::lround(std::fmod(ang, 360.0) / 360.0 * kTurnSteps)) % kTurnSteps;
      // fmod keeps the sign of the angle: with 60 steps, -90 degrees gives -15, which becomes 45.
      // The % before it folds a value rounded up to a full turn back to 0.
      if (step < 0) step += kTurnSteps;
      const soft::Mask& mk = turned_shape(shape, n, step);
      // Centred by the mask's own width and height, not by n.
      soft::draw_mask(cur_, mk, static_cast<int>(std::lround(c0.x - mk.w / 2.0)), static_cast<int>(std::lround(c0.y - mk.h / 2.0)),
                      tint, blend);
      continue;
    }
    // The image is n by n, so each axis is scaled to its true length: hw 20 and hh 5 with n = 40
    // give scales of 1 and 0.25. Where n was capped at kShapeTex, the scale makes up the rest.
    soft::Affine m = soft::turn_scale(2 * hw / n, 2 * hh / n, ang);
    soft::pin(m, n / 2.0, n / 2.0, c0.x, c0.y);
    soft::draw_image(cur_, shape_image(shape, n), soft::Cell{0, 0, n, n}, m, tint, blend);
  }
}

SDL_Texture* SdlPlatform::sized_shape(int shape, int d) {
  // Distinct for each shape and size as long as d stays below 1024.
  int key = shape * 1024 + d;
  auto it = sized_shapes_.find(key);
  if (it != sized_shapes_.end()) return it->second;
  std::vector<uint32_t> px(static_cast<size_t>(d) * d, 0x00FFFFFFu);
  if (d <= 2) std::fill(px.begin(), px.end(), 0xFFFFFFFFu);
  else paint_shape(shape, px, d);
  SDL_Texture* tex = nullptr;
  if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), d, d, 32, d * 4, SDL_PIXELFORMAT_ARGB8888)) {
    // The surface only borrows px, while the texture gets its own copy, so both may go once it is
    // made.
    tex = SDL_CreateTextureFromSurface(ren_, s);
    SDL_FreeSurface(s);
  }
  // A failed creation is stored as null too, so it is not retried for every particle;
  // draw_particles then falls back to a quad.
  sized_shapes_[key] = tex;
  return tex;
}

}  // namespace zt::sdl_impl
