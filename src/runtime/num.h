// Numeric helpers shared by every kind: tolerant comparisons, angles, colours.
#pragma once
#include <cmath>
#include <cstdint>
#include "runtime/det_math.h"

namespace zt {

// Equality and order tests between game numbers allow this tolerance, so that
// ten steps of 0.1 compare equal to 1.
inline constexpr double kEpsilon = 0.00001;

inline bool feq(double a, double b) { return std::fabs(a - b) <= kEpsilon; }
inline bool fne(double a, double b) { return !feq(a, b); }
inline bool flt(double a, double b) { return a < b - kEpsilon; }
inline bool fle(double a, double b) { return a <= b + kEpsilon; }
inline bool fgt(double a, double b) { return a > b + kEpsilon; }
inline bool fge(double a, double b) { return a >= b - kEpsilon; }

inline constexpr double kPi = 3.14159265358979323846;
inline double deg2rad(double d) { return d * kPi / 180.0; }
inline double rad2deg(double r) { return r * 180.0 / kPi; }
// Degrees, 0 right, 90 up (y grows downward on screen).
// Exact at whole multiples of 90 degrees, so gravity pulling straight down
// leaves no sideways drift of 1e-17.
inline double dcos(double deg) {
  double m = std::fmod(deg, 360.0);
  if (m < 0) m += 360;
  if (m == 90 || m == 270) return 0;
  if (m == 0) return 1;
  if (m == 180) return -1;
  return det::cos(deg2rad(deg));
}
inline double dsin(double deg) {
  double m = std::fmod(deg, 360.0);
  if (m < 0) m += 360;
  if (m == 0 || m == 180) return 0;
  if (m == 90) return 1;
  if (m == 270) return -1;
  return det::sin(deg2rad(deg));
}
inline double lengthdir_x(double len, double dir) { return len * dcos(dir); }
inline double lengthdir_y(double len, double dir) { return -len * dsin(dir); }
inline double point_direction(double x1, double y1, double x2, double y2) {
  double d = rad2deg(det::atan2(-(y2 - y1), x2 - x1));
  return d < 0 ? d + 360.0 : d;
}
inline double point_distance(double x1, double y1, double x2, double y2) {
  return det::hypot(x2 - x1, y2 - y1);
}

// Colour: 24-bit integer, blue in the high byte, green in the middle, red low.
using Colour = int32_t;
inline constexpr Colour c_white = 16777215;
inline constexpr Colour c_black = 0;
inline constexpr Colour c_red = 255;
inline constexpr Colour c_green = 32768;
inline constexpr Colour c_blue = 16711680;
inline constexpr Colour c_yellow = 65535;
inline constexpr int colour_r(Colour c) { return c & 0xFF; }
inline constexpr int colour_g(Colour c) { return (c >> 8) & 0xFF; }
inline constexpr int colour_b(Colour c) { return (c >> 16) & 0xFF; }
inline constexpr Colour make_colour(int r, int g, int b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

}  // namespace zt
