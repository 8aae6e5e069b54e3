// The simulation thread's side of the game cycle, and the events it posts to the window.
#include "ui/simulation_thread.h"

#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/caption.h"
#include "world/game_cycle.h"

namespace grainbox {
namespace {

// Copies `count` pixels with stores that bypass the caches: the frame is read by the window's
// thread, not by this one, whose caches should keep the grids for the next cycle. The world's
// pixels carry 0 in their top byte, where Format_RGB32 wants 0xFF: a window system whose
// surfaces have an alpha channel (Wayland's) shows a 0 there as fully transparent. The copy sets
// the byte on the way, for free beside the memory traffic.
void CopyPixels(uint32_t* to, const uint32_t* from, std::size_t count) {
  constexpr uint32_t kOpaque = 0xFF000000u;
  std::size_t done = 0;
#if defined(__SSE2__)
  if (reinterpret_cast<std::uintptr_t>(to) % 16 == 0) {
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    for (; done + 4 <= count; done += 4) {
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done));
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + done), _mm_or_si128(four, opaque));
    }
    _mm_sfence();
  }
#endif
  for (; done < count; ++done) to[done] = from[done] | kOpaque;
}

}  // namespace

// What a cycle on the simulation thread asks of its surroundings: the client size taken at the
// batch's start, the steady clock, and a caption that is posted rather than set.
class SimulationThread::CycleHost final : public Host {
 public:
  explicit CycleHost(SimulationThread& owner) : owner_(owner) {}
  void PlaySound(std::string_view) override {}
  void UpdateCaption() override {
    const Game& game = owner_.game_;
    if (game.options.ShowStatus == 0) return;
    owner_.PostCaption(QString::fromStdString(StatusCaption(game.options, game.world, game.clock)));
  }
  void PresentFrame() override {}
  int64_t ReadCounter() override { return owner_.ReadCounter(); }
  ClientExtent Extent() override { return batchExtent; }

  ClientExtent batchExtent;

 private:
  SimulationThread& owner_;
};

SimulationThread::SimulationThread(Game& game, std::function<void(QImage&)> showFrame,
                                   std::function<void(const QString&)> showCaption)
    : game_(game),
      showFrame_(std::move(showFrame)),
      showCaption_(std::move(showCaption)),
      host_(std::make_unique<CycleHost>(*this)) {
  for (QImage& slot : slots_) {
    slot = QImage(game.world.Width(), game.world.Height(), QImage::Format_RGB32);
    slot.fill(Qt::black);
  }
  runner_ = std::make_unique<BatchRunner>(*this);
}

SimulationThread::~SimulationThread() {
  Stop();
}

void SimulationThread::Tick(ClientExtent extent) {
  {
    const std::lock_guard lock(extentMutex_);
    extent_ = extent;
  }
  if (!serial_) {
    runner_->Tick();
    return;
  }
  const int64_t cycles = BeginBatch();
  for (int64_t n = 0; n < cycles && RunCycle(); ++n) {
  }
  EndBatch();
}

void SimulationThread::Stop() {
  runner_->Hold();
  runner_->Shutdown();
}

void SimulationThread::StepOnce(ClientExtent extent) {
  host_->batchExtent = extent;
  RunGameCycle(game_.world, game_.options, game_.random, game_.clock, *host_);
  cyclesRun_.fetch_add(1, std::memory_order_relaxed);
  EndBatch();
}

int64_t SimulationThread::ReadCounter() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                              origin_)
      .count();
}

void SimulationThread::DiscardCaption() {
  const std::lock_guard lock(captionMutex_);
  caption_.reset();
}

int64_t SimulationThread::BeginBatch() {
  {
    const std::lock_guard lock(extentMutex_);
    host_->batchExtent = extent_;
  }
  // "GameSpeed" is read once per batch; a pause under way ends the batch in RunCycle.
  return game_.options.PlayGame != 0 ? game_.options.GameSpeed : 0;
}

bool SimulationThread::RunCycle() {
  if (game_.options.PlayGame == 0) return false;
  RunGameCycle(game_.world, game_.options, game_.random, game_.clock, *host_);
  cyclesRun_.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void SimulationThread::EndBatch() {
  // The whole picture, so that the zoom and the copy see the playfield beyond the window too.
  QImage& slot = slots_[static_cast<std::size_t>(frames_.WriterSlot())];
  const PixelBuffer& pixels = game_.world.PixelGrid;
  CopyPixels(reinterpret_cast<uint32_t*>(slot.bits()), pixels.Pixels(), pixels.PixelCount());
  frames_.Publish();
  if (!framePosted_.exchange(true)) {
    QMetaObject::invokeMethod(
        &receiver_, [this] { DeliverFrame(); }, Qt::QueuedConnection);
  }
}

void SimulationThread::PostCaption(QString text) {
  {
    const std::lock_guard lock(captionMutex_);
    caption_ = std::move(text);
  }
  if (!captionPosted_.exchange(true)) {
    QMetaObject::invokeMethod(
        &receiver_, [this] { DeliverCaption(); }, Qt::QueuedConnection);
  }
}

void SimulationThread::DeliverFrame() {
  // Cleared before taking, so that a frame published from now on posts again.
  framePosted_.store(false);
  if (frames_.TakeNewest()) showFrame_(slots_[static_cast<std::size_t>(frames_.ReaderSlot())]);
}

void SimulationThread::DeliverCaption() {
  captionPosted_.store(false);
  std::optional<QString> text;
  {
    const std::lock_guard lock(captionMutex_);
    text.swap(caption_);
  }
  if (text) showCaption_(*text);
}

}  // namespace grainbox
