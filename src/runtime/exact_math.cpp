#include "runtime/exact_math.h"
#include <cstdint>
#include <utility>

namespace zt {

namespace {

// A double-double: the unevaluated sum hi + lo, |lo| <= half an ulp of hi.
struct DD {
  double hi, lo;
};

DD quick_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

DD two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// Dekker's exact product (no fused multiply-add needed).
void split(double a, double& hi, double& lo) {
  const double t = 134217729.0 * a;  // 2^27 + 1
  hi = t - (t - a);
  lo = a - hi;
}

DD two_prod(double a, double b) {
  const double p = a * b;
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

DD mul(DD a, DD b) {
  DD p = two_prod(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return quick_two_sum(p.hi, p.lo);
}

DD mul_d(DD a, double b) {
  DD p = two_prod(a.hi, b);
  p.lo += a.lo * b;
  return quick_two_sum(p.hi, p.lo);
}

DD div(DD a, DD b) {
  const double q1 = a.hi / b.hi;
  DD r = add(a, neg(mul_d(b, q1)));
  const double q2 = r.hi / b.hi;
  r = add(r, neg(mul_d(b, q2)));
  const double q3 = r.hi / b.hi;
  DD q = quick_two_sum(q1, q2);
  return add(q, DD{q3, 0});
}

DD sqrt_dd(DD a) {
  if (a.hi <= 0) return {0, 0};
  const double x = 1.0 / std::sqrt(a.hi);
  const double ax = a.hi * x;
  // One Newton step from the double root doubles its precision.
  const DD diff = add(a, neg(two_prod(ax, ax)));
  return two_sum(ax, diff.hi * (x * 0.5));
}

double round_dd(DD a) { return a.hi + a.lo; }

// pi / 2 in three parts of 33 bits (the first two products with a whole
// number of quarter turns below 2^20 are exact), then the rest.
constexpr double kPio2_1 = 1.57079632673412561417e+00;
constexpr double kPio2_2 = 6.07710050630396597660e-11;
constexpr double kPio2_3 = 2.02226624871116645580e-21;
constexpr double kPio2_3t = 8.47842766036889956997e-32;
constexpr DD kPi = {3.141592653589793116e+00, 1.2246467991473532e-16};
constexpr DD kPio2 = {1.570796326794896558e+00, 6.123233995736766e-17};

// x - k pi/2 for |x| below 2^20 quarter turns, as a double-double.
DD reduce(double x, double k) {
  DD r = two_sum(x, -k * kPio2_1);
  r = add(r, neg(two_prod(k, kPio2_2)));
  r = add(r, neg(two_prod(k, kPio2_3)));
  return add(r, DD{-k * kPio2_3t, 0});
}

// sin and cos of |r| <= pi/4 by their series, in double-double.
DD sin_series(DD r) {
  const DD r2 = mul(r, r);
  DD term = r, sum = r;
  for (int n = 3; n <= 29; n += 2) {
    term = div(mul(term, r2), DD{-static_cast<double>(n) * static_cast<double>(n - 1), 0});
    sum = add(sum, term);
  }
  return sum;
}

DD cos_series(DD r) {
  const DD r2 = mul(r, r);
  DD term = {1, 0}, sum = {1, 0};
  for (int n = 2; n <= 28; n += 2) {
    term = div(mul(term, r2), DD{-static_cast<double>(n) * static_cast<double>(n - 1), 0});
    sum = add(sum, term);
  }
  return sum;
}

bool reducible(double x) { return std::fabs(x) < 1e6; }

// The quadrant q (0..3) of x and its remainder, then sin (want_cos false) or cos.
double sin_or_cos(double x, bool want_cos) {
  const double k = std::nearbyint(x * (2 / kPi.hi));
  const DD r = reduce(x, k);
  const int q = (static_cast<int>(std::fmod(k, 4.0)) + 4 + (want_cos ? 1 : 0)) % 4;
  switch (q) {
    case 0: return round_dd(sin_series(r));
    case 1: return round_dd(cos_series(r));
    case 2: return -round_dd(sin_series(r));
    default: return -round_dd(cos_series(r));
  }
}

// atan of 0 <= t <= 1: three halvings (atan t = 2 atan(t / (1 + sqrt(1 + t^2))))
// bring it below tan(pi/32), where the series converges fast.
DD atan_small(DD t) {
  for (int i = 0; i < 3; ++i) t = div(t, add(DD{1, 0}, sqrt_dd(add(DD{1, 0}, mul(t, t)))));
  const DD t2 = mul(t, t);
  DD power = t, sum = t;
  for (int n = 3; n <= 41; n += 2) {
    power = mul(power, neg(t2));
    sum = add(sum, div(power, DD{static_cast<double>(n), 0}));
  }
  return mul_d(sum, 8);
}

}  // namespace

double portable_sin(double x) {
  if (!std::isfinite(x)) return x - x;
  if (x == 0) return x;  // keeps the sign of zero
  if (!reducible(x)) return std::sin(x);
  return sin_or_cos(x, false);
}

double portable_cos(double x) {
  if (!std::isfinite(x)) return x - x;
  if (!reducible(x)) return std::cos(x);
  return sin_or_cos(x, true);
}

double portable_atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const double ax = std::fabs(x), ay = std::fabs(y);
  // Zeros, infinities and ratios beyond a double-double's reach: the C
  // library's answer is exact or as good there.
  if (ax == 0 || ay == 0 || std::isinf(ax) || std::isinf(ay) || ax > 1e150 || ay > 1e150 || ax < 1e-150 ||
      ay < 1e-150)
    return std::atan2(y, x);
  DD a;
  if (ay <= ax) {
    a = atan_small(div(DD{ay, 0}, DD{ax, 0}));
  } else {
    a = add(kPio2, neg(atan_small(div(DD{ax, 0}, DD{ay, 0}))));
  }
  if (x < 0) a = add(kPi, neg(a));
  const double r = round_dd(a);
  return y < 0 ? -r : r;
}

double portable_hypot(double x, double y) {
  if (std::isinf(x) || std::isinf(y)) return INFINITY;
  if (std::isnan(x) || std::isnan(y)) return x + y;
  double ax = std::fabs(x), ay = std::fabs(y);
  if (ax < ay) std::swap(ax, ay);
  if (ay == 0) return ax;
  if (ax > 1e150 || ay < 1e-150) return std::hypot(x, y);
  return round_dd(sqrt_dd(add(two_prod(ax, ax), two_prod(ay, ay))));
}

}  // namespace zt
