// The transcendental functions the simulation uses, computed by our own code
// so that every build of the game gets the same bits from the same inputs.
// The C libraries differ (one platform's sin is its processor's old x87
// instruction, another's is correctly rounded), and a motion that turns by a
// last bit ends a replay elsewhere. Each function works in double-double
// arithmetic (about 104 bits) with nothing but +, -, *, / and sqrt, which
// IEEE 754 fixes exactly, and rounds once at the end: the result is the
// correctly rounded one except, at worst, for inputs whose true value lies
// within 2^-100 or so of half-way between two doubles.
#pragma once

namespace zt::det {

double sin(double x);
double cos(double x);
double atan2(double y, double x);
double hypot(double x, double y);

}  // namespace zt::det
