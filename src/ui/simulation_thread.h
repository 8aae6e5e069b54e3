// The game's cycles on a thread of their own, joined to the window: each timer tick starts a
// batch of "GameSpeed" cycles there, and the caption after each cycle and a copy of the picture
// after each batch, made by helper threads, come back to the window's thread as posted events.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "app/game.h"
#include "app/handoff/batch_runner.h"
#include "app/handoff/frame_exchange.h"
#include "app/handoff/pixel_copier.h"
#include "world/parallel_motion.h"

namespace grainbox {

// Who owns what: the world, the random generator and the clock belong to the simulation thread
// while a batch runs, and to the window's thread while it holds them (Runner().Hold(), which
// waits for the end of the cycle under way) or while no batch runs. The options are written only
// by the window's thread, and only while it holds the world, so the cycles read them freely.
// Nothing on the simulation thread calls a widget.
class SimulationThread final : public BatchWork {
 public:
  // Cycles over `game`. `showFrame` gets each new frame, a picture of the whole playfield that
  // stays unchanged until the next call; `showCaption` gets the newest status caption. Both are
  // called on the thread that made this object, from its event loop.
  SimulationThread(Game& game, std::function<void(QImage&)> showFrame,
                   std::function<void(const QString&)> showCaption);
  ~SimulationThread() override;
  SimulationThread(const SimulationThread&) = delete;
  SimulationThread& operator=(const SimulationThread&) = delete;

  // A timer tick. `extent` is the window's client size, which the batch's cycles use.
  void Tick(ClientExtent extent);
  // The window's side of the hand-off: holding the world, lifting holds around nested loops.
  BatchRunner& Runner() { return *runner_; }
  // Waits for the cycle under way, if any, and runs no further cycle or frame: the world is the
  // window's from then on, as of the last whole cycle.
  void Stop();
  // One cycle now, on the window's thread, which must hold the world: the cycle a batch runs,
  // with its caption, then the frame of the world it leaves, both posted as a batch posts them.
  // The window's single step; "PlayGame" is not looked at.
  void StepOnce(ClientExtent extent);

  // The clock the cycles are timed with: nanoseconds of a steady clock. Any thread.
  int64_t ReadCounter() const;
  // Frames published before now will not be shown (the playfield was blanked since), and a
  // caption posted before now is not set (the caption was set since).
  void DiscardFrames() { frames_.DiscardPublished(); }
  void DiscardCaption();

  // For the benchmark: the batches run on the window's thread inside Tick, one after the
  // other with the frame, as they would without a simulation thread.
  void SetSerial(bool serial) { serial_ = serial; }
  // Cycles run so far. Any thread.
  int64_t CyclesRun() const { return cyclesRun_.load(std::memory_order_relaxed); }
  // The cycles run when the frame last given to `showFrame` was made. Window's thread.
  int64_t ShownFrameCycles() const {
    return slotCycles_[static_cast<std::size_t>(frames_.ReaderSlot())];
  }

  // BatchWork, called by the runner on the simulation thread.
  int64_t BeginBatch() override;
  bool RunCycle() override;
  void EndBatch() override;

 private:
  class CycleHost;

  // How many threads copy each frame.
  static int FrameCopyThreads();
  // On a copier's thread once the frame is whole: it becomes the newest, and the world is given
  // back.
  void PublishFrame();
  void PostCaption(QString text);
  void DeliverFrame();
  void DeliverCaption();

  Game& game_;
  std::function<void(QImage&)> showFrame_;
  std::function<void(const QString&)> showCaption_;
  const std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
  std::unique_ptr<CycleHost> host_;
  // The banded step's threads, one for every core, made once; the cycles use them while
  // "ParallelMotion" is set, and the compaction always.
  MotionThreads motion_{0};
  // The three frame slots of the exchange: whole pictures that own their pixels, so that a
  // picture someone keeps a copy of is never written under them (QImage copies on write).
  std::array<QImage, 3> slots_;
  // The cycles run when each slot's frame was made: written with the frame, before it is
  // published, and read by the window once it took the slot.
  std::array<int64_t, 3> slotCycles_{};
  FrameExchange frames_;
  std::mutex extentMutex_;
  ClientExtent extent_;  // the newest tick's client size
  std::mutex captionMutex_;
  std::optional<QString> caption_;  // the newest caption not yet set
  std::atomic<bool> framePosted_{false};
  std::atomic<bool> captionPosted_{false};
  std::atomic<int64_t> cyclesRun_{0};
  bool serial_ = false;
  QObject receiver_;  // the posted events' target, on the window's thread
  std::unique_ptr<BatchRunner> runner_;
  PixelCopier copier_;  // last: destroyed first, once no copy is under way (Stop waits for it)
};

}  // namespace grainbox
