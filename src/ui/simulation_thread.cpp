// The simulation thread's side of the game cycle, and the events it posts to the window.
#include "ui/simulation_thread.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "app/caption.h"
#include "world/game_cycle.h"

namespace grainbox {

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
      host_(std::make_unique<CycleHost>(*this)),
      copier_(FrameCopyThreads()) {
  for (QImage& slot : slots_) {
    slot = QImage(game.world.Width(), game.world.Height(), QImage::Format_RGB32);
    slot.fill(Qt::black);
  }
  runner_ = std::make_unique<BatchRunner>(*this);
}

int SimulationThread::FrameCopyThreads() {
  // A copy is bound by memory, not by arithmetic: a few cores reach what the memory gives.
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 3, 1, 4);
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
  RunGameCycle(game_.world, game_.options, game_.random, game_.clock, *host_, &motion_);
  cyclesRun_.fetch_add(1, std::memory_order_relaxed);
  EndBatch();
  // The caller goes on holding the world, and may change it.
  copier_.Wait();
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
  RunGameCycle(game_.world, game_.options, game_.random, game_.clock, *host_, &motion_);
  cyclesRun_.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void SimulationThread::EndBatch() {
  // The whole picture, so that the zoom and the copy see the playfield beyond the window too.
  // The copiers' threads copy it while the world is lent to them: this thread is free at once,
  // and the next cycle or hold waits for the copy only when it comes before the copy's end.
  QImage& slot = slots_[static_cast<std::size_t>(frames_.WriterSlot())];
  slotCycles_[static_cast<std::size_t>(frames_.WriterSlot())] = CyclesRun();
  auto* const to = reinterpret_cast<uint32_t*>(slot.bits());
  const PixelBuffer& pixels = game_.world.PixelGrid;
  runner_->Lend();
  copier_.Start(to, pixels.Pixels(), pixels.PixelCount(), [this] { PublishFrame(); });
  if (serial_) copier_.Wait();
}

void SimulationThread::PublishFrame() {
  frames_.Publish();
  if (!framePosted_.exchange(true)) {
    QMetaObject::invokeMethod(
        &receiver_, [this] { DeliverFrame(); }, Qt::QueuedConnection);
  }
  runner_->GiveBack();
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
