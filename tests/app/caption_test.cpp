// The caption text and its number masks.
#include "app/caption.h"

#include <gtest/gtest.h>

#include <string>

#include "app/version.h"

namespace grainbox {
namespace {

// Checks FormatNumber mask by mask, then the line StatusCaption builds from options, world
// counters and clock ticks. The text is compared exactly, so a changed space fails too.
TEST(CaptionTest, NumberMasks) {
  struct Case {
    const char* mask;
    double value;
    const char* text;
  };
  // Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4. A 0 in the mask forces a digit, so
  // 3.21 gives 03.2, while digits beyond the mask are kept, as with 1000 under ##0.
  const Case cases[] = {
      {"#,###,##0", 0, "0"},          {"#,###,##0", 1200000, "1,200,000"},
      {"#,###,##0", 12.3, "12"},      {"#,###,##0", 1.499, "1"},
      {"#,###,##0", 1499, "1,499"},   {"#,###,##0", 1234567890, "1,234,567,890"},
      {"#00.0", 3.21, "03.2"},        {"#00.0", 123.44, "123.4"},
      {"#00.0", 0.4, "00.4"},         {"#,##0.0", 0.04, "0.0"},
      {"#,##0.0", 2500.5, "2,500.5"}, {"##0", 25, "25"},
      {"##0", 1000, "1000"},          {"##0", -3, "-3"},
      {"#,###,##0", 2.5, "2"},        {"#,###,##0", 3.5, "4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumber(c.mask, c.value), c.text) << c.mask << " " << c.value;
  }
}

TEST(CaptionTest, StatusTextCarriesEveryPieceWithItsSpaces) {
  Options options;
  World world(1, 1, 10);
  world.ParticleCount = 345;
  world.LiveCount = 300;
  GameClock clock;
  clock.CounterFrequency = 1000000;
  clock.GameStart = 0;
  // 3210 ticks at 1,000,000 a second are 3.21 ms, shown as 03.2.
  clock.CycleStart = 91200000 - 3210;
  clock.CycleEnd = 91200000;  // 1.52 minutes
  EXPECT_EQ(StatusCaption(options, world, clock),
            "Grainbox v" + std::string(kVersionText) +
                "          345 TotalP    300 LiveP    03.2 ms/Cycle    "
                "1.5m Game Time    25 ms Interval    1 Cycle/Interval");
  // The parallel motion, after the statistics.
  options.ParallelMotion = 1;
  EXPECT_EQ(StatusCaption(options, world, clock),
            "Grainbox v" + std::string(kVersionText) +
                "          345 TotalP    300 LiveP    03.2 ms/Cycle    "
                "1.5m Game Time    25 ms Interval    1 Cycle/Interval    Parallel Motion");
  options.ParallelMotion = 0;
  // With FullCount at 0 the counts appear in thousands: 1499 becomes 1K and 300 becomes 0K.
  options.FullCount = 0;
  world.ParticleCount = 1499;
  // Starts past the title and its ten spaces; the 24 characters end inside the gap after LiveP.
  EXPECT_EQ(StatusCaption(options, world, clock).substr(kTitleText.size() + 10, 24),
            "1K TotalP    0K LiveP   ");
}

}  // namespace
}  // namespace grainbox
