// The core's motion step and emission pass against the literal ones, on random small worlds:
// after every half-cycle both must hold byte-identical grids and tables, and both must have drawn
// the same numbers; the cell invariant must hold after every cycle. Every compaction the core
// leaves out is run literally on the spot and must change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "oracle/literal_world.h"
#include "oracle/world_compare.h"
#include "world/emission.h"
#include "world/motion.h"
#include "world/random.h"
#include "world/thread_pool.h"
#include "world/world.h"

namespace grainbox::testing {
namespace {

// Deterministic draws for building worlds, the same under every standard library.
class Dice {
 public:
  explicit Dice(uint64_t seed) : engine_(seed) {}
  // lo ... hi, both included.
  int32_t Between(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(engine_() % static_cast<uint64_t>(int64_t{hi} - lo + 1));
  }
  bool Chance(double p) { return static_cast<double>(engine_() >> 11) * 0x1p-53 < p; }
  uint32_t Word() { return static_cast<uint32_t>(engine_()); }

 private:
  std::mt19937_64 engine_;
};

// How much room the particle table has above the grains a world starts with.
enum class TableRoom {
  Roomy,  // up to half a record per cell spare: compaction is rare
  Tight,  // 0 ... 3 spare slots and many spouts: compaction and the full-table skip
  Zero,   // capacity 0: every emission is skipped, every particle state lies above the capacity
  Full,   // no spare slot: the first emission compacts, and one that frees nothing asks again
};

struct Profile {
  const char* name;
  TableRoom room;
  double grainDensity;   // share of cells holding a grain at the start
  double minimisedOdds;  // chance that a world's window is minimised
  int worlds;
  int cycles;
  // Paths of the literal step the profile must reach over all its worlds, so that a change in
  // the generator cannot quietly stop exercising them.
  std::vector<int64_t LiteralTally::*> mustReach;
  // The core must have left out a compaction, and run one again within a pass because a clear
  // had orphaned a grain since the pass's first.
  bool mustSkip = false;
  // Above 0: the core compacts on a pool of that many threads.
  int poolThreads = 0;
};

void PrintTo(const Profile& profile, std::ostream* out) {
  *out << profile.name;
}

struct SimulatedPair {
  World core;
  LiteralWorld literal;
  Options options;
  ClientExtent extent;
};

ClientExtent RandomExtent(Dice& dice, int32_t width, int32_t height, double minimisedOdds) {
  if (dice.Chance(minimisedOdds)) return {0, 0, true};
  ClientExtent extent;
  switch (dice.Between(0, 3)) {  // narrower than, as wide as, or wider than the grid
    case 0:
      extent.width = dice.Between(0, width - 1);
      break;
    case 1:
      extent.width = width - 1;
      break;
    case 2:
      extent.width = width;
      break;
    default:
      extent.width = width + dice.Between(1, 4);
      break;
  }
  switch (dice.Between(0, 4)) {
    case 0:
      extent.height = dice.Between(0, PlayfieldTop);
      break;  // every grain leaves at once
    case 1:
      extent.height = PlayfieldTop + 1 + dice.Between(0, height - 1);
      break;  // floor inside
    case 2:
      extent.height = PlayfieldTop + height;
      break;  // floor on the grid's last row
    default:
      extent.height = PlayfieldTop + height + 1 + dice.Between(0, 20);
      break;  // below it
  }
  return extent;
}

// Now and then a coordinate far off any grid, as only a hand-made file can hold it: past 16 bits,
// or near the ends of the 32-bit range (the literal step's arithmetic stays inside it).
int32_t MaybeFar(Dice& dice, int32_t coordinate) {
  if (!dice.Chance(0.15)) return coordinate;
  constexpr int32_t kFar[] = {INT32_MIN + 2, -32769, -32768, 32768, 40000, INT32_MAX - 2};
  return kFar[dice.Between(0, 5)];
}

Particle RandomRecord(Dice& dice, int32_t x, int32_t y) {
  Particle record;
  record.x = x;
  record.y = y;
  record.colour = static_cast<int32_t>(dice.Word() & 0xFFFFFFu);
  record.kind = dice.Between(0, 8);
  if (dice.Chance(0.3)) {  // reserved words from a file travel with their record
    for (int32_t& word : record.reserved0) word = static_cast<int32_t>(dice.Word());
    for (int32_t& word : record.reserved1) word = static_cast<int32_t>(dice.Word());
  }
  return record;
}

SimulatedPair RandomRun(uint64_t seed, const Profile& profile) {
  Dice dice(seed);
  const int32_t width = dice.Between(1, 40);
  const int32_t height = dice.Between(1, 40);
  const int32_t cells = width * height;
  Options options;
  options.BGRBGColor = dice.Chance(0.5) ? 0 : 0x102030;
  options.AllowMixing = dice.Chance(0.3) ? 0 : dice.Between(1, 3);
  const uint32_t background = static_cast<uint32_t>(options.BGRBGColor);

  // Barriers and imported cells, then the grains' cells.
  const double barrierOdds = dice.Between(0, 15) / 100.0;
  const double importedOdds = dice.Between(0, 5) / 100.0;
  std::vector<int32_t> state(static_cast<std::size_t>(cells), CellEmpty);
  std::vector<std::size_t> grainCells;
  for (std::size_t i = 0; i < state.size(); ++i) {
    if (dice.Chance(barrierOdds)) {
      state[i] = CellBarrier;
    } else if (dice.Chance(importedOdds)) {
      state[i] = CellImported;
    } else if (dice.Chance(profile.grainDensity)) {
      grainCells.push_back(i);
    }
  }
  // Spouts number lower grains first; a game that has mixed or compacted has any order.
  if (dice.Chance(0.5)) {
    std::reverse(grainCells.begin(), grainCells.end());
  } else {
    for (std::size_t i = grainCells.size(); i > 1; --i) {
      std::swap(grainCells[i - 1],
                grainCells[static_cast<std::size_t>(dice.Between(0, static_cast<int32_t>(i) - 1))]);
    }
  }
  if (profile.room == TableRoom::Zero) grainCells.clear();

  // The records: the grains, with dead records and ghosts (live records whose cell no longer
  // names them, as spouts leave them) in between.
  std::vector<Particle> records;
  std::vector<std::size_t> recordCell;  // the cell a grain's record owns, or SIZE_MAX
  const double deadOdds = dice.Between(0, 40) / 100.0;
  const double ghostOdds = dice.Between(0, 15) / 100.0;
  for (std::size_t next = 0; next < grainCells.size();) {
    if (dice.Chance(deadOdds)) {
      records.push_back(RandomRecord(dice, kDeadX, MaybeFar(dice, dice.Between(-2, height + 1))));
      recordCell.push_back(SIZE_MAX);
    } else if (dice.Chance(ghostOdds)) {
      // Mostly inside the grid; now and then off it, as a damaged file could bring it.
      const bool off = dice.Chance(0.1);
      const int32_t x = off ? (dice.Chance(0.5) ? dice.Between(-3, -2) : width + dice.Between(0, 2))
                            : dice.Between(0, width - 1);
      const int32_t y = off ? dice.Between(-2, height + 2) : dice.Between(0, height - 1);
      const bool far = off && dice.Chance(0.5);
      records.push_back(far ? RandomRecord(dice, MaybeFar(dice, x), MaybeFar(dice, y))
                            : RandomRecord(dice, x, y));
      recordCell.push_back(SIZE_MAX);
    } else {
      const std::size_t cell = grainCells[next++];
      records.push_back(RandomRecord(dice, static_cast<int32_t>(cell % std::size_t(width)),
                                     static_cast<int32_t>(cell / std::size_t(width))));
      recordCell.push_back(cell);
    }
  }
  const int32_t count = static_cast<int32_t>(records.size());
  int32_t capacity = 0;
  switch (profile.room) {
    case TableRoom::Roomy:
      capacity = count + dice.Between(0, cells / 2 + 1);
      break;
    case TableRoom::Tight:
      capacity = count + dice.Between(0, 3);
      break;
    case TableRoom::Zero:
      capacity = 0;
      break;
    case TableRoom::Full:
      capacity = count;
      break;
  }

  SimulatedPair run{World(width, height, capacity),
                    {},
                    options,
                    RandomExtent(dice, width, height, profile.minimisedOdds)};
  World& world = run.core;
  for (std::size_t i = 0; i < state.size(); ++i) {
    world.CellGrid[i] = state[i];
    world.PixelGrid.Pixels()[i] = state[i] == CellBarrier    ? 0x0000FFu
                                  : state[i] == CellImported ? dice.Word() & 0xFFFFFFu
                                                             : background;
  }
  // Slots above ParticleCount hold stale copies; emission keeps their reserved words.
  for (int32_t slot = count + 1; slot <= capacity; ++slot) {
    if (dice.Chance(0.5)) {
      world.ParticleTable.Write(
          slot, RandomRecord(dice, dice.Between(-1, width - 1), dice.Between(0, height - 1)));
    }
  }
  for (int32_t slot = 1; slot <= count; ++slot) {
    const std::size_t index = static_cast<std::size_t>(slot - 1);
    const Particle& record = records[index];
    world.ParticleTable.Write(slot, record);
    if (recordCell[index] == SIZE_MAX) continue;
    world.CellGrid[recordCell[index]] = slot;
    // A cell shows its grain's colour, or one a mixing exchange has traded into it.
    world.PixelGrid.Pixels()[recordCell[index]] =
        dice.Chance(0.8) ? static_cast<uint32_t>(record.colour) : dice.Word() & 0xFFFFFFu;
  }
  // Cells naming slots above the capacity, as a lowered capacity leaves them.
  const int32_t aboveCapacity = dice.Chance(0.3) ? dice.Between(1, 4) : 0;
  for (int32_t n = 0; n < aboveCapacity; ++n) {
    const std::size_t cell = static_cast<std::size_t>(dice.Between(0, cells - 1));
    if (world.CellGrid[cell] != CellEmpty) continue;
    world.CellGrid[cell] = capacity + dice.Between(1, 5);
    world.PixelGrid.Pixels()[cell] = dice.Word() & 0xFFFFFFu;
  }
  world.ParticleCount = count;
  world.LiveCount = dice.Between(0, count);
  world.SideDirection = dice.Chance(0.5) ? 1 : -1;

  // Spouts: on the grid, on its last row (nothing below can be empty), off it, crossing its
  // edges, empty (x1 > x2), and overlapping the spout before.
  const bool manySpouts = profile.room == TableRoom::Tight || profile.room == TableRoom::Full;
  const int streams = manySpouts ? dice.Between(2, 8) : dice.Between(0, 5);
  for (int s = 0; s < streams; ++s) {
    Stream stream;
    switch (dice.Between(0, 5)) {
      case 0:
        stream.y = height - 1;
        break;
      case 1:
        stream.y = dice.Chance(0.5) ? -1 : height + dice.Between(0, 1);
        break;
      default:
        stream.y = dice.Between(0, height - 1);
        break;
    }
    stream.x1 = dice.Between(-4, width + 1);
    stream.x2 = stream.x1 + dice.Between(-2, 10);
    if (s > 0 && dice.Chance(0.25)) {
      const Stream& before = world.StreamTable.back();
      stream.y = before.y;
      stream.x1 = before.x1 + dice.Between(-3, 3);
      stream.x2 = before.x2 + dice.Between(-3, 3);
    }
    stream.colour = static_cast<int32_t>(dice.Word() & 0xFFFFFFu);
    stream.kind = dice.Between(0, 10);  // kinds are copied into the grains, whatever they are
    if (dice.Chance(0.2)) stream.reserved[3] = static_cast<int32_t>(dice.Word());
    world.StreamTable.push_back(stream);
  }

  run.literal = ToLiteral(world);
  return run;
}

// FNV-1a of a profile's name: each profile gets its own worlds, the same everywhere.
uint64_t NameSeed(const char* name) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (; *name != 0; ++name) hash = (hash ^ static_cast<unsigned char>(*name)) * 0x100000001B3ull;
  return hash;
}

// Both generators must stand at the same place in their sequence.
::testing::AssertionResult SameDraws(const Random& core, const Random& literal) {
  Random a = core;
  Random b = literal;
  if (a.Next() == b.Next()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the core and the literal step drew different numbers";
}

// Runs the literal compaction wherever the core leaves one out: it must change nothing.
class LiteralCompactionCheck : public CompactionObserver {
 public:
  void Skipped(const World& world) override {
    ++skipped;
    LiteralWorld literal = ToLiteral(world);
    LiteralCompactParticles(literal);
    EXPECT_TRUE(SameWorld(world, literal)) << "a compaction left out would have changed this";
  }
  int64_t skipped = 0;
};

class DifferentialTest : public ::testing::TestWithParam<Profile> {};

TEST_P(DifferentialTest, CoreMatchesLiteralStepAfterEveryHalfCycle) {
  const Profile& profile = GetParam();
  LiteralTally reached;
  LiteralCompactionCheck check;
  int64_t passesAgain = 0;  // compactions run after the first in a pass, by the core
  std::unique_ptr<ThreadPool> pool;
  if (profile.poolThreads > 0) pool = std::make_unique<ThreadPool>(profile.poolThreads);
  for (int w = 0; w < profile.worlds; ++w) {
    const uint64_t seed = NameSeed(profile.name) ^ (uint64_t(w) * 0x9E3779B97F4A7C15ull);
    SCOPED_TRACE("world " + std::to_string(w) + " (seed " + std::to_string(seed) + ")");
    SimulatedPair run = RandomRun(seed, profile);
    ASSERT_EQ(ValidateWorld(run.core), std::nullopt) << "the generator built an unsound world";
    Random coreRandom(seed);
    Random literalRandom(seed);
    Dice dice(~seed);
    for (int cycle = 0; cycle < profile.cycles; ++cycle) {
      SCOPED_TRACE("cycle " + std::to_string(cycle));
      if (dice.Chance(0.05)) {  // the window is resized, minimised or restored
        run.extent = RandomExtent(dice, run.core.Width(), run.core.Height(), profile.minimisedOdds);
      }
      MoveParticles(run.core, run.options, coreRandom, run.extent);
      LiteralMoveParticles(run.literal, run.options, literalRandom, run.extent);
      ASSERT_TRUE(SameWorld(run.core, run.literal)) << "after MoveParticles";
      ASSERT_TRUE(SameDraws(coreRandom, literalRandom)) << "after MoveParticles";
      const int64_t skippedBefore = check.skipped;
      const int64_t compactionsBefore = run.literal.tally.compactions;
      AddParticles(run.core, run.options, coreRandom, &check, pool.get());
      LiteralAddParticles(run.literal, run.options, literalRandom);
      ASSERT_TRUE(SameWorld(run.core, run.literal)) << "after AddParticles";
      if (::testing::Test::HasFailure()) return;
      const int64_t asked = run.literal.tally.compactions - compactionsBefore;
      passesAgain += std::max<int64_t>(asked - 1 - (check.skipped - skippedBefore), 0);
      ASSERT_TRUE(SameDraws(coreRandom, literalRandom)) << "after AddParticles";
      if (dice.Chance(0.05)) {  // the command "Compact Particle List"
        CompactParticles(run.core, pool.get());
        LiteralCompactParticles(run.literal);
        ASSERT_TRUE(SameWorld(run.core, run.literal)) << "after CompactParticles";
      }
      ASSERT_EQ(ValidateWorld(run.core), std::nullopt);
    }
    for (int64_t LiteralTally::*counter : profile.mustReach) {
      reached.*counter += run.literal.tally.*counter;
    }
  }
  for (int64_t LiteralTally::*counter : profile.mustReach) {
    EXPECT_GT(reached.*counter, 0) << "a path the profile is meant to exercise was never taken";
  }
  if (profile.mustSkip) {
    EXPECT_GT(check.skipped, 0) << "no compaction was left out";
    EXPECT_GT(passesAgain, 0) << "no orphaned grain made a pass compact again";
  }
}

// A seed whose generator draws these coins first.
uint64_t SeedDrawingCoins(const std::vector<int>& coins) {
  for (uint64_t seed = 1;; ++seed) {
    Random random(seed);
    if (std::all_of(coins.begin(), coins.end(), [&](int coin) { return random.Coin() == coin; }))
      return seed;
  }
}

struct SkipCase {
  const char* name;
  std::vector<int32_t> spoutColumns;  // one single-cell spout on row 0 for each, in table order
  std::vector<int> coins;             // the coin each spout cell draws
  int64_t skipped;                    // compactions the core must leave out
};

void PrintTo(const SkipCase& row, std::ostream* out) {
  *out << row.name;
}

class CompactionSkipTest : public ::testing::TestWithParam<SkipCase> {};

// A full table with three dead records: the first spout compacts and emits slot 3 at (0, 0), and
// the last finds the table full again.
TEST_P(CompactionSkipTest, LeavesOutOnlyCompactionsThatChangeNothing) {
  const SkipCase& row = GetParam();
  Options options;
  options.PMax = 5;
  World world(6, 4, 5);
  ClearPlayfield(world, options);
  world.SetCell(1, 0, CellBarrier);
  world.SetPixel(1, 0, 0xFF);
  const int32_t live[2][2] = {{5, 3}, {4, 3}};
  for (int32_t slot = 1; slot <= 5; ++slot) world.ParticleTable.Emit(slot, kDeadX, 0, 0, 0);
  for (int n = 0; n < 2; ++n) {
    const int32_t slot = n == 0 ? 1 : 5;
    world.ParticleTable.Emit(slot, live[n][0], live[n][1], 0x300 + slot, KindSand);
    world.SetCell(live[n][0], live[n][1], slot);
    world.SetPixel(live[n][0], live[n][1], 0x300u + static_cast<uint32_t>(slot));
  }
  world.ParticleCount = 5;
  for (const int32_t x : row.spoutColumns) {
    Stream stream;
    stream.x1 = stream.x2 = x;
    stream.colour = 0x40 + x;
    world.StreamTable.push_back(stream);
  }
  ASSERT_EQ(ValidateWorld(world), std::nullopt);
  LiteralWorld literal = ToLiteral(world);
  const uint64_t seed = SeedDrawingCoins(row.coins);
  Random coreRandom(seed);
  Random literalRandom(seed);
  LiteralCompactionCheck check;
  AddParticles(world, options, coreRandom, &check);
  LiteralAddParticles(literal, options, literalRandom);
  EXPECT_TRUE(SameWorld(world, literal));
  EXPECT_EQ(check.skipped, row.skipped);
  EXPECT_EQ(literal.tally.compactions, 2);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    WithinOnePass, CompactionSkipTest,
    ::testing::Values(
        // (0, 0) is cleared under slot 3 and emitted into again (slot 4): both records lie there,
        // and a compaction would write the later one, as the cell holds.
        SkipCase{"OrphanedCellFilledAgain", {0, 0, 0, 2, 3}, {1, 0, 1, 1, 1}, 1},
        // Slot 3 stays without its cell: the second compaction must give it back.
        SkipCase{"OrphanedCellLeftEmpty", {0, 0, 2, 4, 3}, {1, 0, 1, 1, 1}, 0},
        // Clearing the barrier at (1, 0) orphans nobody.
        SkipCase{"BarrierCleared", {0, 1, 2, 4, 3}, {1, 1, 1, 1, 1}, 1}),
    [](const ::testing::TestParamInfo<SkipCase>& row) { return std::string(row.param.name); });
// clang-format on

using T = LiteralTally;
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    RandomWorlds, DifferentialTest,
    ::testing::Values(
        Profile{.name = "Roomy", .room = TableRoom::Roomy, .grainDensity = 0.3,
                .minimisedOdds = 0.1, .worlds = 50, .cycles = 40,
                .mustReach = {&T::moves, &T::floorExits, &T::mixingDraws, &T::mixingIntoEmpty,
                              &T::emissions}},
        Profile{.name = "Dense", .room = TableRoom::Roomy, .grainDensity = 0.8,
                .minimisedOdds = 0.1, .worlds = 50, .cycles = 40,
                .mustReach = {&T::mixingExchanges, &T::mixingNotOwned, &T::mixingIntoEmpty}},
        Profile{.name = "TightTable", .room = TableRoom::Tight, .grainDensity = 0.4,
                .minimisedOdds = 0.1, .worlds = 90, .cycles = 40,
                .mustReach = {&T::compactions, &T::skippedEmissions, &T::emissions}},
        // Spouts over a dense world in a table without a spare slot: spout cells cleared under
        // live grains, grains leaving at the floor between compactions, mixing.
        Profile{.name = "FullTable", .room = TableRoom::Full, .grainDensity = 0.6,
                .minimisedOdds = 0.05, .worlds = 90, .cycles = 40,
                .mustReach = {&T::compactions, &T::skippedEmissions, &T::emissions,
                              &T::floorExits, &T::mixingExchanges},
                .mustSkip = true},
        // The same, compacting on threads: each takes a part of the slots in order, and the
        // cells a clear or another grain took from their records come after, in slot order.
        Profile{.name = "FullTableOnThreads", .room = TableRoom::Full, .grainDensity = 0.6,
                .minimisedOdds = 0.05, .worlds = 90, .cycles = 40,
                .mustReach = {&T::compactions, &T::skippedEmissions, &T::floorExits,
                              &T::mixingExchanges},
                .mustSkip = true, .poolThreads = 3},
        Profile{.name = "ZeroCapacity", .room = TableRoom::Zero, .grainDensity = 0.0,
                .minimisedOdds = 0.1, .worlds = 30, .cycles = 10,
                .mustReach = {&T::skippedEmissions}},
        Profile{.name = "Minimised", .room = TableRoom::Roomy, .grainDensity = 0.5,
                .minimisedOdds = 1.0, .worlds = 30, .cycles = 40,
                .mustReach = {&T::moves, &T::mixingExchanges, &T::emissions}}),
    [](const ::testing::TestParamInfo<Profile>& row) { return std::string(row.param.name); });
// clang-format on

}  // namespace
}  // namespace grainbox::testing
