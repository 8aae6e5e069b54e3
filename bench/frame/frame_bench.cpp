// The window's share of a timer tick: presenting a full-size frame on the real display beside a
// plain copy of the same bytes, and a whole tick of a 1,000,000-grain playfield split into the
// core's cycle, the caption and the frame. Needs a display (Xvfb will do): run it as
//   QT_QPA_PLATFORM=xcb grainbox-frame-bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstring>
#include <memory>
#include <vector>

#include "display/caption.h"
#include "shell/playfield_view.h"
#include "storage/options.h"
#include "world/emission.h"
#include "world/game_cycle.h"
#include "world/host.h"
#include "world/random.h"
#include "world/world.h"

namespace grainbox {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// A window showing the whole playfield, as a maximised main window on a 1920 x 1080 screen would.
struct FrameWindow {
  explicit FrameWindow(const PixelBuffer& buffer)
      : view(buffer.Width(), buffer.Height(), &top),
        frame(reinterpret_cast<const uchar*>(buffer.Pixels()), buffer.Width(), buffer.Height(),
              static_cast<qsizetype>(buffer.Width()) * 4, QImage::Format_RGB32) {
    top.setGeometry(0, 0, kWidth, kHeight);
    view.move(0, 0);
    top.show();
    QApplication::processEvents();
  }
  void Present() { view.Present(frame); }
  QWidget top;
  PlayfieldView view;
  QImage frame;  // the buffer itself, wrapped
};

void BM_PlainCopyOfAFrame(benchmark::State& state) {
  std::vector<uint32_t> from(static_cast<std::size_t>(kWidth) * kHeight, 0x123456);
  std::vector<uint32_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(from.size() * sizeof(uint32_t)));
}
BENCHMARK(BM_PlainCopyOfAFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PresentFrame(benchmark::State& state) {
  PixelBuffer buffer(kWidth, kHeight);
  for (std::size_t i = 0; i < buffer.PixelCount(); ++i) {
    buffer.Pixels()[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu;
  }
  FrameWindow window(buffer);
  for (auto _ : state) {
    window.Present();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(buffer.PixelCount() * sizeof(uint32_t)));
}
BENCHMARK(BM_PresentFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

// The window's side of a tick: the caption after each cycle and the frame at the end, timed
// apart from the core's cycle.
class TimingHost : public Host {
 public:
  TimingHost(FrameWindow& window, World& world, const Options& options, const GameClock& clock)
      : window_(window), world_(world), options_(options), clock_(clock) {
    counter_.start();
  }
  void PlaySound(std::string_view) override {}
  void UpdateCaption() override {
    const int64_t start = counter_.nsecsElapsed();
    window_.top.setWindowTitle(QString::fromStdString(StatusCaption(options_, world_, clock_)));
    captionNs += counter_.nsecsElapsed() - start;
  }
  void PresentFrame() override {
    const int64_t start = counter_.nsecsElapsed();
    window_.Present();
    frameNs += counter_.nsecsElapsed() - start;
  }
  int64_t ReadCounter() override { return counter_.nsecsElapsed(); }
  ClientExtent Extent() override { return {kWidth, kHeight + PlayfieldTop, false}; }

  int64_t captionNs = 0;
  int64_t frameNs = 0;

 private:
  FrameWindow& window_;
  World& world_;
  const Options& options_;
  const GameClock& clock_;
  QElapsedTimer counter_;
};

void BM_TickOfAMillionGrains(benchmark::State& state) {
  Options options;
  options.ShowStatus = 1;
  World world(kWidth, kHeight, options.PMax);
  FrameWindow window(world.PixelGrid);
  ClearPlayfield(world, options);
  // A pile of 1,000,000 grains in the lower rows, on a barrier floor.
  int32_t slot = 0;
  for (int32_t y = kHeight - 2; y >= 0 && slot < 1000000; --y) {
    for (int32_t x = 0; x < kWidth && slot < 1000000; ++x) {
      ++slot;
      world.ParticleTable.Emit(slot, x, y, 0xC2B280, KindSand);
      world.SetCell(x, y, slot);
      world.SetPixel(x, y, 0xC2B280);
    }
  }
  for (int32_t x = 0; x < kWidth; ++x) {
    world.SetCell(x, kHeight - 1, CellBarrier);
    world.SetPixel(x, kHeight - 1, 0x0000FF);
  }
  world.ParticleCount = slot;
  Random random(7);
  GameClock clock;
  clock.CounterFrequency = 1'000'000'000;
  TimingHost host(window, world, options, clock);
  int64_t cycleNs = 0;
  for (auto _ : state) {
    RunTimerTick(world, options, random, clock, host);
    cycleNs += clock.CycleEnd - clock.CycleStart;
  }
  const double ticks = static_cast<double>(state.iterations());
  const double total = static_cast<double>(cycleNs + host.captionNs + host.frameNs);
  state.counters["cycle_ms"] = static_cast<double>(cycleNs) / ticks / 1e6;
  state.counters["caption_ms"] = static_cast<double>(host.captionNs) / ticks / 1e6;
  state.counters["frame_ms"] = static_cast<double>(host.frameNs) / ticks / 1e6;
  state.counters["cycle_share"] = total > 0 ? static_cast<double>(cycleNs) / total : 0;
}
BENCHMARK(BM_TickOfAMillionGrains)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace grainbox

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
