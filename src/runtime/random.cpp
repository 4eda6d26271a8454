/*
 * Expands a 64-bit seed into two state words and advances them on every draw, so the same seed and
 * the same order of calls give the same numbers.
 */
#include "runtime/random.h"

namespace zt {

namespace {
uint64_t splitmix(uint64_t& s) {
  uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::reseed(uint64_t seed) {
  seed_ = seed;
  uint64_t s = seed;
  state[0] = splitmix(s);
  state[1] = splitmix(s);
  // From an all-zero state the generator would return zero for ever.
  if (state[0] == 0 && state[1] == 0) state[1] = 1;
}

// xoroshiro128+
uint64_t Random::next_u64() {
  uint64_t s0 = state[0], s1 = state[1];
  uint64_t r = s0 + s1;
  s1 ^= s0;
  state[0] = ((s0 << 24) | (s0 >> 40)) ^ s1 ^ (s1 << 16);
  state[1] = (s1 << 37) | (s1 >> 27);
  return r;
}

double Random::real(double n) {
  // Keeps the top 53 bits, as many as a double holds exactly, so u stays below 1.
  double u = static_cast<double>(next_u64() >> 11) * (1.0 / 9007199254740992.0);
  return u * n;
}

int64_t Random::integer(int64_t n) {
  // Returns without using up a draw.
  if (n <= 0) return 0;
  uint64_t span = static_cast<uint64_t>(n) + 1;
  // Rejection keeps the pick uniform.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t v;
  do v = next_u64(); while (v >= limit);
  return static_cast<int64_t>(v % span);
}

}  // namespace zt
