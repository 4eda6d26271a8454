// The simulation's own sin, cos, atan2 and hypot: the C standard's special
// values, and the correctly rounded result (checked against quadruple
// precision) over the ranges the game's angles and distances take, which is
// what makes every build agree.
#include <gtest/gtest.h>
#include <quadmath.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include "runtime/det_math.h"
#include "runtime/num.h"

namespace zt {
namespace {

// Same bits (so -0 differs from +0), or both NaN.
bool same(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

TEST(RuntimeDetMath, SpecialValuesAreTheCStandardOnes) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  struct Case {
    const char* what;
    double got, want;
  } cases[] = {
      {"sin +0", det::sin(0.0), 0.0},
      {"sin -0", det::sin(-0.0), -0.0},
      {"sin inf", det::sin(inf), nan},
      {"sin nan", det::sin(nan), nan},
      {"cos 0", det::cos(0.0), 1.0},
      {"cos -inf", det::cos(-inf), nan},
      {"atan2 +0 +0", det::atan2(0.0, 0.0), 0.0},
      {"atan2 -0 +0", det::atan2(-0.0, 0.0), -0.0},
      {"atan2 +0 -0", det::atan2(0.0, -0.0), kPi},
      {"atan2 -0 -1", det::atan2(-0.0, -1.0), -kPi},
      {"atan2 1 0", det::atan2(1.0, 0.0), kPi / 2},
      {"atan2 -1 -0", det::atan2(-1.0, -0.0), -kPi / 2},
      {"atan2 1 inf", det::atan2(1.0, inf), 0.0},
      {"atan2 1 -inf", det::atan2(1.0, -inf), kPi},
      {"atan2 -inf 5", det::atan2(-inf, 5.0), -kPi / 2},
      {"atan2 inf inf", det::atan2(inf, inf), kPi / 4},
      {"atan2 inf -inf", det::atan2(inf, -inf), 3 * kPi / 4},
      {"atan2 nan 1", det::atan2(nan, 1.0), nan},
      {"atan2 1 1", det::atan2(1.0, 1.0), kPi / 4},
      {"hypot 3 4", det::hypot(3.0, 4.0), 5.0},
      {"hypot -5 -12", det::hypot(-5.0, -12.0), 13.0},
      {"hypot 0 -0", det::hypot(0.0, -0.0), 0.0},
      {"hypot 0 -7", det::hypot(0.0, -7.0), 7.0},
      {"hypot inf nan", det::hypot(inf, nan), inf},
      {"hypot nan 1", det::hypot(nan, 1.0), nan},
      {"hypot huge", det::hypot(3e300, 4e300), 5e300},
      {"hypot tiny", det::hypot(3e-300, 4e-300), 5e-300},
  };
  for (const Case& c : cases) EXPECT_TRUE(same(c.got, c.want)) << c.what << ": " << c.got << " want " << c.want;
}

// Quadruple precision rounded once to double: the correctly rounded result
// but for inputs within 2^-113 of a half-way point, which random ones miss.
double ref_sin(double x) { return static_cast<double>(sinq(x)); }
double ref_cos(double x) { return static_cast<double>(cosq(x)); }
double ref_atan2(double y, double x) { return static_cast<double>(atan2q(y, x)); }
double ref_hypot(double x, double y) { return static_cast<double>(hypotq(x, y)); }

TEST(RuntimeDetMath, CorrectlyRoundedOverTheGamesRanges) {
  std::mt19937_64 gen(20270103);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int i = 0; i < 20000; ++i) {
    // Angles in radians as the game makes them from degrees (whole turns and
    // many of them), small ones, and lengths from a pixel to a whole level.
    const double deg = std::floor(unit(gen) * 72000) / 10;
    const double angles[] = {deg2rad(deg), unit(gen) * 8, std::ldexp(unit(gen), -static_cast<int>(gen() % 40))};
    for (double a : angles) {
      ASSERT_TRUE(same(det::sin(a), ref_sin(a))) << "sin " << std::hexfloat << a;
      ASSERT_TRUE(same(det::cos(a), ref_cos(a))) << "cos " << std::hexfloat << a;
    }
    const double y = unit(gen) * 3000, x = unit(gen) * (i % 2 ? 20 : 30000);
    ASSERT_TRUE(same(det::atan2(y, x), ref_atan2(y, x))) << "atan2 " << std::hexfloat << y << " " << x;
    ASSERT_TRUE(same(det::hypot(x, y), ref_hypot(x, y))) << "hypot " << std::hexfloat << x << " " << y;
  }
}

TEST(RuntimeDetMath, TheDegreeHelpersKeepTheirExactQuarterTurns) {
  // num.h answers the quarter turns itself; between them it asks det::.
  EXPECT_EQ(dcos(90), 0.0);
  EXPECT_EQ(dsin(-90), -1.0);
  EXPECT_EQ(dcos(540), -1.0);
  EXPECT_TRUE(same(dsin(30), det::sin(deg2rad(30))));
  EXPECT_DOUBLE_EQ(point_direction(0, 0, 10, -10), 45.0);
  EXPECT_EQ(point_distance(1, 1, 4, 5), 5.0);
}

}  // namespace
}  // namespace zt
