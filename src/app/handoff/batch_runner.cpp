// The batch runner's thread and its hand-off with the window's thread.
#include "app/handoff/batch_runner.h"

namespace grainbox {

// The thread enters Loop at once and sleeps there until a tick asks for a batch.
BatchRunner::BatchRunner(BatchWork& work) : work_(work), thread_([this] { Loop(); }) {}

BatchRunner::~BatchRunner() {
  Shutdown();
}

void BatchRunner::Tick() {
  const std::lock_guard lock(mutex_);
  if (shutdown_) return;
  if (batchActive_) {
    // A flag, not a count: three ticks during one batch leave a single batch to follow.
    pending_ = true;
  } else if (!startRequested_) {
    startRequested_ = true;
    changed_.notify_all();
  }
}

void BatchRunner::DropPendingTick() {
  const std::lock_guard lock(mutex_);
  pending_ = false;
}

void BatchRunner::Hold() {
  std::unique_lock lock(mutex_);
  // Counted before the wait, so CallWork already refuses the next call; otherwise cycles could
  // keep starting while this thread waits.
  ++holds_;
  changed_.wait(lock, [this] { return !inWork_ && loans_ == 0; });
}

void BatchRunner::Release() {
  const std::lock_guard lock(mutex_);
  // Going from 2 holds to 1 wakes nobody; a release without a hold is ignored, so the count stays
  // at 0 or above.
  if (holds_ > 0 && --holds_ == 0) changed_.notify_all();
}

int BatchRunner::LiftHolds() {
  const std::lock_guard lock(mutex_);
  const int depth = holds_;
  holds_ = 0;
  if (depth > 0) changed_.notify_all();
  return depth;
}

void BatchRunner::Rehold(int depth) {
  if (depth <= 0) return;
  std::unique_lock lock(mutex_);
  holds_ += depth;
  changed_.wait(lock, [this] { return !inWork_ && loans_ == 0; });
}

void BatchRunner::Lend() {
  const std::lock_guard lock(mutex_);
  ++loans_;
}

void BatchRunner::GiveBack() {
  const std::lock_guard lock(mutex_);
  if (loans_ > 0 && --loans_ == 0) changed_.notify_all();
}

void BatchRunner::Shutdown() {
  {
    const std::lock_guard lock(mutex_);
    shutdown_ = true;
    pending_ = false;
    startRequested_ = false;
    changed_.notify_all();
  }
  // Joined with the mutex free, since Loop must take it to see shutdown_ and leave. A repeated
  // call finds nothing to join.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void BatchRunner::WaitUntilIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] {
    return shutdown_ || (!batchActive_ && !startRequested_ && !pending_ && loans_ == 0);
  });
}

int64_t BatchRunner::BatchesEnded() {
  const std::lock_guard lock(mutex_);
  return batchesEnded_;
}

template <typename Step>
bool BatchRunner::CallWork(std::unique_lock<std::mutex>& lock, Step step) {
  changed_.wait(lock, [this] { return shutdown_ || (holds_ == 0 && loans_ == 0); });
  if (shutdown_) return false;
  // Set before the lock is released, so a Hold that gets the mutex during the step sees the call
  // and waits for it.
  inWork_ = true;
  lock.unlock();
  step();
  lock.lock();
  inWork_ = false;
  // A hold may be waiting for this call to end.
  changed_.notify_all();
  return true;
}

void BatchRunner::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return shutdown_ || (startRequested_ && holds_ == 0); });
    if (shutdown_) break;
    startRequested_ = false;
    batchActive_ = true;
    int64_t cycles = 0;
    if (!CallWork(lock, [&] { cycles = work_.BeginBatch(); })) break;
    bool shutDown = false;
    for (int64_t n = 0; n < cycles; ++n) {
      bool more = true;
      if (!CallWork(lock, [&] { more = work_.RunCycle(); })) {
        shutDown = true;
        break;
      }
      // A batch cut short here still gets its EndBatch; one cut short by shutdown does not.
      if (!more) break;
    }
    if (shutDown || !CallWork(lock, [&] { work_.EndBatch(); })) break;
    batchActive_ = false;
    ++batchesEnded_;
    // Done under the same lock that clears batchActive_, so WaitUntilIdle cannot see an idle
    // moment between the two batches.
    if (pending_) {
      pending_ = false;
      startRequested_ = true;
    }
    changed_.notify_all();
  }
  batchActive_ = false;
  changed_.notify_all();
}

}  // namespace grainbox
