#include "runtime/float_chars.h"
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zt {

namespace {

// A decimal significand of up to 17 digits and the power of ten of its
// first digit: value = 0.d1d2d3... * 10 * 10^exp10.
struct Decimal {
  uint64_t digits = 0;
  int count = 0;  // significant digits in `digits`
  int exp10 = 0;  // the exponent of the first digit (scientific notation's)
};

int digit_count(uint64_t m) {
  int n = 1;
  while (m >= 10) {
    m /= 10;
    ++n;
  }
  return n;
}

// The text of `d` in scientific form with `count` digits, for strtod.
std::string scientific(const Decimal& d) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%llue%d", static_cast<unsigned long long>(d.digits), d.exp10 - (d.count - 1));
  return buf;
}

bool reads_back(const Decimal& d, double v) { return std::strtod(scientific(d).c_str(), nullptr) == v; }

Decimal strip_zeros(Decimal d) {
  while (d.count > 1 && d.digits % 10 == 0) {
    d.digits /= 10;
    --d.count;
  }
  return d;
}

// `d` moved by one unit in its last digit (a carry or borrow may change the
// number of digits).
Decimal step(Decimal d, int dir) {
  if (dir < 0 && d.digits == 0) return d;
  d.digits = dir > 0 ? d.digits + 1 : d.digits - 1;
  const int n = d.digits == 0 ? 1 : digit_count(d.digits);
  d.exp10 += n - d.count;
  d.count = n;
  return d;
}

// The shortest digits that read back as `v` (> 0, finite). printf rounds
// correctly, so at each length its digits are the nearest; where the
// nearest falls just outside the interval that reads back (the interval is
// lopsided at a power of two) the neighbour on the other side may be in it.
Decimal shortest(double v) {
  for (int p = 1; p <= 17; ++p) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*e", p - 1, v);
    Decimal d;
    const char* s = buf;
    for (; *s && *s != 'e'; ++s)
      if (*s >= '0' && *s <= '9') d.digits = d.digits * 10 + static_cast<uint64_t>(*s - '0');
    d.count = p;
    d.exp10 = std::atoi(s + 1);
    if (reads_back(d, v)) return strip_zeros(d);
    for (int dir : {-1, 1}) {
      const Decimal n = step(d, dir);
      if (n.count == p && reads_back(n, v)) return strip_zeros(n);
    }
  }
  // Never reached: 17 digits always read back.
  Decimal d;
  return d;
}

}  // namespace

std::to_chars_result portable_to_chars(char* first, char* last, double v) {
  char out[64];
  size_t n = 0;
  if (std::signbit(v)) {
    out[n++] = '-';
    v = -v;
  }
  if (std::isnan(v)) {
    std::memcpy(out + n, "nan", 3);
    n += 3;
  } else if (std::isinf(v)) {
    std::memcpy(out + n, "inf", 3);
    n += 3;
  } else if (v == 0) {
    out[n++] = '0';
  } else {
    const Decimal d = shortest(v);
    char digits[24];
    std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(d.digits));
    const int count = d.count, e = d.exp10;
    const int abs_e = e < 0 ? -e : e;
    const int sci_len = count + (count > 1 ? 1 : 0) + 2 + (abs_e >= 100 ? 3 : 2);
    const int fixed_len = e >= 0 ? (count <= e + 1 ? e + 1 : count + 1) : 2 + (-e - 1) + count;
    if (fixed_len <= sci_len) {
      if (e >= count - 1) {
        // A whole number written out: its exact digits (past 2^53 they differ
        // from the shortest ones padded with zeros), as the standard writes it.
        n += static_cast<size_t>(std::snprintf(out + n, sizeof out - n, "%.0f", v));
      } else if (e >= 0) {
        for (int i = 0; i <= e; ++i) out[n++] = digits[i];
        out[n++] = '.';
        for (int i = e + 1; i < count; ++i) out[n++] = digits[i];
      } else {
        out[n++] = '0';
        out[n++] = '.';
        for (int i = 0; i < -e - 1; ++i) out[n++] = '0';
        for (int i = 0; i < count; ++i) out[n++] = digits[i];
      }
    } else {
      out[n++] = digits[0];
      if (count > 1) {
        out[n++] = '.';
        for (int i = 1; i < count; ++i) out[n++] = digits[i];
      }
      n += static_cast<size_t>(std::snprintf(out + n, sizeof out - n, "e%c%02d", e < 0 ? '-' : '+', abs_e));
    }
  }
  if (static_cast<size_t>(last - first) < n) return {last, std::errc::value_too_large};
  std::memcpy(first, out, n);
  return {first + n, std::errc()};
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether [p, last) starts with `word` in any case.
bool starts_with_word(const char* p, const char* last, const char* word) {
  for (; *word; ++word, ++p)
    if (p == last || lower(*p) != *word) return false;
  return true;
}

}  // namespace

std::from_chars_result portable_from_chars(const char* first, const char* last, double& v) {
  const char* p = first;
  const bool neg = p != last && *p == '-';
  if (neg) ++p;
  // inf, infinity, nan, nan(letters digits _)
  if (starts_with_word(p, last, "inf")) {
    p += 3;
    if (starts_with_word(p, last, "inity")) p += 5;
    v = neg ? -HUGE_VAL : HUGE_VAL;
    return {p, std::errc()};
  }
  if (starts_with_word(p, last, "nan")) {
    p += 3;
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (is_digit(*q) || (lower(*q) >= 'a' && lower(*q) <= 'z') || *q == '_')) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
    v = neg ? -std::nan("") : std::nan("");
    return {p, std::errc()};
  }
  const char* start = p;
  bool nonzero = false, any = false;
  while (p != last && is_digit(*p)) {
    nonzero |= *p != '0';
    any = true;
    ++p;
  }
  if (p != last && *p == '.') {
    const char* q = p + 1;
    bool frac = false;
    while (q != last && is_digit(*q)) {
      nonzero |= *q != '0';
      frac = true;
      ++q;
    }
    if (any || frac) {
      p = q;
      any = true;
    }
  }
  if (!any) return {first, std::errc::invalid_argument};
  // An exponent counts only when digits follow it: "1e" reads as 1.
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && is_digit(*q)) {
      while (q != last && is_digit(*q)) ++q;
      p = q;
    }
  }
  const std::string text(neg ? start - 1 : start, p);
  errno = 0;
  const double r = std::strtod(text.c_str(), nullptr);
  if (std::isinf(r) || (r == 0 && nonzero)) return {p, std::errc::result_out_of_range};
  v = r;
  return {p, std::errc()};
}

}  // namespace zt
