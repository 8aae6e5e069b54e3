// The printout's placement on the page.
#include "app/print_layout.h"

#include <gtest/gtest.h>

namespace grainbox::testing {
namespace {

TEST(FitPrintout, FillsTheLimitingSideAndCentresTheOther) {
  struct Case {
    int32_t ww, wh, pw, ph;
    PrintLayout expected;
  };
  const Case cases[] = {
      {680, 600, 4800, 6600, {0, 1182, 4800, 4235}},  // portrait page, wide window
      {300, 900, 6600, 4800, {2500, 0, 1600, 4800}},  // tall window, landscape page
      {680, 600, 6600, 4800, {580, 0, 5440, 4800}},  {0, 600, 4800, 6600, {}}, {680, 600, 0, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitPrintout(c.ww, c.wh, c.pw, c.ph), c.expected) << c.ww << "x" << c.wh;
  }
}

}  // namespace
}  // namespace grainbox::testing
