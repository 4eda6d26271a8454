// The game's one seeded random generator. Its whole state is two 64-bit words,
// saved in snapshots, so a replay draws the same numbers.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace zt {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { reseed(seed); }
  void reseed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  uint64_t next_u64();
  // Uniform real in [0, n).
  double real(double n);
  // Uniform real in [lo, hi).
  double range(double lo, double hi) { return lo + real(hi - lo); }
  // Uniform integer in 0..n inclusive.
  int64_t integer(int64_t n);
  // Uniform integer in lo..hi inclusive.
  int64_t integer_range(int64_t lo, int64_t hi) { return lo + integer(hi - lo); }
  // Uniform pick among listed values.
  template <class T>
  T choose(std::initializer_list<T> values) {
    auto i = integer(static_cast<int64_t>(values.size()) - 1);
    return *(values.begin() + i);
  }
  double choose(std::initializer_list<double> values) { return choose<double>(values); }

  uint64_t state[2] = {0, 0};

 private:
  uint64_t seed_ = 1;
};

}  // namespace zt
