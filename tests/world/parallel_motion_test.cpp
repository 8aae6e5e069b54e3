// The banded motion step: the same world on any number of threads, the invariant and every grain
// kept across band edges, the grid's edges and the floor, and play like the step in slot order.
#include "world/parallel_motion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "world/game_cycle.h"
#include "world/motion.h"
#include "world/null_host.h"
#include "world/thread_pool.h"
#include "world_builder.h"

namespace grainbox {
namespace {

using testing::EmptyWorld;
using testing::PlaceGrain;

// Several bands, the last a short one; an odd width.
constexpr int32_t kWidth = 67;
constexpr int32_t kHeight = 100;
static_assert(kHeight % kMotionBandRows != 0 && kHeight > 2 * kMotionBandRows);
constexpr int32_t kCapacity = 20000;
// The client shows the whole grid and one row more, so the floor lies below the grid: grains
// come to rest on the last row instead of leaving.
constexpr ClientExtent kNoFloor{kWidth, kHeight + PlayfieldTop + 1, false};

uint32_t ColourOf(int32_t n) {
  return 0x101010u * static_cast<uint32_t>(n % 13 + 1);
}

void FillRows(World& world, int32_t top, int32_t bottom) {
  for (int32_t y = bottom; y >= top; --y) {
    for (int32_t x = 0; x < kWidth; ++x) PlaceGrain(world, x, y, ColourOf(x + y));
  }
}

// A settled pile of 60 full rows over band edges: with mixing, every grain mixes.
World MixingPile(const Options& options) {
  World world = EmptyWorld(kWidth, kHeight, kCapacity, options);
  FillRows(world, 40, kHeight - 1);
  return world;
}

// A block across the first band edge, numbered bottom row first as spouts number grains, and a
// sparse column, both falling over the other edges to the last row.
World FreeFall(const Options& options) {
  World world = EmptyWorld(kWidth, kHeight, kCapacity, options);
  for (int32_t y = kMotionBandRows + 3; y >= 0; --y) {
    for (int32_t x = 10; x <= 30; ++x) PlaceGrain(world, x, y, ColourOf(y));
  }
  for (int32_t y = 60; y >= 5; y -= 2) PlaceGrain(world, 50, y, ColourOf(y));
  return world;
}

// Columns against the left and right edges, every other row, over a full last row.
World EdgesAndBottom(const Options& options) {
  World world = EmptyWorld(kWidth, kHeight, kCapacity, options);
  FillRows(world, kHeight - 1, kHeight - 1);
  for (int32_t y = kHeight - 3; y >= 0; y -= 2) {
    for (const int32_t x : {0, 1, kWidth - 2, kWidth - 1}) PlaceGrain(world, x, y, ColourOf(y));
  }
  return world;
}

// A grid two cells wide, every cell at an edge, taller than two bands: half full of grains.
World TwoColumns(const Options& options) {
  World world = EmptyWorld(2, kHeight, kCapacity, options);
  for (int32_t y = kHeight - 1; y >= kHeight / 2; --y) {
    for (int32_t x = 0; x < 2; ++x) PlaceGrain(world, x, y, ColourOf(x + y));
  }
  return world;
}

// The default barriers and spouts, pouring into a table small enough to be compacted.
World Spouts(const Options& options) {
  World world(kWidth * 3, kHeight * 2, 0);
  BuildKindTables(world, options);
  BuildFreshPlayfield(world, options, {kWidth * 3, kHeight * 2 + PlayfieldTop, false});
  return world;
}

struct Scene {
  const char* name;
  World (*build)(const Options&);
  bool mixing;
  ClientExtent extent;
  int cycles;
  int32_t pmax;    // for the spouts' table
  bool conserves;  // nothing pours in and nothing leaves
};

const Scene kScenes[] = {
    {"MixingPile", MixingPile, true, kNoFloor, 300, 0, true},
    {"SettledPileWithoutMixing", MixingPile, false, kNoFloor, 20, 0, true},
    {"FreeFallAcrossBandEdges", FreeFall, true, kNoFloor, 150, 0, true},
    {"FreeFallWithoutMixing", FreeFall, false, kNoFloor, 150, 0, true},
    {"EdgesAndBottom", EdgesAndBottom, true, kNoFloor, 200, 0, true},
    {"TwoColumns", TwoColumns, true, {2, kHeight + PlayfieldTop + 1, false}, 200, 0, true},
    // Mixing targets clamped to a client narrower than the grid.
    {"NarrowClient", MixingPile, true, {30, kHeight + PlayfieldTop + 1, false}, 200, 0, true},
    // While minimised every mixing target is the cell (0, 0).
    {"Minimised", MixingPile, true, {0, 0, true}, 200, 0, true},
    // The floor at row 70 takes grains away as they reach it.
    {"FloorRemoves", FreeFall, true, {kWidth, 70 + PlayfieldTop + 1, false}, 150, 0, false},
    {"SpoutsAndCompaction",
     Spouts,
     true,
     {kWidth * 3, kHeight * 2 + PlayfieldTop, false},
     400,
     3000,
     false},
};

Options SceneOptions(const Scene& scene) {
  Options options;
  options.BGRBGColor = 0x203040;
  options.AllowMixing = scene.mixing ? 1 : 0;
  options.ParallelMotion = 1;
  if (scene.pmax > 0) options.PMax = scene.pmax;
  return options;
}

// Runs the scene's cycles through the timer tick with the banded step on `threads`, calling
// `afterCycle` after each.
template <typename AfterCycle>
World RunScene(const Scene& scene, int threads, AfterCycle afterCycle) {
  const Options options = SceneOptions(scene);
  World world = scene.build(options);
  MotionThreads motion(threads);
  NullHost host(scene.extent);
  GameClock clock;
  Random random(20270101);
  for (int n = 0; n < scene.cycles; ++n) {
    RunTimerTick(world, options, random, clock, host, &motion);
    afterCycle(world);
  }
  return world;
}

World RunScene(const Scene& scene, int threads) {
  return RunScene(scene, threads, [](const World&) {});
}

// Every byte the world holds: counters, both grids and every record, reserved words included.
::testing::AssertionResult SameBytes(const World& a, const World& b) {
  if (a.ParticleCount != b.ParticleCount || a.LiveCount != b.LiveCount ||
      a.SideDirection != b.SideDirection) {
    return ::testing::AssertionFailure() << "the counters differ";
  }
  if (a.CellGrid != b.CellGrid) return ::testing::AssertionFailure() << "the cells differ";
  if (std::memcmp(a.PixelGrid.Data(), b.PixelGrid.Data(), a.PixelGrid.SizeInBytes()) != 0) {
    return ::testing::AssertionFailure() << "the pixels differ";
  }
  for (int32_t slot = 0; slot <= a.ParticleTable.Capacity(); ++slot) {
    if (!(a.ParticleTable.Read(slot) == b.ParticleTable.Read(slot))) {
      return ::testing::AssertionFailure() << "record " << slot << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

int32_t LiveRecords(const World& world) {
  int32_t live = 0;
  for (int32_t slot = 1; slot <= world.ParticleCount; ++slot) {
    live += world.ParticleTable.IsLive(slot) ? 1 : 0;
  }
  return live;
}

int32_t CellsNamingSlots(const World& world) {
  return static_cast<int32_t>(std::count_if(world.CellGrid.begin(), world.CellGrid.end(),
                                            [](int32_t state) { return state >= 1; }));
}

class ParallelMotionTest : public ::testing::TestWithParam<Scene> {};

TEST_P(ParallelMotionTest, SameWorldOnOneTwoAndEightThreads) {
  const World one = RunScene(GetParam(), 1);
  EXPECT_TRUE(SameBytes(RunScene(GetParam(), 2), one)) << "2 threads";
  EXPECT_TRUE(SameBytes(RunScene(GetParam(), 8), one)) << "8 threads";
}

// Where each grain lies, by the index of its colour and cold words, which travels with it: an
// exchange trades slots and pixels, not places, so a grain visited once moves at most one cell.
std::vector<ParticlePosition> PlacesOfGrains(const World& world) {
  std::vector<ParticlePosition> places(std::size_t(world.ParticleTable.Capacity()) + 1,
                                       ParticlePosition{kDeadX, 0});
  const ParticleHot* hot = world.ParticleTable.Hot();
  for (int32_t slot = 1; slot <= world.ParticleCount; ++slot) {
    if (hot[slot].x != kDeadX) places[hot[slot].cold] = {hot[slot].x, hot[slot].y};
  }
  return places;
}

TEST_P(ParallelMotionTest, KeepsTheInvariantAndEveryGrain) {
  const Scene& scene = GetParam();
  const World start = scene.build(SceneOptions(scene));
  const int32_t grains = LiveRecords(start);
  int32_t liveBefore = grains;
  std::vector<ParticlePosition> placesBefore = PlacesOfGrains(start);
  // Mixing targets clamped to a narrow or minimised client may lie far off; spouts reuse records.
  const bool oneCell = !scene.extent.minimised && scene.extent.width >= start.Width();
  int cycle = 0;
  RunScene(scene, 4, [&](const World& world) {
    ++cycle;
    ASSERT_EQ(ValidateWorld(world), std::nullopt) << "after cycle " << cycle;
    if (world.StreamTable.size() > 1) return;
    // LiveCount counts the records live when the step began, those the floor took included.
    EXPECT_EQ(world.LiveCount, liveBefore);
    liveBefore = LiveRecords(world);
    const std::vector<ParticlePosition> places = PlacesOfGrains(world);
    for (std::size_t cold = 0; oneCell && cold < places.size(); ++cold) {
      const ParticlePosition from = placesBefore[cold];
      const ParticlePosition to = places[cold];
      if (from.x == kDeadX || to.x == kDeadX) continue;
      ASSERT_TRUE(std::abs(to.x - from.x) <= 1 && std::abs(to.y - from.y) <= 1)
          << "a grain went from (" << from.x << ", " << from.y << ") to (" << to.x << ", " << to.y
          << ") in cycle " << cycle;
    }
    placesBefore = places;
    if (!scene.conserves) return;
    ASSERT_EQ(liveBefore, grains) << "after cycle " << cycle;
    ASSERT_EQ(CellsNamingSlots(world), grains) << "after cycle " << cycle;
  });
  EXPECT_EQ(cycle, scene.cycles);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ParallelMotionTest, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& row) {
                           return std::string(row.param.name);
                         });

// The cycle takes the banded step only with the option set and threads given; otherwise it is the
// step in slot order, exactly.
TEST(ParallelMotionCycleTest, SlotOrderStepUnlessTheOptionAndThreadsAreGiven) {
  const Scene& scene = kScenes[0];
  struct Case {
    const char* name;
    bool option;
    bool threads;
    bool banded;
  };
  for (const Case& c : {Case{"option and threads", true, true, true},
                        Case{"option without threads", true, false, false},
                        Case{"threads without the option", false, true, false}}) {
    SCOPED_TRACE(c.name);
    Options options = SceneOptions(scene);
    World slotOrder = scene.build(options);
    World cycled = scene.build(options);
    Random slotRandom(7);
    Random cycleRandom(7);
    MotionThreads motion(3);
    NullHost host(scene.extent);
    GameClock clock;
    options.ParallelMotion = c.option ? 1 : 0;
    for (int n = 0; n < 5; ++n) {
      MoveParticles(slotOrder, options, slotRandom, scene.extent);
      RunGameCycle(cycled, options, cycleRandom, clock, host, c.threads ? &motion : nullptr);
    }
    EXPECT_EQ(static_cast<bool>(SameBytes(slotOrder, cycled)), !c.banded);
  }
}

// Grains per tenth of the width from the four default spouts, and the live count, after 1,500
// cycles: the banded step lies within the spread that two seeds give the step in slot order, and
// its live count within 2 % of theirs.
TEST(ParallelMotionPlayTest, PlaysLikeTheSlotOrderStep) {
  constexpr int32_t kPlayWidth = 320;
  constexpr int32_t kPlayHeight = 240;
  constexpr int kColumnBands = 10;
  constexpr ClientExtent kExtent{kPlayWidth, kPlayHeight + PlayfieldTop, false};
  struct Outcome {
    std::vector<int32_t> perBand = std::vector<int32_t>(kColumnBands, 0);
    int32_t live = 0;
  };
  const auto play = [&](uint64_t seed, MotionThreads* motion) {
    Options options;
    options.ParallelMotion = motion != nullptr ? 1 : 0;
    World world(kPlayWidth, kPlayHeight, 0);
    BuildKindTables(world, options);
    BuildFreshPlayfield(world, options, kExtent);
    NullHost host(kExtent);
    GameClock clock;
    Random random(seed);
    for (int n = 0; n < 1500; ++n) RunTimerTick(world, options, random, clock, host, motion);
    Outcome outcome;
    for (int32_t y = 0; y < kPlayHeight; ++y) {
      for (int32_t x = 0; x < kPlayWidth; ++x) {
        if (world.CellAt(x, y) >= 1) ++outcome.perBand[std::size_t(x * kColumnBands / kPlayWidth)];
      }
    }
    outcome.live = world.LiveCount;
    return outcome;
  };
  const Outcome first = play(11, nullptr);
  const Outcome second = play(12, nullptr);
  MotionThreads motion(4);
  const Outcome banded = play(11, &motion);
  // The margin is the spread between the two seeds, or twice the square root of the count (the
  // noise of a count of independent grains) where that is larger.
  for (int band = 0; band < kColumnBands; ++band) {
    SCOPED_TRACE("band " + std::to_string(band));
    const int32_t a = first.perBand[std::size_t(band)];
    const int32_t b = second.perBand[std::size_t(band)];
    const int32_t margin = std::max<int32_t>(
        std::abs(a - b), static_cast<int32_t>(2 * std::sqrt(static_cast<double>(std::max(a, b)))));
    EXPECT_GE(banded.perBand[std::size_t(band)], std::min(a, b) - margin);
    EXPECT_LE(banded.perBand[std::size_t(band)], std::max(a, b) + margin);
  }
  const int32_t live = (first.live + second.live) / 2;
  EXPECT_LE(std::abs(banded.live - live), live / 50) << first.live << " " << second.live;
}

TEST(ThreadPoolTest, EveryTaskRunsOnceOnANamedThreadRunAfterRun) {
  for (const int threads : {1, 3, 8}) {
    SCOPED_TRACE(threads);
    ThreadPool pool(threads);
    ASSERT_EQ(pool.Threads(), threads);
    for (const int count : {0, 1, 5, 200}) {
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
      std::atomic<bool> badThread{false};
      for (int round = 0; round < 20; ++round) {
        pool.Run(count, [&](int n, int thread) {
          runs[static_cast<std::size_t>(n)].fetch_add(1);
          if (thread < 0 || thread >= threads) badThread = true;
        });
      }
      for (const std::atomic<int>& n : runs) EXPECT_EQ(n.load(), 20);
      EXPECT_FALSE(badThread);
    }
  }
  EXPECT_GE(ThreadPool(0).Threads(), 1);
}

}  // namespace
}  // namespace grainbox
