// The frame's copy at a batch's end on a 3840 x 2160 playfield (33 MB): done by the simulation
// thread itself, as it was, against handed to the copier's helpers, where the simulation thread
// only starts it and the world stays lent until the copy ends. Read "asking_ms" (the asking
// thread's time) and "lent_ms" (how long a cycle or a hold that comes at once waits) as ratios
// of the copy on the asking thread in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "app/handoff/pixel_copier.h"

namespace grainbox {
namespace {

constexpr std::size_t kPixels = std::size_t{3840} * 2160;

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// The world's pixels, changed a little before every copy as cycles would.
struct Frames {
  Frames() : world(kPixels + 2, 0x123456), slot(kPixels) {}
  void Touch() {
    for (std::size_t i = 2; i < world.size(); i += 4096) ++world[i];
  }
  std::vector<uint32_t> world;  // two header words, as the pixel buffer has, then the pixels
  std::vector<uint32_t> slot;
};

void BM_FrameCopyOnTheSimulationThread(benchmark::State& state) {
  Frames frames;
  double asking = 0;
  for (auto _ : state) {
    state.PauseTiming();
    frames.Touch();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    CopyFramePixels(frames.slot.data(), frames.world.data() + 2, kPixels);
    asking += MsSince(start);
    benchmark::DoNotOptimize(frames.slot.data());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["asking_ms"] = asking / n;
  state.counters["lent_ms"] = asking / n;
}
BENCHMARK(BM_FrameCopyOnTheSimulationThread)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FrameCopyByHelpers(benchmark::State& state) {
  Frames frames;
  PixelCopier copier(static_cast<int>(state.range(0)));
  double asking = 0;
  double lent = 0;
  for (auto _ : state) {
    state.PauseTiming();
    frames.Touch();
    state.ResumeTiming();
    std::chrono::steady_clock::time_point done;
    const auto start = std::chrono::steady_clock::now();
    copier.Start(frames.slot.data(), frames.world.data() + 2, kPixels,
                 [&done] { done = std::chrono::steady_clock::now(); });
    asking += MsSince(start);
    copier.Wait();
    lent += std::chrono::duration<double, std::milli>(done - start).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["asking_ms"] = asking / n;
  state.counters["lent_ms"] = lent / n;
}
BENCHMARK(BM_FrameCopyByHelpers)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace grainbox
