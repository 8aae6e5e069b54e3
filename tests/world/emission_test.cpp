// Emission from the spouts and the particle table's upkeep.
#include "world/emission.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "world/motion.h"
#include "world/thread_pool.h"
#include "world_builder.h"

namespace grainbox {
namespace {

using testing::Picture;
using testing::WorldFromPicture;

Stream MakeStream(int32_t x1, int32_t x2, int32_t y, int32_t colour, int32_t kind = KindWater) {
  Stream stream;
  stream.x1 = x1;
  stream.x2 = x2;
  stream.y = y;
  stream.colour = colour;
  stream.kind = kind;
  return stream;
}

class EmissionTest : public ::testing::Test {
 protected:
  Options options;
  Random random{11};
};

TEST_F(EmissionTest, EmptySpoutCellEmitsAboutEveryOtherCycle) {
  World world = testing::EmptyWorld(1, 3, 100000, options);
  world.StreamTable.push_back(MakeStream(0, 0, 0, 0x0000FF));
  int emitted = 0;
  const int cycles = 4000;
  for (int i = 0; i < cycles; ++i) {
    const int32_t before = world.ParticleCount;
    AddParticles(world, options, random);
    emitted += world.ParticleCount - before;
    // Take the grain away again so that the spout cell is free for the next cycle.
    RemoveAllParticles(world, options);
    world.ParticleCount = 0;
  }
  EXPECT_NEAR(emitted, cycles / 2, cycles / 20);
}

TEST_F(EmissionTest, SpoutOverAnOccupiedCellNeverEmitsAndKeepsItsCellClear) {
  World world = WorldFromPicture({"#..", "1.."}, 10, options);
  world.StreamTable.push_back(MakeStream(0, 0, 0, 0x0000FF));
  for (int i = 0; i < 20; ++i) AddParticles(world, options, random);
  EXPECT_EQ(world.ParticleCount, 1);
  EXPECT_EQ(world.CellAt(0, 0), CellEmpty);
  EXPECT_EQ(world.PixelAt(0, 0), uint32_t(options.BGRBGColor));
}

// The coins are drawn stream by stream in table order, and within a stream from left to right:
// a copy of the generator tells which cells emit, and the slots follow that order. The first
// stream lies to the right of the second, so neither the stream order nor the cell order can
// follow from the positions.
TEST_F(EmissionTest, GrainsOfOneCycleTakeSlotsStreamByStreamLeftToRight) {
  World world = testing::EmptyWorld(20, 4, 100, options);
  world.StreamTable.push_back(MakeStream(12, 19, 1, 0x000001, KindOil));
  world.StreamTable.push_back(MakeStream(0, 7, 1, 0x000002, KindSeed));
  Random coins = random;
  std::vector<std::pair<int32_t, int32_t>> expected;  // (stream, x) of slots 1, 2, ...
  for (int32_t s = 1; s <= 2; ++s) {
    const Stream& stream = world.StreamTable[std::size_t(s)];
    for (int32_t x = stream.x1; x <= stream.x2; ++x) {
      if (coins.Coin() == 1) expected.emplace_back(s, x);
    }
  }
  // With this seed each stream emits from two cells or more, so both orders show.
  for (const int32_t s : {1, 2}) {
    ASSERT_GE(std::count_if(expected.begin(), expected.end(), [&](auto e) { return e.first == s; }),
              2);
  }

  AddParticles(world, options, random);
  ASSERT_EQ(world.ParticleCount, int32_t(expected.size()));
  for (int32_t slot = 1; slot <= world.ParticleCount; ++slot) {
    const Particle p = world.ParticleTable.Read(slot);
    const auto [stream, x] = expected[std::size_t(slot - 1)];
    EXPECT_EQ(p.colour, stream) << "slot " << slot;
    EXPECT_EQ(p.kind, stream == 1 ? KindOil : KindSeed) << "slot " << slot;
    EXPECT_EQ(p.x, x) << "slot " << slot;
    EXPECT_EQ(p.y, 1);
    EXPECT_EQ(world.CellAt(x, 1), slot);
  }
}

TEST_F(EmissionTest, SpoutAcrossABarrierErasesItsRowAtTheFirstCycle) {
  World world = WorldFromPicture({"....", "####", "...."}, 10, options);
  world.StreamTable.push_back(MakeStream(0, 3, 1, 0x0000FF));
  AddParticles(world, options, random);
  EXPECT_EQ(Picture(world), "....\n....\n....\n");
}

TEST_F(EmissionTest, LaterOverlappingSpoutClearsWhatTheEarlierEmittedLeavingLiveRecords) {
  World world = testing::EmptyWorld(4, 3, 100, options);
  world.StreamTable.push_back(MakeStream(0, 3, 0, 0x000001));
  world.StreamTable.push_back(MakeStream(0, 3, 0, 0x000002));
  for (int i = 0; i < 5; ++i) AddParticles(world, options, random);
  ASSERT_GT(world.ParticleCount, 0);
  for (int32_t slot = 1; slot <= world.ParticleCount; ++slot) {
    const Particle p = world.ParticleTable.Read(slot);
    EXPECT_NE(p.x, kDeadX);
    // A grain of the first stream lost its cell to the second one at once.
    if (p.colour == 1) {
      EXPECT_NE(world.CellAt(p.x, p.y), slot);
    }
  }
}

TEST_F(EmissionTest, OffGridSpoutCellsNeverEmitAndTakeNoWrites) {
  World world = testing::EmptyWorld(3, 3, 100, options);
  world.StreamTable.push_back(MakeStream(-5, 10, -1, 0x1));
  world.StreamTable.push_back(MakeStream(INT32_MIN, INT32_MAX, 2, 0x2));  // the grid's last row
  world.StreamTable.push_back(MakeStream(2, 1, 0, 0x3));                  // x1 > x2
  for (int i = 0; i < 10; ++i) AddParticles(world, options, random);
  EXPECT_EQ(world.ParticleCount, 0);
  EXPECT_EQ(Picture(world), "...\n...\n...\n");
}

TEST_F(EmissionTest, FullTableCompactsBeforeTheAppendAndTheNewGrainTakesTheLastSlot) {
  World world = WorldFromPicture({"1.2.3", ".....", "....."}, 3, options);
  world.ParticleTable.Kill(2);
  world.ClearCell(2, 0, 0);
  world.StreamTable.push_back(MakeStream(3, 3, 1, 0x0000FF));
  for (int i = 0; i < 60 && world.CellAt(3, 1) == CellEmpty; ++i)
    AddParticles(world, options, random);
  EXPECT_EQ(world.ParticleCount, 3);
  EXPECT_EQ(world.ParticleTable.Read(1).x, 0);
  EXPECT_EQ(world.ParticleTable.Read(2).x, 4);
  EXPECT_EQ(world.ParticleTable.Read(3).x, 3);
  EXPECT_EQ(world.CellAt(4, 0), 2);
  EXPECT_EQ(world.CellAt(3, 1), 3);
}

TEST_F(EmissionTest, FullTableOfLiveGrainsSkipsTheGrain) {
  World world = WorldFromPicture({"12...", ".....", "....."}, 2, options);
  world.StreamTable.push_back(MakeStream(3, 3, 1, 0x0000FF));
  for (int i = 0; i < 20; ++i) AddParticles(world, options, random);
  EXPECT_EQ(world.ParticleCount, 2);
  EXPECT_EQ(world.CellAt(3, 1), CellEmpty);
  EXPECT_EQ(world.ParticleTable.Capacity(), 2);
}

TEST_F(EmissionTest, CompactionKeepsOrderAndRestoresTradedColours) {
  World world = WorldFromPicture({"1234"}, 10, options);
  // Colours traded by a mixing exchange: each cell shows its neighbour's colour.
  world.SetPixel(0, 0, 0xAAAAAA);
  world.SetPixel(1, 0, 0xBBBBBB);
  world.ParticleTable.Kill(2);
  world.ClearCell(1, 0, 0);
  CompactParticles(world);
  EXPECT_EQ(world.ParticleCount, 3);
  EXPECT_EQ(world.ParticleTable.Read(1).x, 0);
  EXPECT_EQ(world.ParticleTable.Read(2).x, 2);
  EXPECT_EQ(world.ParticleTable.Read(3).x, 3);
  EXPECT_EQ(world.CellAt(2, 0), 2);
  EXPECT_EQ(world.CellAt(3, 0), 3);
  EXPECT_EQ(world.PixelAt(0, 0), testing::kGrainColour + 1);
  // Slots above the new count keep what they held.
  EXPECT_EQ(world.ParticleTable.Read(4).x, 3);
}

TEST_F(EmissionTest, CompactionEdgeCases) {
  World full = WorldFromPicture({"123"}, 10, options);
  CompactParticles(full);
  EXPECT_EQ(full.ParticleCount, 3);
  EXPECT_EQ(full.CellAt(2, 0), 3);
  World none = WorldFromPicture({"123"}, 10, options);
  for (int32_t x = 0; x < 3; ++x) {
    none.KillOccupant(x, 0);
    none.ClearCell(x, 0, uint32_t(options.BGRBGColor));
  }
  CompactParticles(none);
  EXPECT_EQ(none.ParticleCount, 0);
}

// A table full of live grains, each on its own cell, compacts on a pool in cell order; a record
// that is dead, without its cell or on another's sends that pass back to slot order. Each case is
// held against the same compaction on one thread, in slot order throughout.
struct PooledCompactionCase {
  const char* name;
  void (*change)(World& world, uint32_t background);
};

class PooledCompactionTest : public ::testing::TestWithParam<PooledCompactionCase> {};

TEST_P(PooledCompactionTest, GivesTheResultOfOneThread) {
  Options options;
  const auto background = uint32_t(options.BGRBGColor);
  // A 24 x 16 grid, its lower 14 rows full, the slots in an order that has nothing to do with
  // the cells', and every third pixel showing a colour traded by mixing.
  constexpr int32_t kWidth = 24;
  constexpr int32_t kHeight = 16;
  std::vector<std::pair<int32_t, int32_t>> cells;
  for (int32_t y = 2; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) cells.emplace_back(x, y);
  }
  Random shuffle(7);
  for (std::size_t n = cells.size() - 1; n > 0; --n) {
    std::swap(cells[n], cells[shuffle.Next() % (n + 1)]);
  }
  World world = testing::EmptyWorld(kWidth, kHeight, static_cast<int32_t>(cells.size()), options);
  for (const auto& [x, y] : cells) {
    const int32_t slot = testing::PlaceGrain(world, x, y, 0x100000u + uint32_t(x * 64 + y));
    if (slot % 3 == 0) world.SetPixel(x, y, 0xABCDEF);
  }
  world.LiveCount = world.ParticleCount;
  GetParam().change(world, background);

  World oneThread = world;
  CompactParticles(oneThread);
  ThreadPool pool(4);
  CompactParticles(world, &pool);
  EXPECT_EQ(world.ParticleCount, oneThread.ParticleCount);
  EXPECT_EQ(world.CellGrid, oneThread.CellGrid);
  EXPECT_TRUE(std::equal(world.PixelGrid.Pixels(),
                         world.PixelGrid.Pixels() + world.PixelGrid.PixelCount(),
                         oneThread.PixelGrid.Pixels()));
  for (int32_t slot = 1; slot <= world.ParticleTable.Capacity(); ++slot) {
    EXPECT_TRUE(world.ParticleTable.Read(slot) == oneThread.ParticleTable.Read(slot)) << slot;
  }
  // No traded colour is left, however the pass ran.
  for (int32_t slot = 1; slot <= world.ParticleCount; ++slot) {
    const Particle record = world.ParticleTable.Read(slot);
    if (world.CellAt(record.x, record.y) != slot) continue;
    EXPECT_EQ(world.PixelAt(record.x, record.y), uint32_t(record.colour)) << slot;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PooledCompactionTest,
    ::testing::Values(
        PooledCompactionCase{"AllOnTheirCells", [](World&, uint32_t) {}},
        // A spout cleared the cell under a live grain: the compaction gives it back.
        PooledCompactionCase{"ACellCleared",
                             [](World& world, uint32_t background) {
                               const Particle record = world.ParticleTable.Read(40);
                               world.ClearCell(record.x, record.y, background);
                             }},
        // Record 200 lies on record 30's cell, its own cleared: in slot order 200 takes it.
        PooledCompactionCase{"TwoOnOneCell",
                             [](World& world, uint32_t background) {
                               Particle moved = world.ParticleTable.Read(200);
                               const Particle other = world.ParticleTable.Read(30);
                               world.ClearCell(moved.x, moved.y, background);
                               moved.x = other.x;
                               moved.y = other.y;
                               world.ParticleTable.Write(200, moved);
                             }},
        // The floor took a grain in the last step, which still counted it live.
        PooledCompactionCase{"ADeadRecord",
                             [](World& world, uint32_t background) {
                               const Particle record = world.ParticleTable.Read(77);
                               world.ParticleTable.Kill(77);
                               world.ClearCell(record.x, record.y, background);
                             }}),
    [](const ::testing::TestParamInfo<PooledCompactionCase>& row) {
      return std::string(row.param.name);
    });

TEST_F(EmissionTest, RemoveAllParticlesKeepsBarriersAndImports) {
  World world = WorldFromPicture({"1#i2", "3...", "...."}, 10, options);
  RemoveAllParticles(world, options);
  EXPECT_EQ(world.ParticleCount, 0);
  EXPECT_EQ(Picture(world), ".#i.\n....\n....\n");
  for (int32_t slot = 1; slot <= 3; ++slot) EXPECT_FALSE(world.ParticleTable.IsLive(slot));
  world.StreamTable.push_back(MakeStream(1, 1, 1, 0x0000FF));
  for (int i = 0; i < 60 && world.ParticleCount == 0; ++i) AddParticles(world, options, random);
  EXPECT_EQ(world.CellAt(1, 1), 1);
}

TEST_F(EmissionTest, ClearPlayfieldGivesEmptyTablesAndTheCapacityOfPMax) {
  World world = WorldFromPicture({"1#", "i."}, 10, options);
  world.StreamTable.push_back(MakeStream(0, 1, 0, 1));
  world.BarrierTable.push_back(BarrierRect{});
  options.PMax = 77;
  options.BGRBGColor = 0x101010;
  ClearPlayfield(world, options);
  EXPECT_EQ(world.StreamTable.size(), 1u);
  EXPECT_EQ(world.BarrierTable.size(), 1u);
  EXPECT_EQ(world.ParticleTable.Capacity(), 77);
  EXPECT_EQ(world.ParticleTable.Read(1), Particle{});
  EXPECT_EQ(world.ParticleCount, 0);
  EXPECT_EQ(Picture(world), "..\n..\n");
  EXPECT_EQ(world.PixelAt(1, 1), 0x101010u);
}

TEST_F(EmissionTest, CapacitiesOutsideTheAcceptedRangeAreBounded) {
  World world = testing::EmptyWorld(4, 4, 10, options);
  options.PMax = -5;
  ClearPlayfield(world, options);
  EXPECT_EQ(world.ParticleTable.Capacity(), 0);
  options.PMax = INT32_MAX;
  ClearPlayfield(world, options);
  EXPECT_EQ(world.ParticleTable.Capacity(), CapacityCeiling(4, 4));
  ResizeParticleTable(world, options, -1);
  EXPECT_EQ(world.ParticleTable.Capacity(), 0);
}

TEST_F(EmissionTest, ResizingKeepsRecordsAndLowersTheCount) {
  World world = WorldFromPicture({"12345"}, 10, options);
  ResizeParticleTable(world, options, 3);
  EXPECT_EQ(world.ParticleTable.Capacity(), 3);
  EXPECT_EQ(world.ParticleCount, 3);
  EXPECT_EQ(world.ParticleTable.Read(2).x, 1);
  // Cells of the cut-off grains name no record: they block and are not killed.
  EXPECT_EQ(world.CellAt(4, 0), 5);
  world.KillOccupant(4, 0);
  ResizeParticleTable(world, options, 6);
  EXPECT_EQ(world.ParticleTable.Read(3).x, 2);
  EXPECT_EQ(world.ParticleTable.Read(5), Particle{});
  // Slots 4 and 5 exist again, zeroed: the cells that named them are cleared rather than left
  // naming records that are not their grains.
  EXPECT_EQ(world.CellAt(3, 0), CellEmpty);
  EXPECT_EQ(world.CellAt(4, 0), CellEmpty);
}

}  // namespace
}  // namespace grainbox
