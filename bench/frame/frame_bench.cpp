// The window's share of a timer tick: presenting a full-size frame on the real display beside a
// plain copy of the same bytes, and a whole tick of a 1,000,000-grain playfield split into the
// core's cycle, the caption and the frame. Needs a display (Xvfb will do): run it as
//   QT_QPA_PLATFORM=xcb grainbox-frame-bench
// With --program it measures the program itself instead: the real main window, as large as the
// screen, over an aged pile of 520 full rows, for --ticks=N timer periods (300) of --interval=MS
// ("TimerInterval", 25) with the cycles on their own thread and as many with the cycles on the
// window's thread, then the core's cycle alone on the same world (RunProgramBench); --spouts
// then does the same for the pile under the four default spouts with a full table. On a
// 1920 x 1400 screen with a window manager:
//   xvfb-run -s "-screen 0 1920x1400x24" sh -c 'openbox & sleep 1; grainbox-frame-bench --program'
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/caption.h"
#include "storage/game_file.h"
#include "storage/session.h"
#include "support/scratch_folder.h"
#include "ui/main_window.h"
#include "ui/playfield_view.h"
#include "ui/simulation_thread.h"
#include "world/emission.h"
#include "world/game_cycle.h"
#include "world/host.h"
#include "world/motion.h"
#include "world/null_host.h"
#include "world/options.h"
#include "world/parallel_motion.h"
#include "world/random.h"
#include "world/streams.h"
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

// ---- the program itself

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Max(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double NowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The ms/Cycle figure of a status caption, or a negative number.
double CaptionCycleMs(const QString& caption) {
  const qsizetype end = caption.indexOf(" ms/Cycle");
  if (end < 0) return -1;
  const qsizetype start = caption.lastIndexOf(' ', end - 1) + 1;
  return caption.mid(start, end - start).toDouble();
}

// The screen-wide aged pile: 520 full rows on a barrier row at y = 1079 (998,400 grains on a
// 1920-wide screen), aged with mixing; written as the session of a program folder. With
// `spouts`, the four default spouts then pour until the table of 1,000,000 is full of live
// grains (none dies: the floor is the barrier row), so that every spout cell that would emit
// finds the table full. `shape` can ask for other rows, another barrier row, and a tracer.
struct PileShape {
  int32_t rows = 520;
  int32_t barrierRow = 1079;
  // A tracer: the rightmost column is kept free of the pile by a barrier column beside it, and
  // one white grain at its top falls one row a cycle down that shaft, so that where it lies
  // counts the cycles run.
  bool tracer = false;
  int32_t capacity = 1000000;  // "PMax"
  int agingThreads = 1;        // above 1: aged with the parallel step, on that many threads
};
inline constexpr uint32_t kTracerColour = 0xFFFFFF;

void WriteAgedPileSession(const std::filesystem::path& base, int32_t width, int32_t height,
                          int agingCycles, bool spouts, PileShape shape = {}) {
  Options options;
  options.AllowMixing = 1;
  options.PMax = shape.capacity;
  World world(width, height, options.PMax);
  BuildKindTables(world, options);
  ClearPlayfield(world, options);
  const int32_t barrierRow = std::min(shape.barrierRow, height - 1);
  for (int32_t x = 0; x < width; ++x) {
    world.SetCell(x, barrierRow, CellBarrier);
    world.SetPixel(x, barrierRow, options.BGRBarrierColor);
  }
  const int32_t pileWidth = shape.tracer ? width - 2 : width;
  if (shape.tracer) {
    for (int32_t y = 0; y < barrierRow; ++y) {
      world.SetCell(width - 2, y, CellBarrier);
      world.SetPixel(width - 2, y, options.BGRBarrierColor);
    }
  }
  int32_t slot = 0;
  for (int32_t y = barrierRow - 1; y >= barrierRow - shape.rows && y >= 0; --y) {
    for (int32_t x = 0; x < pileWidth && slot < options.PMax; ++x) {
      ++slot;
      const int32_t kind = slot % kKindCount;
      const uint32_t colour = world.KindColourTable[static_cast<std::size_t>(kind)];
      world.ParticleTable.Emit(slot, x, y, static_cast<int32_t>(colour), kind);
      world.SetCell(x, y, slot);
      world.SetPixel(x, y, colour);
    }
  }
  world.ParticleCount = slot;
  Random random(11);
  const ClientExtent extent{width, height, false};
  std::unique_ptr<MotionThreads> threads;
  if (shape.agingThreads > 1) threads = std::make_unique<MotionThreads>(shape.agingThreads);
  const auto step = [&] {
    if (threads) {
      MoveParticlesParallel(world, options, random, extent, *threads);
    } else {
      MoveParticles(world, options, random, extent);
    }
  };
  for (int n = 0; n < agingCycles; ++n) step();
  // The tracer takes the table's last slot, after the spouts have filled the others, so that it
  // starts at the top of its shaft.
  const int32_t forTracer = shape.tracer ? 1 : 0;
  if (spouts) {
    AddDefaultStreams(world, extent);
    world.ParticleTable.Resize(options.PMax - forTracer);
    while (world.ParticleCount < world.ParticleTable.Capacity()) {
      step();
      AddParticles(world, options, random);
    }
    world.ParticleTable.Resize(options.PMax);
    slot = world.ParticleCount;
  }
  if (shape.tracer && slot < options.PMax) {
    ++slot;
    world.ParticleTable.Emit(slot, width - 1, 0, static_cast<int32_t>(kTracerColour), KindSand);
    world.SetCell(width - 1, 0, slot);
    world.SetPixel(width - 1, 0, kTracerColour);
    world.ParticleCount = slot;
  }
  std::filesystem::create_directories(base / "files");
  // Without the session the program would start on a fresh playfield and measure that instead.
  if (const WriteResult saved = SaveGame(SessionPath(base), world); !saved) {
    std::fprintf(stderr, "the pile could not be saved as the session: %s\n", saved.failure.c_str());
    std::exit(1);
  }
  std::printf("pile: %d grains on a %d x %d playfield, aged %d cycles%s%s\n", slot, width, height,
              agingCycles, spouts ? ", then the default spouts until the table was full" : "",
              shape.tracer ? ", a tracer at the top of the rightmost column" : "");
}

struct ProgramFigures {
  double cyclesPerSecond = 0;
  double captionMs = 0;     // median ms/Cycle of the captions shown
  double menuMedianMs = 0;  // from asking for a menu to its first paint
  double menuMaxMs = 0;
  double latencyMaxMs = 0;  // the window thread's longest wait for a zero-time timer
};

// Sees the first paint of a widget after it was asked for.
class PaintWatch : public QObject {
 public:
  std::function<void()> painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && painted) painted();
    return false;
  }
};

// Runs the window for `ticks` timer periods and measures what a player sees.
ProgramFigures MeasureProgram(MainWindow& window, int ticks) {
  ProgramFigures figures;
  std::vector<double> captions, menus, latencies;
  QString lastCaption;
  QTimer captionPoll;
  QObject::connect(&captionPoll, &QTimer::timeout, [&] {
    const QString caption = window.windowTitle();
    if (caption == lastCaption) return;
    lastCaption = caption;
    if (const double ms = CaptionCycleMs(caption); ms >= 0) captions.push_back(ms);
  });
  captionPoll.start(5);
  // Every 40 ms a zero-time timer, whose wait is the window thread's event latency.
  QTimer latencyProbe;
  QObject::connect(&latencyProbe, &QTimer::timeout, [&] {
    const double asked = NowMs();
    QTimer::singleShot(0, [&latencies, asked] { latencies.push_back(NowMs() - asked); });
  });
  latencyProbe.start(40);
  // Every 400 ms the settings menu is asked for, timed to its first paint, and closed again.
  QMenu* menu = window.SettingsMenu();
  double menuAsked = -1;
  PaintWatch watch;
  watch.painted = [&] {
    if (menuAsked < 0) return;
    menus.push_back(NowMs() - menuAsked);
    menuAsked = -1;
    QTimer::singleShot(20, menu, [menu] { menu->close(); });
  };
  menu->installEventFilter(&watch);
  QTimer menuProbe;
  QObject::connect(&menuProbe, &QTimer::timeout, [&] {
    if (menuAsked >= 0 || menu->isVisible()) return;
    menuAsked = NowMs();
    QTimer::singleShot(0, menu,
                       [&window, menu] { menu->popup(window.mapToGlobal(QPoint(200, 300))); });
  });
  menuProbe.start(400);

  const int64_t cyclesBefore = window.Simulation().CyclesRun();
  const double start = NowMs();
  const double length = static_cast<double>(ticks) * window.GameTimer().interval();
  while (NowMs() - start < length) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const double seconds = (NowMs() - start) / 1000;
  figures.cyclesPerSecond =
      static_cast<double>(window.Simulation().CyclesRun() - cyclesBefore) / seconds;
  menu->removeEventFilter(&watch);
  menu->close();
  figures.captionMs = Median(captions);
  figures.menuMedianMs = Median(menus);
  figures.menuMaxMs = Max(menus);
  figures.latencyMaxMs = Max(latencies);
  return figures;
}

// The core's cycle on the program's own world with nothing else running: the median in ms.
double MeasureCore(Game& game, int32_t width, int32_t height, int cycles) {
  std::vector<double> times;
  const ClientExtent extent{width, height, false};
  for (int n = 0; n < cycles; ++n) {
    const double start = NowMs();
    MoveParticles(game.world, game.options, game.random, extent);
    AddParticles(game.world, game.options, game.random);
    times.push_back(NowMs() - start);
  }
  return Median(times);
}

void PrintFigures(const char* name, const ProgramFigures& f, double coreMs, int interval) {
  const double allowed = std::min(1000.0 / interval, 1000.0 / coreMs);
  std::printf(
      "%s: %.1f cycles/s = %.0f %% of min(1000 / interval, 1000 / core) = %.1f; caption %.1f "
      "ms/Cycle = %.2f x core; menu to its first paint median %.1f ms, max %.1f ms; "
      "event latency max %.1f ms\n",
      name, f.cyclesPerSecond, 100 * f.cyclesPerSecond / allowed, allowed, f.captionMs,
      f.captionMs / coreMs, f.menuMedianMs, f.menuMaxMs, f.latencyMaxMs);
}

void RunEventsFor(std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

// The threaded and the serial figures of one pile, and the core's cycle on the same world.
struct PileFigures {
  ProgramFigures threaded;
  ProgramFigures serial;
  double coreMs = 0;
};

PileFigures MeasurePile(int ticks, int interval, bool spouts) {
  const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
  const int32_t width = std::max(1, screen.width());
  const int32_t height = std::max(1, screen.height());
  testing::ScratchFolder folder;
  WriteAgedPileSession(folder.Path(), width, height, 150, spouts);
  testing::WriteText(folder / "grainbox.ini",
                     "[All]\nLeft= 0\nTop= 0\nWidth= " + std::to_string(width) + "\nHeight= " +
                         std::to_string(height) + "\nShowStatus= 1\nGameSpeed= 1\nTimerInterval= " +
                         std::to_string(interval) + "\nAutoSave= 0\n");
  Game game(width, height, folder.Path(), folder / "grainbox.ini");
  MainWindow window(game);
  window.Start();
  RunEventsFor(std::chrono::seconds(2));
  const QRect visible = window.Playfield()->visibleRegion().boundingRect();
  std::printf("window client %d x %d, playfield shown %d x %d, %d ticks of %d ms a mode\n",
              window.width(), window.height(), visible.width(), visible.height(), ticks, interval);
  std::fflush(stdout);

  // The machine's speed drifts within minutes, so the core's cycle is measured right before and
  // right after each mode, on the same world, with the timer stopped and the world held, and
  // each mode is held against the mean of the two.
  const auto measureCore = [&] {
    window.GameTimer().stop();
    window.Simulation().Runner().WaitUntilIdle();
    double ms = 0;
    {
      const WorldHold hold(window.Simulation().Runner());
      ms = MeasureCore(game, width, height, 40);
    }
    window.GameTimer().start();
    return ms;
  };
  PileFigures figures;
  const double coreBefore = measureCore();
  figures.threaded = MeasureProgram(window, ticks);
  const double coreBetween = measureCore();
  // The same window with the cycles, the frame's copy and its painting one after the other on
  // the window's thread, as the program ran before it had a simulation thread.
  window.GameTimer().stop();
  window.Simulation().Runner().WaitUntilIdle();
  window.Simulation().SetSerial(true);
  window.GameTimer().start();
  figures.serial = MeasureProgram(window, ticks);
  const double coreAfter = measureCore();
  window.Stop();
  figures.coreMs = (coreBefore + coreAfter) / 2;
  std::printf(
      "core: %.2f, %.2f, %.2f ms a cycle before, between and after the two modes (medians of 40 "
      "on the same world, nothing else running)\n",
      coreBefore, coreBetween, coreAfter);
  PrintFigures("cycles on their own thread", figures.threaded, (coreBefore + coreBetween) / 2,
               interval);
  PrintFigures("cycles on the window's thread", figures.serial, (coreBetween + coreAfter) / 2,
               interval);
  std::printf("own thread / window's thread: %.2f x the cycles a second\n",
              figures.threaded.cyclesPerSecond / std::max(1e-9, figures.serial.cyclesPerSecond));
  std::fflush(stdout);
  return figures;
}

// With `spouts`, the pile without spouts and then the pile under the spouts with a full table,
// in one run, and the second's figures as ratios of the first's.
int RunProgramBench(int ticks, int interval, bool spouts) {
  const PileFigures pile = MeasurePile(ticks, interval, false);
  if (!spouts) return 0;
  const PileFigures full = MeasurePile(ticks, interval, true);
  std::printf(
      "full table under the spouts / pile alone: %.2f x the cycles a second (own thread), "
      "%.2f x the core's ms a cycle\n",
      full.threaded.cyclesPerSecond / std::max(1e-9, pile.threaded.cyclesPerSecond),
      full.coreMs / std::max(1e-9, pile.coreMs));
  return 0;
}

}  // namespace
}  // namespace grainbox

int main(int argc, char** argv) {
  bool program = false;
  int ticks = 300;
  int interval = 25;
  bool spouts = false;
  // --write-session=FOLDER: only the aged pile with its tracer, as the session of that program
  // folder, for the real program to be started on (see bench/README.md); with --width=W,
  // --height=H, --rows=N, --barrier=ROW, --pmax=N, --aging=CYCLES, --aging-threads=T, and
  // --spouts for the default spouts poured until the table is full.
  std::string sessionFolder;
  int32_t width = 3840;
  int32_t height = 2160;
  int aging = 150;
  grainbox::PileShape shape;
  shape.tracer = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&arg](const char* name) {
      return arg.rfind(name, 0) == 0 ? std::atoi(arg.c_str() + std::strlen(name)) : -1;
    };
    if (arg == "--program") program = true;
    if (arg == "--spouts") spouts = true;
    if (value("--ticks=") >= 0) ticks = std::max(1, value("--ticks="));
    if (value("--interval=") >= 0) interval = std::max(1, value("--interval="));
    if (arg.rfind("--write-session=", 0) == 0) sessionFolder = arg.substr(16);
    if (value("--width=") > 0) width = value("--width=");
    if (value("--height=") > 0) height = value("--height=");
    if (value("--rows=") > 0) shape.rows = value("--rows=");
    if (value("--barrier=") > 0) shape.barrierRow = value("--barrier=");
    if (value("--pmax=") > 0) shape.capacity = value("--pmax=");
    if (value("--aging=") >= 0) aging = value("--aging=");
    if (value("--aging-threads=") > 0) shape.agingThreads = value("--aging-threads=");
  }
  if (!sessionFolder.empty()) {
    grainbox::WriteAgedPileSession(sessionFolder, width, height, aging, spouts, shape);
    return 0;
  }
  QApplication app(argc, argv);
  if (program) return grainbox::RunProgramBench(ticks, interval, spouts);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
