// The program's random generator: one per game, its only draws a coin per spout cell and a
// number 0 ... 19 per mixing move.
#pragma once

#include <cstdint>

namespace grainbox {

// xoshiro256** seeded through splitmix64: fast, small state, and good enough that the
// unbiased draws below are uniform.
class Random {
 public:
  explicit Random(uint64_t seed) { Seed(seed); }

  void Seed(uint64_t seed);

  uint64_t Next() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }

  // 0 or 1, each with chance 1 in 2.
  int Coin() { return static_cast<int>(Next() >> 63); }

  // 0 ... 19, each with chance 1 in 20 (multiply-shift with rejection, so no value is favoured).
  int Draw20() {
    constexpr uint32_t kRange = 20;
    constexpr uint32_t kThreshold = (0u - kRange) % kRange;  // 2^32 mod 20
    for (;;) {
      const uint64_t product = (Next() >> 32) * kRange;
      if (static_cast<uint32_t>(product) >= kThreshold) return static_cast<int>(product >> 32);
    }
  }

 private:
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t s_[4];
};

// A seed from the local time of day: seconds since midnight with milliseconds, as a count of
// milliseconds.
uint64_t TimeOfDaySeed();

}  // namespace grainbox
