// Rounding of real results to whole numbers: to the nearest, halves to the even neighbour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace grainbox {

// Nearest integer, halves to the even one; beyond the 32-bit range the nearest bound, NaN 0.
inline int32_t RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLow = std::numeric_limits<int32_t>::min();
  constexpr double kHigh = std::numeric_limits<int32_t>::max();
  if (value <= kLow) return std::numeric_limits<int32_t>::min();   // -inf included
  if (value >= kHigh) return std::numeric_limits<int32_t>::max();  // +inf included
  // std::remainder rounds its quotient half to even whatever the floating-point mode is.
  const double rounded = value - std::remainder(value, 1.0);
  if (rounded <= kLow) return std::numeric_limits<int32_t>::min();
  if (rounded >= kHigh) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

}  // namespace grainbox
