// sin, cos, atan2 and hypot for the simulation, the same on every port.
// The C libraries disagree in the last bit (musl, which the WebAssembly
// build uses, differs from glibc on about 3 % of sines and 17 % of atan2
// results), and a last bit that differs grows into a different run. glibc's
// results are the correctly rounded ones in all but about one call in a
// thousand, so where the C library is not glibc the portable functions
// below compute the correctly rounded result (in double-double arithmetic,
// which only needs IEEE addition and multiplication). Depends on nothing
// but <cmath>.
#pragma once
#include <cmath>

namespace zt {

double portable_sin(double x);
double portable_cos(double x);
double portable_atan2(double y, double x);
double portable_hypot(double x, double y);

#if defined(__GLIBC__)
inline double sim_sin(double x) { return std::sin(x); }
inline double sim_cos(double x) { return std::cos(x); }
inline double sim_atan2(double y, double x) { return std::atan2(y, x); }
inline double sim_hypot(double x, double y) { return std::hypot(x, y); }
#else
inline double sim_sin(double x) { return portable_sin(x); }
inline double sim_cos(double x) { return portable_cos(x); }
inline double sim_atan2(double y, double x) { return portable_atan2(y, x); }
inline double sim_hypot(double x, double y) { return portable_hypot(x, y); }
#endif

}  // namespace zt
