// The timer tick, the restart, and the caption text.
#include "world/game_cycle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "display/caption.h"
#include "recording_host.h"
#include "world/rounding.h"
#include "world/streams.h"
#include "world_builder.h"

namespace grainbox {
namespace {

using testing::RecordingHost;

class GameCycleTest : public ::testing::Test {
 protected:
  GameCycleTest() : world(testing::EmptyWorld(300, 300, 1000, options)) {}
  Options options;
  World world;
  Random random{3};
  GameClock clock;
  RecordingHost host;
};

TEST_F(GameCycleTest, TickRunsGameSpeedCyclesThenOneFrame) {
  options.GameSpeed = 3;
  testing::PlaceGrain(world, 5, 5);
  RunTimerTick(world, options, random, clock, host);
  EXPECT_EQ(host.events, (std::vector<std::string>{"caption", "caption", "caption", "frame"}));
  EXPECT_EQ(world.SideDirection, -1);  // negated three times
  EXPECT_EQ(world.ParticleTable.Read(1).y, 8);
  // Each cycle is timed by the counter reads around its two steps.
  EXPECT_EQ(clock.CycleEnd - clock.CycleStart, 1);
}

TEST_F(GameCycleTest, PausedOrStoppedTicksOnlyPresentTheFrame) {
  testing::PlaceGrain(world, 5, 5);
  for (int32_t speed : {1, 0, -4}) {
    options.GameSpeed = speed;
    options.PlayGame = speed == 1 ? 0 : 1;
    host.events.clear();
    RunTimerTick(world, options, random, clock, host);
    EXPECT_EQ(host.events, std::vector<std::string>{"frame"});
  }
  EXPECT_EQ(world.ParticleTable.Read(1).y, 5);
}

TEST_F(GameCycleTest, RestartClearsTheWorldAndAddsTheDefaultsUnlessStartingEmpty) {
  BuildKindTables(world, options);
  testing::PlaceGrain(world, 5, 5);
  world.SetCell(7, 7, CellImported);
  world.SideDirection = -1;
  host.extent = {680, 600, false};
  RestartGame(world, options, clock, host);
  EXPECT_EQ(world.ParticleCount, 0);
  EXPECT_EQ(world.StreamTable.size(), 5u);
  EXPECT_EQ(world.BarrierTable.size(), 5u);
  EXPECT_EQ(world.CellAt(120, 125), CellBarrier);
  EXPECT_EQ(world.CellAt(7, 7), CellEmpty);
  EXPECT_EQ(world.SideDirection, -1);
  EXPECT_EQ(clock.GameStart, host.counter);

  options.StartEmpty = 1;
  RestartGame(world, options, clock, host);
  EXPECT_EQ(world.StreamTable.size(), 1u);
  EXPECT_EQ(world.BarrierTable.size(), 1u);
  EXPECT_EQ(world.CellAt(120, 125), CellEmpty);
}

TEST(CaptionTest, NumberMasks) {
  struct Case {
    const char* mask;
    double value;
    const char* text;
  };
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
  clock.CycleStart = 91200000 - 3210;
  clock.CycleEnd = 91200000;  // 1.52 minutes
  EXPECT_EQ(StatusCaption(options, world, clock),
            "Grainbox v5.2          345 TotalP    300 LiveP    03.2 ms/Cycle    "
            "1.5m Game Time    25 ms Interval    1 Cycle/Interval");
  options.FullCount = 0;
  world.ParticleCount = 1499;
  EXPECT_EQ(StatusCaption(options, world, clock).substr(23, 24), "1K TotalP    0K LiveP   ");
}

}  // namespace
}  // namespace grainbox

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
