// The simulation core's hot passes on a full-size playfield, each motion scenario measured by the
// core and by the literal step in the same run, so that every figure can be read as a ratio.
//
// Every benchmark reports the slots (or cells) it visits as items; "per_slot" is the time per
// visited slot. A scenario is built once, by the core, and the literal step starts from the same
// state converted record for record, so both see identical worlds and identical draws.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "oracle/literal_world.h"
#include "oracle/world_compare.h"
#include "world/emission.h"
#include "world/motion.h"
#include "world/parallel_motion.h"
#include "world/random.h"
#include "world/streams.h"
#include "world/thread_pool.h"
#include "world/world.h"

namespace grainbox {
namespace {

using testing::LiteralWorld;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kCapacity = 1000000;
// 520 full rows: 998,400 grains.
constexpr int32_t kPileRows = 520;
// The whole grid is visible and the floor falls on the barrier row at the bottom (row H - 1), so
// that grains come to rest on barrier cells instead of leaving.
constexpr ClientExtent kExtent{kWidth, kHeight + PlayfieldTop, false};
constexpr int32_t kBarrierRow = kHeight - 1;
constexpr uint64_t kSeed = 20261221;
constexpr uint32_t kBarrierPixel = 0x808080;

enum class Scenario { FreeFall, PileNoMixing, PileMixing, PileAged, PileAgedSpouts, MostlyDead };

// One scenario's starting state, held by the core and as literal records.
struct Snapshot {
  Scenario scenario;
  World core{0, 0, 0};
  LiteralWorld literal;
  Options options;
  // A measured step changes the state; it is put back (untimed) after this many steps, so that
  // every figure belongs to the scenario named and not to whatever the steps turned it into.
  int restoreEvery = 1;
  bool identical = false;  // the literal copy reads back as the core's state, byte for byte
};

uint32_t GrainColour(int32_t slot) {
  constexpr uint32_t kColours[4] = {0xC2B280, 0x3B3131, 0x1E90FF, 0x6B8E23};
  return kColours[slot % 4];
}

World EmptyPlayfield(const Options& options) {
  World world(kWidth, kHeight, kCapacity);
  ClearPlayfield(world, options);
  for (int32_t x = 0; x < kWidth; ++x) {
    world.SetCell(x, kBarrierRow, CellBarrier);
    world.SetPixel(x, kBarrierRow, kBarrierPixel);
  }
  return world;
}

void PlaceGrain(World& world, int32_t slot, int32_t x, int32_t y) {
  world.ParticleTable.Emit(slot, x, y, static_cast<int32_t>(GrainColour(slot)), slot % 4);
  world.SetCell(x, y, slot);
  world.SetPixel(x, y, GrainColour(slot));
}

// Full rows from `bottom` upwards, numbered as spouts number them: lower rows in lower slots,
// each row left to right. Rows wall to wall cannot slide, so with no empty cell below, a pile
// built this way is settled.
void FillRows(World& world, int32_t bottom, int32_t rows) {
  int32_t slot = world.ParticleCount;
  for (int32_t y = bottom; y > bottom - rows; --y) {
    for (int32_t x = 0; x < kWidth; ++x) PlaceGrain(world, ++slot, x, y);
  }
  world.ParticleCount = slot;
}

std::unique_ptr<Snapshot> Build(Scenario scenario) {
  auto snapshot = std::make_unique<Snapshot>();
  snapshot->scenario = scenario;
  Options& options = snapshot->options;
  options.AllowMixing = scenario == Scenario::PileMixing || scenario == Scenario::PileAged ||
                        scenario == Scenario::PileAgedSpouts;
  World world = EmptyPlayfield(options);
  switch (scenario) {
    case Scenario::FreeFall:
      // A block hanging from the top: every grain has the cell below it free by the time it is
      // visited. It lands after some 560 steps, so it is put back long before that.
      FillRows(world, kPileRows - 1, kPileRows);
      snapshot->restoreEvery = 400;
      break;
    case Scenario::PileNoMixing:
      FillRows(world, kBarrierRow - 1, kPileRows);
      snapshot->restoreEvery = 1 << 30;  // nothing moves
      break;
    case Scenario::PileMixing:
      FillRows(world, kBarrierRow - 1, kPileRows);
      snapshot->restoreEvery = 1;  // every step mixes the pile a little more
      break;
    case Scenario::PileAged:
    case Scenario::PileAgedSpouts: {
      // The same pile after 200 mixing steps: slot order no longer follows position.
      FillRows(world, kBarrierRow - 1, kPileRows);
      Random random(kSeed ^ 0xA6ED);
      for (int step = 0; step < 200; ++step) MoveParticles(world, options, random, kExtent);
      snapshot->restoreEvery = 10;  // ten more steps leave it as aged as it was
      if (scenario == Scenario::PileAged) break;
      // The four default spouts pour until the table is full of live grains (the floor is the
      // barrier row, so none dies): from then on every spout cell that draws 1 over two empty
      // cells finds the table full and compacts it, and compaction frees nothing.
      BuildKindTables(world, options);
      AddDefaultStreams(world, kExtent);
      while (world.ParticleCount < kCapacity) {
        MoveParticles(world, options, random, kExtent);
        AddParticles(world, options, random);
      }
      break;
    }
    case Scenario::MostlyDead: {
      // 1,000,000 slots of which 9 in 10 are dead, spread at random; the live tenth is a settled
      // pile of 52 rows, numbered bottom row first like the others. Mixing is off so that the
      // figure is the cost of passing over dead slots.
      constexpr int32_t kLiveRows = 52;
      const int32_t live = kLiveRows * kWidth;
      std::mt19937_64 engine(kSeed);
      int32_t placed = 0;
      int32_t slot = 0;
      for (; slot < kCapacity && placed < live; ++slot) {
        const bool isLive = static_cast<int64_t>(engine() % (kCapacity - slot)) < live - placed;
        if (!isLive) {
          world.ParticleTable.Emit(slot + 1, kDeadX, static_cast<int32_t>(engine() % kHeight), 0,
                                   0);
          continue;
        }
        const int32_t x = placed % kWidth;
        const int32_t y = kBarrierRow - 1 - placed / kWidth;
        PlaceGrain(world, slot + 1, x, y);
        ++placed;
      }
      for (; slot < kCapacity; ++slot) world.ParticleTable.Emit(slot + 1, kDeadX, 0, 0, 0);
      world.ParticleCount = kCapacity;
      snapshot->restoreEvery = 1 << 30;  // nothing moves
      break;
    }
  }
  snapshot->literal = testing::ToLiteral(world);
  snapshot->core = std::move(world);
  snapshot->identical = static_cast<bool>(testing::SameWorld(snapshot->core, snapshot->literal));
  return snapshot;
}

// Scenarios are large (a core and a literal copy of a 1,000,000-grain world each, 160 MB), so
// only the two used last are kept: the cycle benchmarks interleave a pile with and without spouts.
const Snapshot& SnapshotOf(Scenario scenario) {
  static std::unique_ptr<Snapshot> current;
  static std::unique_ptr<Snapshot> previous;
  if (current && current->scenario == scenario) return *current;
  std::swap(current, previous);
  if (!current || current->scenario != scenario) {
    current.reset();
    current = Build(scenario);
  }
  return *current;
}

void Move(World& world, const Options& options, Random& random) {
  MoveParticles(world, options, random, kExtent);
}
void Move(LiteralWorld& world, const Options& options, Random& random) {
  testing::LiteralMoveParticles(world, options, random, kExtent);
}
// A whole game cycle: the motion step and the emission pass.
void Cycle(World& world, const Options& options, Random& random) {
  MoveParticles(world, options, random, kExtent);
  AddParticles(world, options, random);
}
// The same with the compaction on a pool of every core; the motion step stays the slot-order
// one.
void CycleWithPool(World& world, const Options& options, Random& random) {
  static ThreadPool pool(0);
  MoveParticles(world, options, random, kExtent);
  AddParticles(world, options, random, nullptr, &pool);
}
// The banded step on every core, and the compaction on one thread or on the step's pool.
MotionThreads& EveryCore() {
  static MotionThreads threads(0);
  return threads;
}
template <bool kPool>
void BandedCycle(World& world, const Options& options, Random& random) {
  MoveParticlesParallel(world, options, random, kExtent, EveryCore());
  AddParticles(world, options, random, nullptr, kPool ? &EveryCore().Pool() : nullptr);
}
void Cycle(LiteralWorld& world, const Options& options, Random& random) {
  testing::LiteralMoveParticles(world, options, random, kExtent);
  testing::LiteralAddParticles(world, options, random);
}

void ReportSlots(benchmark::State& state, int64_t slots) {
  state.SetItemsProcessed(slots);
  state.counters["per_slot"] = benchmark::Counter(
      static_cast<double>(slots), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <typename WorldType, void (*kStep)(WorldType&, const Options&, Random&)>
void BM_Step(benchmark::State& state, Scenario scenario, WorldType Snapshot::*which) {
  const Snapshot& snapshot = SnapshotOf(scenario);
  if (!snapshot.identical) {
    state.SkipWithError("the core and the literal world differ at the start");
    return;
  }
  WorldType world = snapshot.*which;
  Random random(kSeed);
  int sinceRestore = 0;
  int64_t slots = 0;
  for (auto _ : state) {
    if (sinceRestore == snapshot.restoreEvery) {
      state.PauseTiming();
      world = snapshot.*which;
      random.Seed(kSeed);
      sinceRestore = 0;
      state.ResumeTiming();
    }
    slots += world.ParticleCount;
    kStep(world, snapshot.options, random);
    ++sinceRestore;
  }
  ReportSlots(state, slots);
}

// Bench registration by hand, so that the names read "MoveParticles/PileAged" and
// "LiteralMoveParticles/PileAged".
const bool kMotionRegistered = [] {
  const std::pair<const char*, Scenario> scenarios[] = {
      {"FreeFall", Scenario::FreeFall},
      {"PileNoMixing", Scenario::PileNoMixing},
      {"PileMixing", Scenario::PileMixing},
      {"PileAged", Scenario::PileAged},
      {"PileAgedSpouts", Scenario::PileAgedSpouts},
      {"MostlyDead", Scenario::MostlyDead},
  };
  for (const auto& [name, scenario] : scenarios) {
    benchmark::RegisterBenchmark(("MoveParticles/" + std::string(name)).c_str(),
                                 BM_Step<World, Move>, scenario, &Snapshot::core)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("LiteralMoveParticles/" + std::string(name)).c_str(),
                                 BM_Step<LiteralWorld, Move>, scenario, &Snapshot::literal)
        ->Unit(benchmark::kMillisecond);
  }
  // Whole cycles of the aged pile without spouts, and with the four default spouts pouring into
  // a table full of live grains, where every blocked emission asks for a compaction.
  const std::pair<const char*, Scenario> cycles[] = {
      {"PileAged", Scenario::PileAged},
      {"PileAgedSpouts", Scenario::PileAgedSpouts},
  };
  for (const auto& [name, scenario] : cycles) {
    benchmark::RegisterBenchmark(("GameCycle/" + std::string(name)).c_str(), BM_Step<World, Cycle>,
                                 scenario, &Snapshot::core)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("LiteralGameCycle/" + std::string(name)).c_str(),
                                 BM_Step<LiteralWorld, Cycle>, scenario, &Snapshot::literal)
        ->Unit(benchmark::kMillisecond);
  }
  for (const auto& [name, scenario] : cycles) {
    benchmark::RegisterBenchmark(("GameCycleCompactingOnThreads/" + std::string(name)).c_str(),
                                 BM_Step<World, CycleWithPool>, scenario, &Snapshot::core)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BandedGameCycle/" + std::string(name)).c_str(),
                                 BM_Step<World, BandedCycle<false>>, scenario, &Snapshot::core)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        ("BandedGameCycleCompactingOnThreads/" + std::string(name)).c_str(),
        BM_Step<World, BandedCycle<true>>, scenario, &Snapshot::core)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

// ---- Emission and table upkeep ----

// 1,000 spouts of 7 cells (the width CreateSpout gives them), 100 to a row on ten rows, over an
// empty playfield.
World ManySpoutsWorld(const Options& options) {
  World world = EmptyPlayfield(options);
  for (int32_t row = 0; row < 10; ++row) {
    for (int32_t column = 0; column < 100; ++column) {
      Stream stream;
      stream.x1 = column * 19;
      stream.x2 = stream.x1 + 6;
      stream.y = row * 100;
      stream.colour = static_cast<int32_t>(GrainColour(column));
      stream.kind = column % 4;
      world.StreamTable.push_back(stream);
    }
  }
  return world;
}

int64_t SpoutCells(const World& world) {
  int64_t cells = 0;
  for (std::size_t s = 1; s < world.StreamTable.size(); ++s) {
    cells += world.StreamTable[s].x2 - world.StreamTable[s].x1 + 1;
  }
  return cells;
}

// Without motion a spout cell alternates between emitting and clearing the grain it emitted, so
// the table fills by about a quarter grain per cell and cycle; it is emptied again long before
// it is full, so that the figure holds no compaction.
template <bool kLiteral>
void BM_AddParticles(benchmark::State& state) {
  const Options options;
  const World start = ManySpoutsWorld(options);
  const LiteralWorld literalStart = testing::ToLiteral(start);
  World world = start;
  LiteralWorld literal = literalStart;
  Random random(kSeed);
  const int64_t cellsPerPass = SpoutCells(start);
  int sinceRestore = 0;
  for (auto _ : state) {
    if (sinceRestore == 200) {
      state.PauseTiming();
      if constexpr (kLiteral) {
        literal = literalStart;
      } else {
        world = start;
      }
      sinceRestore = 0;
      state.ResumeTiming();
    }
    if constexpr (kLiteral) {
      testing::LiteralAddParticles(literal, options, random);
    } else {
      AddParticles(world, options, random);
    }
    ++sinceRestore;
  }
  ReportSlots(state, cellsPerPass * state.iterations());
}
BENCHMARK(BM_AddParticles<false>)->Name("AddParticles/ManySpouts")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddParticles<true>)
    ->Name("LiteralAddParticles/ManySpouts")
    ->Unit(benchmark::kMicrosecond);

// The settled pile with every grain dead at random with chance 1 in 2 (its cell cleared, as a
// grain that leaves or is erased leaves it), 998,400 slots in use.
World HalfDeadPile(const Options& options) {
  World world = EmptyPlayfield(options);
  FillRows(world, kBarrierRow - 1, kPileRows);
  std::mt19937_64 engine(kSeed);
  for (int32_t slot = 1; slot <= world.ParticleCount; ++slot) {
    if (engine() & 1) continue;
    const Particle record = world.ParticleTable.Read(slot);
    world.ClearCell(record.x, record.y, static_cast<uint32_t>(options.BGRBGColor));
    world.ParticleTable.Kill(slot);
  }
  return world;
}

template <bool kLiteral>
void BM_CompactParticles(benchmark::State& state) {
  const Options options;
  const World start = HalfDeadPile(options);
  const LiteralWorld literalStart = testing::ToLiteral(start);
  World world = start;
  LiteralWorld literal = literalStart;
  int64_t slots = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if constexpr (kLiteral) {
      literal = literalStart;
    } else {
      world = start;
    }
    state.ResumeTiming();
    slots += start.ParticleCount;
    if constexpr (kLiteral) {
      testing::LiteralCompactParticles(literal);
    } else {
      CompactParticles(world);
    }
  }
  ReportSlots(state, slots);
}
BENCHMARK(BM_CompactParticles<false>)
    ->Name("CompactParticles/HalfDead")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactParticles<true>)
    ->Name("LiteralCompactParticles/HalfDead")
    ->Unit(benchmark::kMillisecond);

// The aged pile in a table full of live grains, as the spouts left it: no record moves, and the
// pass rewrites every grain's cell and pixel in slot order, which mixing has scattered. Each pass
// starts from the pile as the motion step left it, its pixels traded.
template <bool kLiteral>
void BM_CompactFullTable(benchmark::State& state) {
  const Snapshot& snapshot = SnapshotOf(Scenario::PileAgedSpouts);
  World world = snapshot.core;
  LiteralWorld literal = snapshot.literal;
  int64_t slots = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if constexpr (kLiteral) {
      literal = snapshot.literal;
    } else {
      world = snapshot.core;
    }
    state.ResumeTiming();
    slots += world.ParticleCount;
    if constexpr (kLiteral) {
      testing::LiteralCompactParticles(literal);
    } else {
      CompactParticles(world);
    }
  }
  ReportSlots(state, slots);
}
BENCHMARK(BM_CompactFullTable<false>)
    ->Name("CompactParticles/FullAgedPile")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactFullTable<true>)
    ->Name("LiteralCompactParticles/FullAgedPile")
    ->Unit(benchmark::kMillisecond);

// The same pass on a pool of state.range(0) threads, the caller's included. As in a cycle, the
// step before it counted every record live, so the pass runs in cell order.
void BM_CompactFullTableOnThreads(benchmark::State& state) {
  const Snapshot& snapshot = SnapshotOf(Scenario::PileAgedSpouts);
  ThreadPool pool(static_cast<int>(state.range(0)));
  World world = snapshot.core;
  int64_t slots = 0;
  for (auto _ : state) {
    state.PauseTiming();
    world = snapshot.core;
    world.LiveCount = world.ParticleCount;
    state.ResumeTiming();
    slots += world.ParticleCount;
    CompactParticles(world, &pool);
  }
  ReportSlots(state, slots);
}
BENCHMARK(BM_CompactFullTableOnThreads)
    ->Name("CompactParticlesOnThreads/FullAgedPile")
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Every cell of the grid is visited; the pile's 998,400 grains are removed.
void BM_RemoveAllParticles(benchmark::State& state) {
  const Options options;
  World start = EmptyPlayfield(options);
  FillRows(start, kBarrierRow - 1, kPileRows);
  World world = start;
  for (auto _ : state) {
    state.PauseTiming();
    world = start;
    state.ResumeTiming();
    RemoveAllParticles(world, options);
  }
  ReportSlots(state, int64_t{kWidth} * kHeight * state.iterations());
}
BENCHMARK(BM_RemoveAllParticles)->Name("RemoveAllParticles/Pile")->Unit(benchmark::kMillisecond);

// The recolouring of a new background over the whole grid, on the pile; the background goes
// back and forth between two colours, so every pass changes the same cells.
void BM_RecolorPixels(benchmark::State& state) {
  const Options options;
  World world = EmptyPlayfield(options);
  FillRows(world, kBarrierRow - 1, kPileRows);
  uint32_t from = static_cast<uint32_t>(options.BGRBGColor);
  uint32_t to = 0x203040;
  for (auto _ : state) {
    RecolourPixels(world, from, to);
    std::swap(from, to);
    benchmark::ClobberMemory();
  }
  ReportSlots(state, int64_t{kWidth} * kHeight * state.iterations());
}
BENCHMARK(BM_RecolorPixels)->Name("RecolourPixels/FullGrid")->Unit(benchmark::kMillisecond);

// AnonHugePages of the whole process from /proc/self/smaps_rollup, in bytes (0 where unknown).
double AnonHugePageBytes() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string key;
  double kilobytes = 0;
  while (rollup >> key) {
    if (key == "AnonHugePages:") {
      rollup >> kilobytes;
      return kilobytes * 1024;
    }
    rollup.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return 0;
}

// What a full-size world holds in memory at the default capacity, beside the literal table's one
// 56-byte record per slot, and how much of it the system backs with huge pages.
void BM_WorldMemory(benchmark::State& state) {
  const double hugeBefore = AnonHugePageBytes();
  const Options options;
  World world = EmptyPlayfield(options);
  for (auto _ : state) benchmark::DoNotOptimize(world.ParticleTable.Capacity());
  const double hugeAfter = AnonHugePageBytes();
  const double gridBytes = static_cast<double>(world.PixelGrid.SizeInBytes() +
                                               world.CellGrid.capacity() * sizeof(int32_t));
  state.counters["table_bytes"] = static_cast<double>(world.ParticleTable.SizeInBytes());
  state.counters["literal_table_bytes"] =
      static_cast<double>((std::size_t{kCapacity} + 1) * sizeof(Particle));
  state.counters["grid_bytes"] = gridBytes;
  state.counters["huge_page_bytes"] = hugeAfter - hugeBefore;
}
BENCHMARK(BM_WorldMemory)->Name("World/Memory")->Iterations(1);

}  // namespace
}  // namespace grainbox
