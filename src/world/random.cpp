// Seeding the program's random generator.
#include "world/random.h"

#include <chrono>
#include <ctime>

namespace grainbox {

void Random::Seed(uint64_t seed) {
  // splitmix64 spreads any seed, 0 included, over the whole state.
  for (uint64_t& word : s_) {
    // Each word mixes a different counter value, and the mixing steps are reversible, so the four
    // words differ. The state therefore can't be all zero, which xoshiro would never leave.
    seed += 0x9E3779B97F4A7C15ull;
    uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    word = z ^ (z >> 31);
  }
}

uint64_t TimeOfDaySeed() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  // 01:02:03.456 gives 3723 * 1000 + 456 = 3723456.
  return static_cast<uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 +
         static_cast<uint64_t>(millis);
}

}  // namespace grainbox
