#include "runtime/sdl/soft_raster.h"
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zt::soft {

namespace {

// x / 255, rounded, exact for 0..65535.
inline uint32_t div255(uint32_t x) { return ((x + 128) * 257) >> 16; }

uint32_t premultiply(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (div255(r * a) << 16) | (div255(g * a) << 8) | div255(b * a);
}

// The tint as 8.8 factors (256 is 1): colour channels by colour times
// opacity, alpha by opacity.
struct Mods {
  uint16_t r, g, b, a;
  explicit Mods(Tint t)
      : r(scale(t.r * t.a)), g(scale(t.g * t.a)), b(scale(t.b * t.a)), a(static_cast<uint16_t>((t.a * 257u + 128u) >> 8)) {}
  // x / 65025 * 256, rounded (255 * 255 is 256).
  static uint16_t scale(uint32_t x) { return static_cast<uint16_t>((x * 258u + 32768u) >> 16); }
  uint32_t apply(uint32_t s) const {
    return (((s >> 24) * a >> 8) << 24) | ((((s >> 16) & 255) * r >> 8) << 16) | ((((s >> 8) & 255) * g >> 8) << 8) |
           ((s & 255) * b >> 8);
  }
};

// One premultiplied source pixel onto one opaque target pixel.
template <Blend B>
inline void put(uint32_t& d, uint32_t s) {
  if constexpr (B == Blend::Copy) {
    d = s | 0xFF000000u;
  } else if constexpr (B == Blend::Alpha) {
    uint32_t inv = 255 - (s >> 24);
    // Red and blue side by side, then green: source + target * (1 - alpha).
    uint32_t rb = (d & 0x00FF00FFu) * inv + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t g = (d & 0x0000FF00u) * inv + 0x00008000u;
    g = ((g + ((g >> 8) & 0x0000FF00u)) >> 8) & 0x0000FF00u;
    uint32_t out = rb | g;
    uint32_t r = std::min<uint32_t>(255, ((out >> 16) & 255) + ((s >> 16) & 255));
    uint32_t gg = std::min<uint32_t>(255, ((out >> 8) & 255) + ((s >> 8) & 255));
    uint32_t bb = std::min<uint32_t>(255, (out & 255) + (s & 255));
    d = 0xFF000000u | (r << 16) | (gg << 8) | bb;
  } else {
    uint32_t r = std::min<uint32_t>(255, ((d >> 16) & 255) + ((s >> 16) & 255));
    uint32_t g = std::min<uint32_t>(255, ((d >> 8) & 255) + ((s >> 8) & 255));
    uint32_t b = std::min<uint32_t>(255, (d & 255) + (s & 255));
    d = 0xFF000000u | (r << 16) | (g << 8) | b;
  }
}

#if defined(__SSE2__)
// Four premultiplied source pixels, tinted, onto four target pixels: the
// same arithmetic as `put` and `Mods::apply`, so both give the same picture.
struct Quad {
  __m128i zero = _mm_setzero_si128(), fac, opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  explicit Quad(const Mods& m)
      : fac(_mm_set_epi16(static_cast<short>(m.a), static_cast<short>(m.r), static_cast<short>(m.g),
                          static_cast<short>(m.b), static_cast<short>(m.a), static_cast<short>(m.r),
                          static_cast<short>(m.g), static_cast<short>(m.b))) {}
  template <Blend B, bool Tinted>
  [[gnu::always_inline]] void put(uint32_t* d, __m128i p) const {
    if constexpr (Tinted) {
      __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), fac), 8);
      __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), fac), 8);
      p = _mm_packus_epi16(lo, hi);
    }
    __m128i* dp = reinterpret_cast<__m128i*>(d);
    __m128i out;
    if constexpr (B == Blend::Copy) {
      out = _mm_or_si128(p, opaque);
    } else if constexpr (B == Blend::Add) {
      out = _mm_or_si128(_mm_adds_epu8(_mm_loadu_si128(dp), p), opaque);
    } else {
      __m128i dv = _mm_loadu_si128(dp);
      __m128i a = _mm_srli_epi32(p, 24);
      __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), _mm_or_si128(a, _mm_slli_epi32(a, 16)));
      auto scale = [&](__m128i px, __m128i k) {
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(px, k), _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
      };
      __m128i lo = scale(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi32(inv, inv));
      __m128i hi = scale(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi32(inv, inv));
      out = _mm_or_si128(_mm_adds_epu8(_mm_packus_epi16(lo, hi), p), opaque);
    }
    _mm_storeu_si128(dp, out);
  }
};
#endif

// A row of source pixels onto a row of the target, four at a time where the
// machine has SSE2 (every x86-64).
template <Blend B, bool Tinted>
void row_straight(uint32_t* d, const uint32_t* s, int n, const Mods& m) {
  int i = 0;
#if defined(__SSE2__)
  const Quad q(m);
  for (; i + 4 <= n; i += 4) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if constexpr (B != Blend::Copy) {
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(p, q.zero)) == 0xFFFF) continue;  // nothing to add
    }
    q.put<B, Tinted>(d + i, p);
  }
#endif
  for (; i < n; ++i) {
    uint32_t p = s[i];
    if constexpr (B != Blend::Copy) {
      if (p == 0) continue;
    }
    if constexpr (Tinted) p = m.apply(p);
    put<B>(d[i], p);
  }
}

// A row of a white mask (opacity only) onto the target, tinted.
template <Blend B, bool Tinted>
void row_mask(uint32_t* d, const uint8_t* s, int n, const Mods& m) {
  int i = 0;
#if defined(__SSE2__)
  const Quad q(m);
  for (; i + 4 <= n; i += 4) {
    uint32_t four;
    std::memcpy(&four, s + i, 4);
    if (four == 0) continue;
    __m128i p = _mm_cvtsi32_si128(static_cast<int>(four));
    p = _mm_unpacklo_epi8(p, p);
    p = _mm_unpacklo_epi16(p, p);  // each opacity in all four channels: premultiplied white
    q.put<B, Tinted>(d + i, p);
  }
#endif
  for (; i < n; ++i) {
    uint32_t p = s[i] * 0x01010101u;
    if (p == 0) continue;
    if constexpr (Tinted) p = m.apply(p);
    put<B>(d[i], p);
  }
}

// Texel coordinates step by (du, dv) per pixel in 16.16 fixed point. The
// span's ends are trimmed until both lie inside the cell; the steps are exact
// integers, so every pixel between them does too.
template <Blend B, bool Tinted>
void row_mapped(uint32_t* d, const uint32_t* cell, int stride, int cw, int ch, int32_t u0, int32_t v0, int32_t du,
                int32_t dv, int n, const Mods& m) {
  auto inside = [&](int64_t uu, int64_t vv) { return uu >= 0 && vv >= 0 && (uu >> 16) < cw && (vv >> 16) < ch; };
  int64_t su = u0, sv = v0;
  while (n > 0 && !inside(su, sv)) su += du, sv += dv, ++d, --n;
  while (n > 0 && !inside(su + int64_t{du} * (n - 1), sv + int64_t{dv} * (n - 1))) --n;
  if (n <= 0) return;
  // Inside the span every coordinate fits; stepping one past its end may
  // not, so the steps wrap as unsigned numbers.
  uint32_t u = static_cast<uint32_t>(su), v = static_cast<uint32_t>(sv);
  const uint32_t udu = static_cast<uint32_t>(du), udv = static_cast<uint32_t>(dv);
  int i = 0;
#if defined(__SSE2__)
  // Four texels at a time: texel row and column side by side in 16-bit
  // halves, one multiply-add gives row * stride + column; the four are then
  // blended together.
  if (stride <= 32767 && cw <= 32767 && ch <= 32767) {
    const Quad q(m);
    const __m128i step_u = _mm_set1_epi32(static_cast<int>(udu * 4)), step_v = _mm_set1_epi32(static_cast<int>(udv * 4));
    const __m128i mul = _mm_set1_epi32(stride << 16 | 1), high = _mm_set1_epi32(static_cast<int>(0xFFFF0000u));
    __m128i uu = _mm_setr_epi32(static_cast<int>(u), static_cast<int>(u + udu), static_cast<int>(u + 2 * udu),
                                static_cast<int>(u + 3 * udu));
    __m128i vv = _mm_setr_epi32(static_cast<int>(v), static_cast<int>(v + udv), static_cast<int>(v + 2 * udv),
                                static_cast<int>(v + 3 * udv));
    alignas(16) int32_t at[4];
    for (; i + 4 <= n; i += 4) {
      __m128i rc = _mm_or_si128(_mm_and_si128(vv, high), _mm_srli_epi32(uu, 16));
      _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_madd_epi16(rc, mul));
      uu = _mm_add_epi32(uu, step_u), vv = _mm_add_epi32(vv, step_v);
      __m128i p = _mm_setr_epi32(static_cast<int>(cell[at[0]]), static_cast<int>(cell[at[1]]),
                                 static_cast<int>(cell[at[2]]), static_cast<int>(cell[at[3]]));
      if constexpr (B != Blend::Copy) {
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(p, q.zero)) == 0xFFFF) continue;
      }
      q.put<B, Tinted>(d + i, p);
    }
    u += udu * static_cast<uint32_t>(i), v += udv * static_cast<uint32_t>(i);
  }
#endif
  for (; i < n; ++i, u += udu, v += udv) {
    uint32_t p = cell[static_cast<ptrdiff_t>(v >> 16) * stride + (u >> 16)];
    if constexpr (B != Blend::Copy) {
      if (p == 0) continue;
    }
    if constexpr (Tinted) p = m.apply(p);
    put<B>(d[i], p);
  }
}

// Floor and ceiling to int, held to a range where the cast is defined (a
// nearly flat axis puts a span's ends far away; not a number counts as far).
inline double in_range(double x) { return x > -1e9 ? (x < 1e9 ? x : 1e9) : -1e9; }
inline int ifloor(double x) {
  x = in_range(x);
  int i = static_cast<int>(x);
  return i - (x < i);
}
inline int iceil(double x) {
  x = in_range(x);
  int i = static_cast<int>(x);
  return i + (x > i);
}

// Where along a row one texel coordinate, A + x * k + y * ky at the centre of
// pixel (x, y), lies inside [0, size): both ends move by a constant step from
// row to row, so each row costs a few additions.
struct AxisSpan {
  bool flat = false;            // k is 0: the whole row is in or out
  double a = 0, a_dy = 0, size = 0;
  bool rising = true;           // k > 0
  double p0 = 0, q0 = 0, d = 0;  // x where the coordinate is 0 and `size` at y = 0; their step per row
  AxisSpan(double A, double k, double ky, double size_) : a(A), a_dy(ky), size(size_) {
    if (std::fabs(k) < 1e-12) {
      flat = true;
      return;
    }
    rising = k > 0;
    p0 = -A / k, q0 = (size - A) / k, d = -ky / k;
  }
  [[gnu::always_inline]] bool clip(int y, int& lo, int& hi) const {
    if (flat) {
      double v = a + y * a_dy;
      return v >= 0 && v < size;
    }
    double p = p0 + y * d, q = q0 + y * d;
    if (rising) {
      lo = std::max(lo, iceil(p));
      hi = std::min(hi, iceil(q));
    } else {
      lo = std::max(lo, ifloor(q) + 1);
      hi = std::min(hi, ifloor(p) + 1);
    }
    return lo < hi;
  }
};

// For a cw x ch cell placed by `m`: each target row's run of pixels whose
// centres fall inside the cell, as row(y, first x, count, u, v, du, dv) with
// texel coordinates in 16.16 fixed point at the first pixel and their step.
template <class Row>
void each_span(const Target& t, int cw, int ch, const Affine& m, Row&& row) {
  double det = m.ux * m.vy - m.vx * m.uy;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return;
  // The rows the four corners span.
  double cxs[4] = {m.ox, m.ox + cw * m.ux, m.ox + cw * m.ux + ch * m.vx, m.ox + ch * m.vx};
  double cys[4] = {m.oy, m.oy + cw * m.uy, m.oy + cw * m.uy + ch * m.vy, m.oy + ch * m.vy};
  double minx = std::min(std::min(cxs[0], cxs[1]), std::min(cxs[2], cxs[3]));
  double maxx = std::max(std::max(cxs[0], cxs[1]), std::max(cxs[2], cxs[3]));
  double miny = std::min(std::min(cys[0], cys[1]), std::min(cys[2], cys[3]));
  double maxy = std::max(std::max(cys[0], cys[1]), std::max(cys[2], cys[3]));
  if (!(maxx > t.cx0 && minx < t.cx1 && maxy > t.cy0 && miny < t.cy1)) return;
  int ys = std::max(t.cy0, ifloor(miny)), ye = std::min(t.cy1, iceil(maxy));
  int bx0 = std::max(t.cx0, ifloor(minx)), bx1 = std::min(t.cx1, iceil(maxx));
  // The inverse: target pixel centre to texel coordinates, A + x * k + y * ky.
  double iux = m.vy / det, iuy = -m.vx / det, ivx = -m.uy / det, ivy = m.ux / det;
  if (std::fabs(iux) > 30000 || std::fabs(iuy) > 30000 || std::fabs(ivx) > 30000 || std::fabs(ivy) > 30000) return;
  double au = (0.5 - m.ox) * iux + (0.5 - m.oy) * iuy, av = (0.5 - m.ox) * ivx + (0.5 - m.oy) * ivy;
  const AxisSpan su(au, iux, iuy, cw), sv(av, ivx, ivy, ch);
  const int32_t du = static_cast<int32_t>(std::lround(iux * 65536)), dv = static_cast<int32_t>(std::lround(ivx * 65536));
  for (int y = ys; y < ye; ++y) {
    int lo = bx0, hi = bx1;
    if (!su.clip(y, lo, hi) || !sv.clip(y, lo, hi)) continue;
    double u = au + lo * iux + y * iuy, v = av + lo * ivx + y * ivy;
    row(y, lo, hi - lo, ifloor(u * 65536), ifloor(v * 65536), du, dv);
  }
}

template <Blend B, bool Tinted>
void blit(Target& t, const Image& img, const Cell& cell, const Affine& m, const Mods& mods) {
  const uint32_t* base = img.px.data() + static_cast<ptrdiff_t>(cell.y) * img.w + cell.x;
  // Upright and unscaled: rows copied straight across.
  if (m.ux == 1 && m.uy == 0 && m.vx == 0 && m.vy == 1) {
    int x0 = iceil(m.ox - 0.5), y0 = iceil(m.oy - 0.5);
    int xs = std::max(t.cx0, x0), xe = std::min(t.cx1, x0 + cell.w);
    int ys = std::max(t.cy0, y0), ye = std::min(t.cy1, y0 + cell.h);
    for (int y = ys; y < ye; ++y) {
      int a = xs, b = xe;
      if (B != Blend::Copy && !img.rows.empty()) {
        // Only the part of the row with anything in it (a copy writes clear
        // pixels too).
        uint32_t r = img.rows[static_cast<size_t>(cell.y + y - y0)];
        a = std::max(xs, x0 + static_cast<int>(r & 0xFFFF) - cell.x);
        b = std::min(xe, x0 + static_cast<int>(r >> 16) - cell.x);
        if (a >= b) continue;
      }
      row_straight<B, Tinted>(t.px + static_cast<ptrdiff_t>(y) * t.pitch + a,
                              base + static_cast<ptrdiff_t>(y - y0) * img.w + (a - x0), b - a, mods);
    }
    return;
  }
  // A turned walk crosses the cell's rows in every direction, which the
  // memory's own prefetching cannot follow: ask for the whole cell first.
  if (static_cast<size_t>(cell.w) * cell.h <= 64 * 1024)
    for (int j = 0; j < cell.h; ++j)
      for (int i = 0; i < cell.w; i += 16) __builtin_prefetch(base + static_cast<ptrdiff_t>(j) * img.w + i);
  each_span(t, cell.w, cell.h, m, [&](int y, int lo, int n, int32_t u, int32_t v, int32_t du, int32_t dv) {
    row_mapped<B, Tinted>(t.px + static_cast<ptrdiff_t>(y) * t.pitch + lo, base, img.w, cell.w, cell.h, u, v, du, dv, n, mods);
  });
}

template <bool Tinted>
void blit_as(Blend b, Target& t, const Image& img, const Cell& cell, const Affine& m, const Mods& mods) {
  switch (b) {
    case Blend::Copy: blit<Blend::Copy, Tinted>(t, img, cell, m, mods); break;
    case Blend::Alpha: blit<Blend::Alpha, Tinted>(t, img, cell, m, mods); break;
    case Blend::Add: blit<Blend::Add, Tinted>(t, img, cell, m, mods); break;
  }
}

}  // namespace

namespace {
template <class T>
void row_extents(const T* px, int w, int h, int stride, std::vector<uint32_t>& rows) {
  rows.assign(static_cast<size_t>(h), 0);
  if (w > 0xFFFF) {
    rows.clear();  // too wide to index: rows drawn whole
    return;
  }
  for (int y = 0; y < h; ++y) {
    const T* r = px + static_cast<size_t>(y) * stride;
    int a = 0, b = w;
    while (a < b && r[a] == 0) ++a;
    while (b > a && r[b - 1] == 0) --b;
    rows[static_cast<size_t>(y)] = static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 16;
  }
}
}  // namespace

void index_rows(Image& img) { row_extents(img.px.data(), img.w, img.h, img.w, img.rows); }
void index_rows(Mask& m) { row_extents(m.a.data(), m.w, m.h, m.stride, m.rows); }

Mask blank_mask(int w, int h) {
  Mask m;
  m.w = w, m.h = h, m.stride = w + 3;
  m.a.assign(static_cast<size_t>(m.stride) * h, 0);
  return m;
}

Mask mask_of(const Image& img) {
  Mask m = blank_mask(img.w, img.h);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      m.a[static_cast<size_t>(y) * m.stride + x] = static_cast<uint8_t>(img.px[static_cast<size_t>(y) * img.w + x] >> 24);
  index_rows(m);
  return m;
}

Mask turned(const Mask& in, double degrees) {
  // Big enough for any turn; pixel centres about the mask's centre, turned
  // back into the source and sampled there.
  int m = static_cast<int>(std::ceil(std::hypot(in.w, in.h)));
  if ((m - in.w) % 2) ++m;  // keeps the centre on the same grid as the source
  Mask out = blank_mask(m, m);
  const Affine r = turn_scale(1, 1, degrees);
  const double ca = r.ux, sa = r.uy;
  double c = m / 2.0, sx = in.w / 2.0, sy = in.h / 2.0;
  for (int y = 0; y < m; ++y)
    for (int x = 0; x < m; ++x) {
      double dx = x + 0.5 - c, dy = y + 0.5 - c;
      // Inverse of (u, v) -> (u * ca - v * sa, u * sa + v * ca).
      double u = dx * ca + dy * sa + sx, v = -dx * sa + dy * ca + sy;
      if (!(u >= 0 && v >= 0 && u < in.w && v < in.h)) continue;  // outside, or not a number
      out.a[static_cast<size_t>(y) * out.stride + x] = in.a[static_cast<size_t>(v) * in.stride + static_cast<size_t>(u)];
    }
  index_rows(out);
  return out;
}

namespace {
Image from_straight(const uint32_t* px, int w, int h, int pitch, bool red_low) {
  Image out{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h), {}};
  const int rs = red_low ? 0 : 16, bs = red_low ? 16 : 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = px[static_cast<size_t>(y) * pitch + x];
      out.px[static_cast<size_t>(y) * w + x] = premultiply(p >> 24, (p >> rs) & 255, (p >> 8) & 255, (p >> bs) & 255);
    }
  index_rows(out);
  return out;
}
}  // namespace

Image from_abgr(const uint32_t* px, int w, int h, int pitch) { return from_straight(px, w, h, pitch, true); }
Image from_argb(const uint32_t* px, int w, int h, int pitch) { return from_straight(px, w, h, pitch, false); }

Image half_size(const Image& in) {
  Image out{std::max(1, (in.w + 1) / 2), std::max(1, (in.h + 1) / 2), {}, {}};
  out.px.assign(static_cast<size_t>(out.w) * out.h, 0);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
          int sx = std::min(in.w - 1, 2 * x + i), sy = std::min(in.h - 1, 2 * y + j);
          if (in.w == 0 || in.h == 0) continue;
          uint32_t p = in.px[static_cast<size_t>(sy) * in.w + sx];
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 255;
        }
      out.px[static_cast<size_t>(y) * out.w + x] =
          ((sum[3] + 2) / 4) << 24 | ((sum[2] + 2) / 4) << 16 | ((sum[1] + 2) / 4) << 8 | (sum[0] + 2) / 4;
    }
  index_rows(out);
  return out;
}

Affine turn_scale(double kx, double ky, double degrees) {
  double ca = 1, sa = 0;  // y grows downward: a turn up is a negative sine
  if (degrees != 0) ca = std::cos(degrees * 3.14159265358979323846 / 180), sa = -std::sin(degrees * 3.14159265358979323846 / 180);
  return Affine{0, 0, kx * ca, kx * sa, -ky * sa, ky * ca};
}

void pin(Affine& m, double u, double v, double x, double y) {
  m.ox = x - u * m.ux - v * m.vx;
  m.oy = y - u * m.uy - v * m.vy;
}

void Target::clip(int x, int y, int cw, int ch) {
  cx0 = std::clamp(x, 0, w), cy0 = std::clamp(y, 0, h);
  cx1 = std::clamp(x + cw, cx0, w), cy1 = std::clamp(y + ch, cy0, h);
}

void clear(Target& t, uint32_t rgb) {
  uint32_t p = rgb | 0xFF000000u;
  for (int y = t.cy0; y < t.cy1; ++y) std::fill_n(t.px + static_cast<ptrdiff_t>(y) * t.pitch + t.cx0, t.cx1 - t.cx0, p);
}

void fill_rect(Target& t, double x0, double y0, double x1, double y1, Tint c) {
  if (c.a == 0 || !(x0 < x1) || !(y0 < y1)) return;
  // Pixel centres inside: a rectangle from 10 to 20 covers pixels 10..19.
  auto edge = [](double v, int lo, int hi) { return static_cast<int>(std::clamp(std::ceil(v - 0.5), double(lo), double(hi))); };
  int xs = edge(x0, t.cx0, t.cx1), xe = edge(x1, t.cx0, t.cx1);
  int ys = edge(y0, t.cy0, t.cy1), ye = edge(y1, t.cy0, t.cy1);
  uint32_t s = premultiply(c.a, c.r, c.g, c.b);
#if defined(__SSE2__)
  const Quad q{Mods(Tint{})};
  const __m128i p = _mm_set1_epi32(static_cast<int>(s));
#endif
  for (int y = ys; y < ye; ++y) {
    uint32_t* d = t.px + static_cast<ptrdiff_t>(y) * t.pitch;
    if (c.a == 255) {
      std::fill(d + xs, d + xe, s | 0xFF000000u);
      continue;
    }
    int x = xs;
#if defined(__SSE2__)
    for (; x + 4 <= xe; x += 4) q.put<Blend::Alpha, false>(d + x, p);  // the same sums as `put`, four at once
#endif
    for (; x < xe; ++x) put<Blend::Alpha>(d[x], s);
  }
}

void draw_image(Target& t, const Image& img, Cell cell, const Affine& m, Tint tint, Blend blend) {
  cell.x = std::clamp(cell.x, 0, img.w), cell.y = std::clamp(cell.y, 0, img.h);
  cell.w = std::min(cell.w, img.w - cell.x), cell.h = std::min(cell.h, img.h - cell.y);
  if (cell.w <= 0 || cell.h <= 0 || t.cx0 >= t.cx1 || t.cy0 >= t.cy1) return;
  if (tint.a == 0 && blend != Blend::Copy) return;
  Mods mods(tint);
  if (tint.plain()) blit_as<false>(blend, t, img, cell, m, mods);
  else blit_as<true>(blend, t, img, cell, m, mods);
}

void fill_quad(Target& t, double w, double h, const Affine& m, Tint c) {
  static const Image white{1, 1, {0xFFFFFFFFu}, {}};
  Affine s{m.ox, m.oy, m.ux * w, m.uy * w, m.vx * h, m.vy * h};
  draw_image(t, white, Cell{0, 0, 1, 1}, s, c, Blend::Alpha);
}

void draw_mask(Target& t, const Mask& mk, int x0, int y0, Tint tint, Blend blend) {
  if (tint.a == 0 || mk.w <= 0 || mk.h <= 0) return;
  int xs = std::max(t.cx0, x0), xe = std::min(t.cx1, x0 + mk.w);
  int ys = std::max(t.cy0, y0), ye = std::min(t.cy1, y0 + mk.h);
  if (xs >= xe || ys >= ye) return;
  Mods mods(tint);
  bool plain = tint.plain();
  for (int y = ys; y < ye; ++y) {
    int a = xs, b = xe;
    if (!mk.rows.empty()) {
      uint32_t r = mk.rows[static_cast<size_t>(y - y0)];
      a = std::max(xs, x0 + static_cast<int>(r & 0xFFFF)), b = std::min(xe, x0 + static_cast<int>(r >> 16));
    }
    if (a >= b) continue;
    // Rows end in three clear bytes: a span rounded up to whole fours reads
    // only those, and adds nothing, so the one-pixel tail is rarely needed.
    int n4 = (b - a + 3) & ~3;
    if (a + n4 <= t.cx1) b = a + n4;
    uint32_t* d = t.px + static_cast<ptrdiff_t>(y) * t.pitch + a;
    const uint8_t* s = mk.a.data() + static_cast<size_t>(y - y0) * mk.stride + (a - x0);
    if (blend == Blend::Add) plain ? row_mask<Blend::Add, false>(d, s, b - a, mods) : row_mask<Blend::Add, true>(d, s, b - a, mods);
    else plain ? row_mask<Blend::Alpha, false>(d, s, b - a, mods) : row_mask<Blend::Alpha, true>(d, s, b - a, mods);
  }
}

void copy_smooth_mapped(Target& t, const Image& img, const Affine& m) {
  if (img.w <= 0 || img.h <= 0 || img.w > 32767 || img.h > 32767 || t.cx0 >= t.cx1 || t.cy0 >= t.cy1) return;
  const uint32_t* px = img.px.data();
  const int w = img.w, h = img.h;
  // a + (b - a) * f for red and blue (or alpha and green) side by side.
  auto mix = [](uint32_t a, uint32_t b, uint32_t f) { return ((a * (256 - f) + b * f) >> 8) & 0x00FF00FFu; };
  // One pixel from the four texels around texel point (u, v) (16.16, half
  // a texel back), held inside the image at its edges.
  auto edge = [&](int64_t u, int64_t v) {
    int x0 = static_cast<int>(u >> 16), y0 = static_cast<int>(v >> 16);
    uint32_t fx = static_cast<uint32_t>(u >> 8) & 255, fy = static_cast<uint32_t>(v >> 8) & 255;
    int xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
    int ya = std::clamp(y0, 0, h - 1), yb = std::clamp(y0 + 1, 0, h - 1);
    uint32_t p00 = px[static_cast<ptrdiff_t>(ya) * w + xa], p10 = px[static_cast<ptrdiff_t>(ya) * w + xb];
    uint32_t p01 = px[static_cast<ptrdiff_t>(yb) * w + xa], p11 = px[static_cast<ptrdiff_t>(yb) * w + xb];
    uint32_t rb = mix(mix(p00 & 0x00FF00FFu, p10 & 0x00FF00FFu, fx), mix(p01 & 0x00FF00FFu, p11 & 0x00FF00FFu, fx), fy);
    uint32_t g = mix(mix((p00 >> 8) & 0x00FF00FFu, (p10 >> 8) & 0x00FF00FFu, fx),
                     mix((p01 >> 8) & 0x00FF00FFu, (p11 >> 8) & 0x00FF00FFu, fx), fy);
    return 0xFF000000u | rb | (g & 0xFFu) << 8;
  };
  auto interior = [&](int64_t u, int64_t v) { return u >= 0 && v >= 0 && (u >> 16) < w - 1 && (v >> 16) < h - 1; };
  each_span(t, w, h, m, [&](int y, int lo, int n, int32_t u0, int32_t v0, int32_t du, int32_t dv) {
    uint32_t* d = t.px + static_cast<ptrdiff_t>(y) * t.pitch + lo;
    int64_t u = int64_t{u0} - 32768, v = int64_t{v0} - 32768;
    // The ends of the run, where texels are missing, pixel by pixel; the
    // middle (every pixel between two inside ones is inside) without checks.
    int a = 0, b = n;
    while (a < b && !interior(u + int64_t{du} * a, v + int64_t{dv} * a)) d[a] = edge(u + int64_t{du} * a, v + int64_t{dv} * a), ++a;
    while (b > a && !interior(u + int64_t{du} * (b - 1), v + int64_t{dv} * (b - 1)))
      --b, d[b] = edge(u + int64_t{du} * b, v + int64_t{dv} * b);
    u += int64_t{du} * a, v += int64_t{dv} * a;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (int i = a; i < b; ++i, u += du, v += dv) {
      const uint32_t* p = px + static_cast<ptrdiff_t>(v >> 16) * w + (u >> 16);
      // Left and right texel of the upper and the lower row, 16 bits a
      // channel; down by fy, then across by fx (7-bit weights keep the
      // signed products in range).
      __m128i up = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
      __m128i dn = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + w)), zero);
      __m128i fy = _mm_set1_epi16(static_cast<short>((v >> 9) & 127)), fx = _mm_set1_epi16(static_cast<short>((u >> 9) & 127));
      __m128i c = _mm_add_epi16(up, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(dn, up), fy), 7));
      __m128i r = _mm_srli_si128(c, 8);
      __m128i o = _mm_add_epi16(c, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(r, c), fx), 7));
      d[i] = 0xFF000000u | static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(o, zero)));
    }
#else
    for (int i = a; i < b; ++i, u += du, v += dv) d[i] = edge(u, v);
#endif
  });
}

namespace {

// Upright and enlarged or shrunk without a turn (the view onto a window):
// the same four-texel mix in two passes, across then down. Each source row
// is mixed across once into 16-bit channels (a row serves the one or two
// target rows between it and the next), and each target row is then mixed
// down from two such rows, two pixels an instruction. The order of the two
// mixes differs from the mapped path, so a channel may differ from it by a
// level or two of 255.
bool copy_scaled(Target& t, const Image& img, const Affine& m) {
  const int w = img.w, h = img.h;
  struct Row {
    int y, lo, n;
    int32_t u, v, du, dv;
  };
  std::vector<Row> rows;
  rows.reserve(static_cast<size_t>(std::max(0, t.cy1 - t.cy0)));
  each_span(t, w, h, m, [&](int y, int lo, int n, int32_t u, int32_t v, int32_t du, int32_t dv) {
    rows.push_back(Row{y, lo, n, u, v, du, dv});
  });
  if (rows.empty()) return true;
  const Row& r0 = rows.front();
  for (const Row& r : rows)
    if (r.lo != r0.lo || r.n != r0.n || r.u != r0.u || r.du != r0.du || r.dv != 0) return false;  // not upright after all
  const int n = r0.n;
  if (w < 2) return false;
  // Per target column: the pair of texels mixed across (the first of two
  // side by side, so both come in one read) and the weight of the second,
  // 7 bits, four times over (one for each channel). Past the edges the
  // pair is the last one and the weight all on the edge texel.
  std::vector<int32_t> xs(static_cast<size_t>(n) + 1, 0);
  std::vector<int16_t> fx(static_cast<size_t>(n + 1) * 4, 0);
  for (int i = 0; i < n; ++i) {
    const int64_t u = int64_t{r0.u} - 32768 + int64_t{r0.du} * i;
    const int x0 = static_cast<int>(u >> 16);
    int16_t f = static_cast<int16_t>((u >> 9) & 127);
    int x = x0;
    if (x0 < 0) x = 0, f = 0;
    if (x0 >= w - 1) x = w - 2, f = 128;
    xs[static_cast<size_t>(i)] = x;
    for (int c = 0; c < 4; ++c) fx[static_cast<size_t>(i) * 4 + c] = f;
  }
  // Two source rows mixed across, 4 channels of 16 bits a pixel (+1 pixel
  // of room so columns can be taken in pairs).
  std::vector<int16_t> buf[2] = {std::vector<int16_t>(static_cast<size_t>(n + 1) * 4),
                                 std::vector<int16_t>(static_cast<size_t>(n + 1) * 4)};
  int held[2] = {-1, -1};
  auto across = [&](int sy, std::vector<int16_t>& out) {
    const uint32_t* src = img.px.data() + static_cast<ptrdiff_t>(sy) * w;
    int16_t* o = out.data();
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 2 <= n; i += 2) {
      const __m128i p0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + xs[static_cast<size_t>(i)]));
      const __m128i p1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + xs[static_cast<size_t>(i) + 1]));
      const __m128i ab = _mm_unpacklo_epi32(p0, p1);  // left of both, then right of both
      const __m128i l = _mm_unpacklo_epi8(ab, zero), r = _mm_unpackhi_epi8(ab, zero);
      const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fx.data() + static_cast<size_t>(i) * 4));
      const __m128i c = _mm_add_epi16(l, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(r, l), f), 7));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i * 4), c);
    }
#endif
    for (; i < n; ++i) {
      const uint32_t a = src[xs[static_cast<size_t>(i)]], b = src[xs[static_cast<size_t>(i)] + 1];
      const int f = fx[static_cast<size_t>(i) * 4];
      for (int c = 0; c < 4; ++c) {
        const int ca = static_cast<int>((a >> (8 * c)) & 255), cb = static_cast<int>((b >> (8 * c)) & 255);
        o[i * 4 + c] = static_cast<int16_t>(ca + (((cb - ca) * f) >> 7));
      }
    }
  };
  for (const Row& r : rows) {
    const int64_t v = int64_t{r.v} - 32768;
    const int y0 = static_cast<int>(v >> 16);
    const int ya = std::clamp(y0, 0, h - 1), yb = std::clamp(y0 + 1, 0, h - 1);
    const int16_t fy = static_cast<int16_t>((v >> 9) & 127);
    // buf[0] holds row ya, buf[1] row yb; going down, the lower row of one
    // target row is often the upper row of the next.
    if (held[0] != ya) {
      if (held[1] == ya) {
        std::swap(buf[0], buf[1]);
        std::swap(held[0], held[1]);
      } else {
        across(ya, buf[0]);
        held[0] = ya;
      }
    }
    if (held[1] != yb) {
      across(yb, buf[1]);
      held[1] = yb;
    }
    const int16_t* top = buf[0].data();
    const int16_t* bot = buf[1].data();
    uint32_t* d = t.px + static_cast<ptrdiff_t>(r.y) * t.pitch + r.lo;
    int i = 0;
#if defined(__SSE2__)
    const __m128i f = _mm_set1_epi16(fy);
    for (; i + 4 <= n; i += 4) {
      __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i * 4));
      __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i * 4 + 8));
      __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bot + i * 4));
      __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bot + i * 4 + 8));
      __m128i c0 = _mm_add_epi16(a0, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(b0, a0), f), 7));
      __m128i c1 = _mm_add_epi16(a1, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(b1, a1), f), 7));
      __m128i px = _mm_or_si128(_mm_packus_epi16(c0, c1), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), px);
    }
#endif
    for (; i < n; ++i) {
      uint32_t o = 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        const int a = top[i * 4 + c], b = bot[i * 4 + c];
        o |= static_cast<uint32_t>(std::clamp(a + (((b - a) * fy) >> 7), 0, 255)) << (8 * c);
      }
      d[i] = o;
    }
  }
  return true;
}

}  // namespace

void copy_smooth(Target& t, const Image& img, const Affine& m) {
  if (img.w <= 0 || img.h <= 0 || img.w > 32767 || img.h > 32767 || t.cx0 >= t.cx1 || t.cy0 >= t.cy1) return;
  if (m.uy == 0 && m.vx == 0 && m.ux > 0 && m.vy > 0 && copy_scaled(t, img, m)) return;
  copy_smooth_mapped(t, img, m);
}

}  // namespace zt::soft
