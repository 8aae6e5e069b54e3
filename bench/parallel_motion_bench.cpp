// The banded motion step on a 3840 x 2160 aged pile of about 8,000,000 grains, on 1, 2, 4, 8 and
// every thread, against the slot-order step in the same run, and the memory's own limits on as
// many threads.
//
// "per_grain" is the time per visited slot. The banded runs also report "speedup" (the slot-order
// step's time per grain in this run over theirs) and "efficiency" (speedup over threads), when the
// slot-order benchmark has run before them, as it does in the order registered here.
// "RandomLines" reads 64-byte lines at random places of 512 MB, requested ahead as the steps
// request theirs, and "StreamRead" reads 1 GB in order: their "per_line" and "GB_per_s" on the
// same threads give the memory bound of a step that touches L random lines and B bytes in order
// a grain: L * per_line + B / GB_per_s (see bench/README.md).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/emission.h"
#include "world/motion.h"
#include "world/parallel_motion.h"
#include "world/random.h"
#include "world/thread_pool.h"
#include "world/world.h"

namespace grainbox {
namespace {

constexpr int32_t kWidth = 3840;
constexpr int32_t kHeight = 2160;
// 2,083 full rows: 7,998,720 grains, on a barrier row at the bottom, 76 rows of air above.
constexpr int32_t kPileRows = 2083;
constexpr int32_t kBarrierRow = kHeight - 1;
constexpr ClientExtent kExtent{kWidth, kHeight + PlayfieldTop, false};
constexpr uint64_t kSeed = 20270101;
// A step changes the pile; it is put back (untimed) after this many, as the other motion
// benchmarks do.
constexpr int kRestoreEvery = 10;

struct Pile {
  World world{0, 0, 0};
  Options options;
};

// The pile after 200 mixing steps: slot order no longer follows position. It is aged by the
// banded step on every core, which takes seconds where the slot-order step would take half a
// minute; both leave slot order as random.
const Pile& AgedPile() {
  static const std::unique_ptr<Pile> pile = [] {
    auto built = std::make_unique<Pile>();
    built->options.AllowMixing = 1;
    built->options.PMax = kPileRows * kWidth;
    World world(kWidth, kHeight, 0);
    ClearPlayfield(world, built->options);
    for (int32_t x = 0; x < kWidth; ++x) {
      world.SetCell(x, kBarrierRow, CellBarrier);
      world.SetPixel(x, kBarrierRow, 0x808080);
    }
    constexpr uint32_t kColours[4] = {0xC2B280, 0x3B3131, 0x1E90FF, 0x6B8E23};
    int32_t slot = 0;
    for (int32_t y = kBarrierRow - 1; y > kBarrierRow - 1 - kPileRows; --y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        ++slot;
        world.ParticleTable.Emit(slot, x, y, static_cast<int32_t>(kColours[slot % 4]), slot % 4);
        world.SetCell(x, y, slot);
        world.SetPixel(x, y, kColours[slot % 4]);
      }
    }
    world.ParticleCount = slot;
    MotionThreads threads(0);
    Random random(kSeed ^ 0xA6ED);
    for (int step = 0; step < 200; ++step) {
      MoveParticlesParallel(world, built->options, random, kExtent, threads);
    }
    built->world = std::move(world);
    return built;
  }();
  return *pile;
}

// The slot-order step's time per grain in this run, for the banded runs' speedup.
double slotOrderNsPerGrain = 0;

void Report(benchmark::State& state, int64_t grains) {
  state.SetItemsProcessed(grains);
  state.counters["per_grain"] = benchmark::Counter(
      static_cast<double>(grains), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Runs `step` on a copy of the aged pile, timing only the steps.
template <typename Step>
double TimeSteps(benchmark::State& state, Step step, int64_t& grains) {
  const Pile& pile = AgedPile();
  World world = pile.world;
  Random random(kSeed);
  int sinceRestore = 0;
  double seconds = 0;
  for (auto _ : state) {
    if (sinceRestore == kRestoreEvery) {
      state.PauseTiming();
      world = pile.world;
      random.Seed(kSeed);
      sinceRestore = 0;
      state.ResumeTiming();
    }
    grains += world.ParticleCount;
    const auto start = std::chrono::steady_clock::now();
    step(world, pile.options, random);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    seconds += took;
    state.SetIterationTime(took);
    ++sinceRestore;
  }
  return seconds;
}

void BM_SlotOrderStep(benchmark::State& state) {
  int64_t grains = 0;
  const double seconds = TimeSteps(
      state,
      [](World& world, const Options& options, Random& random) {
        MoveParticles(world, options, random, kExtent);
      },
      grains);
  if (grains > 0) slotOrderNsPerGrain = seconds * 1e9 / static_cast<double>(grains);
  Report(state, grains);
}

void BM_BandedStep(benchmark::State& state) {
  const int threadCount = static_cast<int>(state.range(0));
  MotionThreads threads(threadCount);
  int64_t grains = 0;
  const double seconds = TimeSteps(
      state,
      [&](World& world, const Options& options, Random& random) {
        MoveParticlesParallel(world, options, random, kExtent, threads);
      },
      grains);
  Report(state, grains);
  if (slotOrderNsPerGrain > 0 && grains > 0) {
    const double speedup = slotOrderNsPerGrain / (seconds * 1e9 / static_cast<double>(grains));
    state.counters["speedup"] = speedup;
    state.counters["efficiency"] = speedup / threads.Threads();
  }
  state.counters["threads"] = threads.Threads();
}

// Random 64-byte lines of a 512 MB block, each thread its own stream of places, requested 16
// ahead as the steps request theirs; "per_line" is the time per line of all threads together.
void BM_RandomLines(benchmark::State& state) {
  constexpr std::size_t kBytes = std::size_t{512} << 20;
  constexpr std::size_t kLines = kBytes / 64;
  constexpr std::size_t kPerTask = 1 << 16;
  static std::vector<uint64_t> block(kBytes / sizeof(uint64_t), 1);
  ThreadPool pool(static_cast<int>(state.range(0)));
  const int tasks = pool.Threads() * 16;
  std::atomic<uint64_t> sink{0};
  int64_t lines = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pool.Run(tasks, [&](int task, int) {
      uint64_t state64 = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(task + 1);
      std::size_t ahead[16];
      const auto next = [&] {
        state64 ^= state64 << 13;
        state64 ^= state64 >> 7;
        state64 ^= state64 << 17;
        return static_cast<std::size_t>(state64 % kLines) * 8;
      };
      for (std::size_t& at : ahead) at = next();
      uint64_t sum = 0;
      for (std::size_t n = 0; n < kPerTask; ++n) {
        const std::size_t at = ahead[n % 16];
        const std::size_t later = next();
        __builtin_prefetch(block.data() + later);
        ahead[n % 16] = later;
        sum += block[at];
      }
      sink.fetch_add(sum, std::memory_order_relaxed);
    });
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    lines += static_cast<int64_t>(tasks) * static_cast<int64_t>(kPerTask);
  }
  benchmark::DoNotOptimize(sink.load());
  state.counters["per_line"] = benchmark::Counter(
      static_cast<double>(lines), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 1 GB read in order, split over the threads.
void BM_StreamRead(benchmark::State& state) {
  constexpr std::size_t kWords = (std::size_t{1} << 30) / sizeof(uint64_t);
  static std::vector<uint64_t> block(kWords, 1);
  ThreadPool pool(static_cast<int>(state.range(0)));
  const int tasks = pool.Threads() * 8;
  std::atomic<uint64_t> sink{0};
  int64_t bytes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pool.Run(tasks, [&](int task, int) {
      const std::size_t share = kWords / static_cast<std::size_t>(tasks);
      const uint64_t* from = block.data() + share * static_cast<std::size_t>(task);
      uint64_t sum = 0;
      for (std::size_t n = 0; n < share; ++n) sum += from[n];
      sink.fetch_add(sum, std::memory_order_relaxed);
    });
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    bytes += static_cast<int64_t>(kWords * sizeof(uint64_t));
  }
  benchmark::DoNotOptimize(sink.load());
  state.counters["GB_per_s"] =
      benchmark::Counter(static_cast<double>(bytes) / 1e9, benchmark::Counter::kIsRate);
}

const bool kParallelRegistered = [] {
  const int every = ThreadPool::CoreCount();
  std::vector<int> counts = {1, 2, 4, 8};
  if (std::find(counts.begin(), counts.end(), every) == counts.end()) counts.push_back(every);
  benchmark::RegisterBenchmark("SlotOrderStep/AgedPile4K", BM_SlotOrderStep)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(20);
  for (const int threads : counts) {
    benchmark::RegisterBenchmark("BandedStep/AgedPile4K", BM_BandedStep)
        ->Arg(threads)
        ->ArgName("threads")
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(2.0);
  }
  for (const int threads : counts) {
    benchmark::RegisterBenchmark("RandomLines", BM_RandomLines)
        ->Arg(threads)
        ->ArgName("threads")
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark("StreamRead", BM_StreamRead)
        ->Arg(threads)
        ->ArgName("threads")
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  }
  return true;
}();

}  // namespace
}  // namespace grainbox
