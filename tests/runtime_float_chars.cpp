// The portable shortest-form number text (used where the standard library
// has no floating-point to_chars / from_chars) against the standard one:
// the same characters out, the same doubles and errors back in.
#include <gtest/gtest.h>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <vector>
#include "runtime/files.h"
#include "runtime/float_chars.h"
#include "test_support.h"

namespace zt {
namespace {

std::string std_text(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string portable_text(double v) {
  char buf[64];
  auto r = portable_to_chars(buf, buf + sizeof buf, v);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

// Both readers on the same text: same error, same stop, same double (bit for bit).
void expect_same_read(const std::string& s) {
  double a = 12345, b = 12345;
  auto ra = std::from_chars(s.data(), s.data() + s.size(), a);
  auto rb = portable_from_chars(s.data(), s.data() + s.size(), b);
  ASSERT_EQ(ra.ec, rb.ec) << '"' << s << '"';
  ASSERT_EQ(ra.ptr - s.data(), rb.ptr - s.data()) << '"' << s << '"';
  if (!std::isnan(a) || !std::isnan(b)) {
    ASSERT_EQ(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b)) << s;
  }
}

void expect_same(double v) {
  const std::string s = std_text(v);
  ASSERT_EQ(portable_text(v), s) << "bits " << std::hex << std::bit_cast<uint64_t>(v);
  expect_same_read(s);
}

TEST(RuntimeFloatChars, WritesWhatTheStandardWritesForNumbersOfEveryShape) {
  const double table[] = {0.0, -0.0, 1, -1, 0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3, 0.5, 1.5, 100, 1e15, 1e16, 1e17,
                          1e21, 1e22, 1e23, 123456789012345678901.0, 1e-4, 1e-5, 0.001, 0.0001234, 1.2345e-5,
                          9.999999999999999e22, 5e-324, 2.2250738585072014e-308, 2.2250738585072009e-308,
                          std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                          std::numeric_limits<double>::epsilon(), 4294967296.0, 9007199254740992.0,
                          9007199254740993.0, 0.1 + 0.2, 1e100, 1e-100, 1e300, 123.456, 60, 30, 1.0 / 60, 0.016666,
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (double v : table) expect_same(v);
  // Every power of two and of ten (the forms change and the interval of a
  // power of two is lopsided there).
  for (int e = -1074; e <= 1023; ++e) {
    const double p = std::ldexp(1.0, e);
    expect_same(p);
    expect_same(std::nextafter(p, 0.0));
    expect_same(std::nextafter(p, 2 * p + 1));
  }
  for (int e = -323; e <= 308; ++e) {
    const double p = std::pow(10.0, e);
    expect_same(p);
    expect_same(std::nextafter(p, 0.0));
    expect_same(std::nextafter(p, std::numeric_limits<double>::infinity()));
  }
}

TEST(RuntimeFloatChars, WritesWhatTheStandardWritesForManyRandomValues) {
  std::mt19937_64 rng(20270103);
  // Any bit pattern; numbers a game holds (positions, speeds, times, sums of tenths).
  for (int i = 0; i < 100000; ++i) {
    double v = std::bit_cast<double>(rng());
    if (std::isnan(v)) continue;
    expect_same(v);
  }
  std::uniform_real_distribution<double> pos(-20000, 20000);
  std::uniform_int_distribution<int> decimals(0, 6);
  for (int i = 0; i < 50000; ++i) {
    const double v = pos(rng);
    expect_same(v);
    const double k = std::pow(10.0, decimals(rng));
    expect_same(std::round(v * k) / k);
  }
  double sum = 0;
  for (int i = 0; i < 20000; ++i) expect_same(sum += 0.1);
  for (int i = 1; i < 5000; ++i) expect_same(static_cast<double>(i) / 60);
}

TEST(RuntimeFloatChars, ReadsWhatTheStandardReads) {
  const char* texts[] = {"0", "-0", "1", "-1", "1.", ".5", "-.5", ".", "-", "", "+1", " 1", "1e", "1e+", "1e-2",
                         "1E5", "1e500", "-1e500", "1e-500", "4.9e-324", "2e-324", "2.4703282292062328e-324",
                         "inf", "-INF", "Infinity", "infinit", "nan", "NaN(123abc)", "nan(", "nan(x y)", "0x10",
                         "12abc", "1.5.5", "00012.5000", "1_000", "e5", "123456789012345678901234567890",
                         "0.000000000000000000000000000000000000000001", "1.7976931348623157e308",
                         "1.7976931348623159e308", "3.14 ", "9007199254740993"};
  for (const char* t : texts) expect_same_read(t);
  // Every number of every replay and fixture save, and the numbers they
  // hold as the game would read and write them back.
  const std::regex number(R"(-?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)");
  const std::string dirs[] = {"replays", "fuzz_corpus/ini", "fuzz_corpus/input", "fixtures"};
  int seen = 0;
  for (const std::string& d : dirs) {
    const std::filesystem::path dir = std::filesystem::path(test::test_dir()) / d;
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir)) {
      if (!f.is_regular_file()) continue;
      const std::string text = read_file(f.path().string(), 16u << 20).value_or("");
      for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it) {
        const std::string s = it->str();
        expect_same_read(s);
        double v = 0;
        if (std::from_chars(s.data(), s.data() + s.size(), v).ec == std::errc()) expect_same(v);
        ++seen;
      }
    }
  }
  EXPECT_GT(seen, 1000);  // the files were found and read
}

TEST(RuntimeFloatChars, RefusesABufferTooSmall) {
  char buf[4];
  auto r = portable_to_chars(buf, buf + sizeof buf, 0.125);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(r.ptr, buf + sizeof buf);
  r = portable_to_chars(buf, buf + sizeof buf, 0.25);
  ASSERT_EQ(r.ec, std::errc());
  EXPECT_EQ(std::string(buf, r.ptr), "0.25");
}

}  // namespace
}  // namespace zt
