// The portable sin, cos, atan2 and hypot (the simulation's, where the C
// library is not glibc) give the correctly rounded double: checked against
// the 64-bit-mantissa long double functions, within half an ulp.
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <random>
#include "runtime/exact_math.h"

namespace zt {
namespace {

// |got - exact| in ulps of got, the exact value taken in long double.
double ulps(double got, long double exact) {
  const double ulp = std::nextafter(std::fabs(got), INFINITY) - std::fabs(got);
  return static_cast<double>(std::fabs(static_cast<long double>(got) - exact) / ulp);
}

TEST(RuntimeExactMath, EveryResultIsTheNearestDouble) {
  std::mt19937_64 rng(31);
  std::uniform_real_distribution<double> angle(-40, 40), coord(-5000, 5000), small(-1, 1);
  double worst_sin = 0, worst_cos = 0, worst_atan2 = 0, worst_hypot = 0;
  for (int i = 0; i < 40000; ++i) {
    // Degrees turned to radians as the game does, and plain radians.
    const double d = std::round(angle(rng) * 90) / 10;
    for (double r : {d * 3.14159265358979323846 / 180.0, angle(rng)}) {
      worst_sin = std::max(worst_sin, ulps(portable_sin(r), sinl(static_cast<long double>(r))));
      worst_cos = std::max(worst_cos, ulps(portable_cos(r), cosl(static_cast<long double>(r))));
    }
    for (auto [x, y] : {std::pair{coord(rng), coord(rng)}, std::pair{small(rng), coord(rng)},
                        std::pair{std::round(coord(rng)), std::round(coord(rng))}}) {
      if (x == 0 && y == 0) continue;
      worst_atan2 = std::max(worst_atan2, ulps(portable_atan2(y, x), atan2l(y, x)));
      worst_hypot = std::max(worst_hypot, ulps(portable_hypot(x, y), hypotl(x, y)));
    }
  }
  // Half an ulp, with room for the long double reference's own rounding.
  EXPECT_LE(worst_sin, 0.5005);
  EXPECT_LE(worst_cos, 0.5005);
  EXPECT_LE(worst_atan2, 0.5005);
  EXPECT_LE(worst_hypot, 0.5005);
}

TEST(RuntimeExactMath, SpecialValuesAsTheCLibraryHasThem) {
  const double inf = INFINITY;
  // Exact answers: each function where the C standard fixes the result.
  struct Case {
    double got, want;
  } cases[] = {
      {portable_sin(0.0), 0.0},           {portable_cos(0.0), 1.0},
      {portable_atan2(0.0, 1.0), 0.0},    {portable_atan2(1.0, 0.0), std::atan2(1.0, 0.0)},
      {portable_atan2(0.0, -1.0), std::atan2(0.0, -1.0)},
      {portable_atan2(-0.0, -1.0), std::atan2(-0.0, -1.0)},
      {portable_atan2(1.0, 1.0), std::atan2(1.0, 1.0)},
      {portable_atan2(-1.0, -1.0), std::atan2(-1.0, -1.0)},
      {portable_atan2(inf, inf), std::atan2(inf, inf)},
      {portable_hypot(3.0, 4.0), 5.0},    {portable_hypot(-inf, 1.0), inf},
      {portable_hypot(0.0, -2.0), 2.0},   {portable_hypot(1e300, 1e300), std::hypot(1e300, 1e300)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_TRUE(std::signbit(portable_sin(-0.0)));
  EXPECT_TRUE(std::isnan(portable_sin(inf)));
  EXPECT_TRUE(std::isnan(portable_cos(NAN)));
  EXPECT_TRUE(std::isnan(portable_atan2(NAN, 1.0)));
  // Far from zero the quarter turns are taken off exactly.
  for (double r : {1000.0, 12345.678, -99999.5})
    EXPECT_LE(ulps(portable_sin(r), sinl(static_cast<long double>(r))), 0.5005) << r;
}

}  // namespace
}  // namespace zt
