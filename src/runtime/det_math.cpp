#include "runtime/det_math.h"
#include <cmath>
#include <limits>

namespace zt::det {

namespace {

// A double-double: the value hi + lo, |lo| at most half an ulp of hi.
struct DD {
  double hi, lo;
};

DD two_sum(double a, double b) {
  double s = a + b;
  double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

DD quick_two_sum(double a, double b) {  // |a| >= |b|
  double s = a + b;
  return {s, b - (s - a)};
}

// Dekker's exact split and product: no fused multiply-add, whose library
// form is itself one of the things builds disagree on.
void split(double a, double& hi, double& lo) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  hi = c - (c - a);
  lo = a - hi;
}

DD two_prod(double a, double b) {
  double p = a * b;
  double ah, al, bh, bl;
  split(a, ah, al);
  split(b, bh, bl);
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

DD add(DD a, DD b) {
  DD s = two_sum(a.hi, b.hi);
  DD t = two_sum(a.lo, b.lo);
  s.lo += t.hi;
  s = quick_two_sum(s.hi, s.lo);
  s.lo += t.lo;
  return quick_two_sum(s.hi, s.lo);
}

DD neg(DD a) { return {-a.hi, -a.lo}; }
DD sub(DD a, DD b) { return add(a, neg(b)); }

DD mul(DD a, DD b) {
  DD p = two_prod(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return quick_two_sum(p.hi, p.lo);
}

DD mul(DD a, double b) {
  DD p = two_prod(a.hi, b);
  p.lo += a.lo * b;
  return quick_two_sum(p.hi, p.lo);
}

DD div(DD a, DD b) {
  double q1 = a.hi / b.hi;
  DD r = sub(a, mul(b, q1));
  double q2 = r.hi / b.hi;
  r = sub(r, mul(b, q2));
  double q3 = r.hi / b.hi;
  DD q = quick_two_sum(q1, q2);
  return add(q, DD{q3, 0});
}

DD div(DD a, double b) { return div(a, DD{b, 0}); }

DD sqrt_dd(DD a) {
  if (a.hi <= 0) return {0, 0};
  double s = std::sqrt(a.hi);  // IEEE sqrt: exact rounding on every build
  DD e = sub(a, two_prod(s, s));
  return quick_two_sum(s, e.hi / (2 * s));
}

// pi/2 as four non-overlapping doubles (about 210 bits).
constexpr double kPio2[4] = {1.5707963267948966e+00, 6.123233995736766e-17, -1.4973849048591698e-33,
                             5.5622711043168556e-50};
constexpr DD kPiDD = {3.141592653589793116e+00, 1.224646799147353207e-16};
constexpr DD kPio2DD = {1.5707963267948966e+00, 6.123233995736766e-17};

// x - k pi/2 with k the nearest whole number of quarter turns; `quadrant` is
// k mod 4. Good to about 2^-100 for |x| below 2^30.
DD reduce(double x, int& quadrant) {
  const double k = std::floor(x * 0.63661977236758134308 + 0.5);  // 2/pi
  DD r = sub(DD{x, 0}, two_prod(k, kPio2[0]));
  r = sub(r, two_prod(k, kPio2[1]));
  r = sub(r, two_prod(k, kPio2[2]));
  r = sub(r, DD{k * kPio2[3], 0});
  const double m = std::fmod(k, 4.0);
  quadrant = static_cast<int>(m < 0 ? m + 4 : m);
  return r;
}

// Taylor series for |r| <= pi/4 (plus a little): 16 terms leave under 2^-110.
DD sin_reduced(DD r) {
  const DD r2 = mul(r, r);
  DD term = r, sum = r;
  for (int i = 1; i <= 16; ++i) {
    term = div(mul(term, r2), static_cast<double>((2 * i) * (2 * i + 1)));
    sum = (i & 1) ? sub(sum, term) : add(sum, term);
  }
  return sum;
}

DD cos_reduced(DD r) {
  const DD r2 = mul(r, r);
  DD term{1, 0}, sum{1, 0};
  for (int i = 1; i <= 16; ++i) {
    term = div(mul(term, r2), static_cast<double>((2 * i - 1) * (2 * i)));
    sum = (i & 1) ? sub(sum, term) : add(sum, term);
  }
  return sum;
}

// atan of 0 <= t <= 1: two halvings, atan t = 2 atan(t / (1 + sqrt(1 + t^2))),
// bring it under tan(pi/16) ~ 0.2, where 26 terms of the series leave under 2^-110.
DD atan_unit(DD t) {
  for (int i = 0; i < 2; ++i) t = div(t, add(DD{1, 0}, sqrt_dd(add(DD{1, 0}, mul(t, t)))));
  const DD t2 = mul(t, t);
  DD power = t, sum = t;
  for (int i = 1; i <= 26; ++i) {
    power = mul(power, t2);
    const DD term = div(power, static_cast<double>(2 * i + 1));
    sum = (i & 1) ? sub(sum, term) : add(sum, term);
  }
  return mul(sum, 4.0);
}

double round_dd(DD a) { return a.hi + a.lo; }

constexpr double kHuge = 1073741824.0;  // 2^30: beyond it the reduction is too coarse

}  // namespace

double sin(double x) {
  if (!std::isfinite(x)) return x - x;  // NaN, as the C library gives
  if (x == 0) return x;                  // keeps the sign of zero
  if (std::fabs(x) > kHuge) return std::sin(x);
  int q = 0;
  const DD r = reduce(x, q);
  switch (q) {
    case 0: return round_dd(sin_reduced(r));
    case 1: return round_dd(cos_reduced(r));
    case 2: return -round_dd(sin_reduced(r));
    default: return -round_dd(cos_reduced(r));
  }
}

double cos(double x) {
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) > kHuge) return std::cos(x);
  int q = 0;
  const DD r = reduce(x, q);
  switch (q) {
    case 0: return round_dd(cos_reduced(r));
    case 1: return -round_dd(sin_reduced(r));
    case 2: return -round_dd(cos_reduced(r));
    default: return round_dd(sin_reduced(r));
  }
}

double atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const bool neg_y = std::signbit(y);
  auto sign = [&](double v) { return neg_y ? -v : v; };
  const double ax = std::fabs(x), ay = std::fabs(y);
  // The C standard's special cases: zeros and infinities.
  if (ay == 0) return sign(std::signbit(x) ? kPiDD.hi : 0.0);
  if (ax == 0) return sign(kPio2DD.hi);
  if (std::isinf(ax) || std::isinf(ay)) {
    if (std::isinf(ax) && std::isinf(ay)) return sign(std::signbit(x) ? 2.356194490192345 : 0.7853981633974483);
    if (std::isinf(ay)) return sign(kPio2DD.hi);
    return sign(std::signbit(x) ? kPiDD.hi : 0.0);
  }
  DD a = ay <= ax ? atan_unit(div(DD{ay, 0}, ax)) : sub(kPio2DD, atan_unit(div(DD{ax, 0}, ay)));
  if (std::signbit(x)) a = sub(kPiDD, a);
  return sign(round_dd(a));
}

double hypot(double x, double y) {
  if (std::isinf(x) || std::isinf(y)) return std::numeric_limits<double>::infinity();
  if (std::isnan(x) || std::isnan(y)) return x + y;
  double ax = std::fabs(x), ay = std::fabs(y);
  if (ax < ay) std::swap(ax, ay);
  if (ay == 0) return ax;
  // Powers of two keep the squares inside the range of doubles, exactly.
  double scale = 1;
  if (ax > 0x1p500) scale = 0x1p600, ax *= 0x1p-600, ay *= 0x1p-600;
  else if (ay < 0x1p-500) scale = 0x1p-600, ax *= 0x1p600, ay *= 0x1p600;
  const DD s = add(two_prod(ax, ax), two_prod(ay, ay));
  return round_dd(sqrt_dd(s)) * scale;
}

}  // namespace zt::det
