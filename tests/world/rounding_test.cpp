// Rounding of real results: halves to even, bounded at the 32-bit range.
#include "world/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace grainbox {
namespace {

TEST(RoundingTest, NearestWithHalvesToEvenAndBoundedResults) {
  const std::pair<double, int32_t> cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-0.5, 0},
      {-1.5, -2},
      {136.0, 136},
      {2.4999, 2},
      {1e300, INT32_MAX},
      {-1e300, INT32_MIN},
      {HUGE_VAL, INT32_MAX},
      {-HUGE_VAL, INT32_MIN},
      {NAN, 0},
  };
  for (const auto& [value, rounded] : cases) EXPECT_EQ(RoundHalfEven(value), rounded) << value;
}

}  // namespace
}  // namespace grainbox
