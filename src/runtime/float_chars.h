// Doubles as their shortest round-trip text and back, exactly as
// std::to_chars and std::from_chars do in their plain form. Some standard
// libraries (the WebAssembly toolchain's, older Windows ones) have only the
// integer forms; shortest_to_chars / shortest_from_chars use the standard
// ones where they exist and the portable ones below elsewhere, so every
// build writes and reads the same numbers. Depends on nothing but the C
// library.
#pragma once
#include <charconv>

namespace zt {

// Shortest text that reads back as exactly `v`, the form (fixed or
// scientific, fixed on a tie) that takes fewer characters; of several
// shortest digit strings the nearest to `v`. Fails with value_too_large
// when [first, last) is too small (32 characters always suffice).
std::to_chars_result portable_to_chars(char* first, char* last, double v);

// Reads the longest prefix of [first, last) in from_chars' plain form: an
// optional '-', digits with an optional point and exponent, or inf,
// infinity, nan, nan(...) in any case. No leading space, no '+', no hex.
// A number beyond a double's range (or one that rounds to zero from a
// non-zero mantissa) is result_out_of_range and leaves `v` untouched.
std::from_chars_result portable_from_chars(const char* first, const char* last, double& v);

inline std::to_chars_result shortest_to_chars(char* first, char* last, double v) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, v);
#else
  return portable_to_chars(first, last, v);
#endif
}

inline std::from_chars_result shortest_from_chars(const char* first, const char* last, double& v) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, v);
#else
  return portable_from_chars(first, last, v);
#endif
}

}  // namespace zt
