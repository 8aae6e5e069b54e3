// The timer tick and the restart.
#include "world/game_cycle.h"

#include <gtest/gtest.h>

#include "recording_host.h"
#include "world/streams.h"
#include "world_builder.h"

namespace grainbox {
namespace {

using testing::RecordingHost;

class GameCycleTest : public ::testing::Test {
 protected:
  // The initialiser passes options to EmptyWorld, so options must stay declared above world:
  // members are constructed in declaration order.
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
  // The grain falls one row per cycle through empty cells, so three cycles take it from row 5 to
  // row 8.
  EXPECT_EQ(world.ParticleTable.Read(1).y, 8);
  // Each cycle is timed by the counter reads around its two steps.
  EXPECT_EQ(clock.CycleEnd - clock.CycleStart, 1);
}

TEST_F(GameCycleTest, PausedOrStoppedTicksOnlyPresentTheFrame) {
  testing::PlaceGrain(world, 5, 5);
  for (int32_t speed : {1, 0, -4}) {
    options.GameSpeed = speed;
    // Speed 1 is paired with PlayGame 0, a paused game; 0 and -4 run with PlayGame 1, so there the
    // speed alone stops the cycles.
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
  // RemoveAllParticles would keep an imported cell; a restart must empty it too.
  world.SetCell(7, 7, CellImported);
  world.SideDirection = -1;
  host.extent = {680, 600, false};
  RestartGame(world, options, clock, host);
  EXPECT_EQ(world.ParticleCount, 0);
  // Index 0 of both tables is a placeholder that remains when they are empty, so size 5 means four
  // default entries.
  EXPECT_EQ(world.StreamTable.size(), 5u);
  EXPECT_EQ(world.BarrierTable.size(), 5u);
  EXPECT_EQ(world.CellAt(120, 125), CellBarrier);
  EXPECT_EQ(world.CellAt(7, 7), CellEmpty);
  EXPECT_EQ(world.SideDirection, -1);
  EXPECT_EQ(clock.GameStart, host.counter);

  // This restart starts from the world the first one filled, so the defaults must be removed, not
  // merely left out.
  options.StartEmpty = 1;
  RestartGame(world, options, clock, host);
  EXPECT_EQ(world.StreamTable.size(), 1u);
  EXPECT_EQ(world.BarrierTable.size(), 1u);
  EXPECT_EQ(world.CellAt(120, 125), CellEmpty);
}

}  // namespace
}  // namespace grainbox
