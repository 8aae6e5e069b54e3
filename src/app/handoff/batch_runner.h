// The hand-off between the window's thread and the simulation thread: batches of game cycles run
// on a thread of their own, and the window's thread holds the world between two cycles whenever
// it reads or changes it. No platform parts, so that its tests run under ThreadSanitizer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace grainbox {

// What one batch does. Every call comes from the simulation thread, one at a time, and never
// while the world is held: the world, the random generator and the clock are the simulation
// thread's for the duration of a call and the holder's between calls.
class BatchWork {
 public:
  virtual ~BatchWork() = default;
  // At a batch's start: how many cycles it runs (0 or less: none, only its end).
  virtual int64_t BeginBatch() = 0;
  // One cycle; false ends the batch before this cycle (the game has been paused).
  virtual bool RunCycle() = 0;
  // After the batch's last cycle: the frame of the world as the batch leaves it. The world may
  // be lent to other threads for that (BatchRunner::Lend).
  virtual void EndBatch() = 0;
};

// Runs the batches that timer ticks ask for on one thread. Every method but the constructor is
// meant for one thread, the window's; the work runs on the runner's own thread.
//
// A tick that arrives while a batch runs marks one batch pending, however many ticks arrive: it
// starts as soon as the running one has ended, on the runner's thread, so a cycle longer than
// the timer's period runs back to back rather than at half the rate. Ticks that arrive while a
// batch waits to start (the world is held) ask for that same batch.
class BatchRunner {
 public:
  explicit BatchRunner(BatchWork& work);
  ~BatchRunner();
  BatchRunner(const BatchRunner&) = delete;
  BatchRunner& operator=(const BatchRunner&) = delete;

  // A timer tick: starts a batch (once nothing holds the world), or marks one pending.
  void Tick();
  // Forgets a pending tick (the timer has been stopped); a running batch goes on to its end.
  void DropPendingTick();

  // Holds the world: returns once the runner's thread is between two calls of the work, at most
  // one cycle later, and makes no further call until the hold is released. Holds nest; a batch
  // that was under way goes on with its remaining cycles when the last hold is released.
  void Hold();
  void Release();
  // Lifts every hold of the calling thread for the time of a nested event loop (a modal box):
  // the cycles go on under it. Returns the depth that Rehold puts back, waiting as Hold does.
  int LiftHolds();
  void Rehold(int depth);

  // Lends the world beyond the call of the work under way (or the caller's hold) to other
  // threads, which read it until GiveBack: no cycle starts and no hold is granted before then,
  // so the world stays as the call left it while, say, its picture is copied. Loans add up;
  // GiveBack may come from any thread.
  void Lend();
  void GiveBack();

  // Ends the runner for good: no call of the work is started any more (a batch under way loses
  // its remaining cycles and its end), and the thread is joined. Waits for the call under way,
  // at most one cycle. Ticks and holds after it do nothing.
  void Shutdown();

  // For tests and benchmarks: waits until no batch runs, waits to start or is pending, and the
  // world is not lent.
  void WaitUntilIdle();
  // The number of batches ended so far.
  int64_t BatchesEnded();

 private:
  void Loop();
  // Waits until nothing holds the world, then runs one call of the work with the lock released.
  // False when the runner shuts down instead.
  template <typename Step>
  bool CallWork(std::unique_lock<std::mutex>& lock, Step step);

  BatchWork& work_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int holds_ = 0;                // nested holds of the window's thread
  int loans_ = 0;                // loans not yet given back
  bool inWork_ = false;          // the runner's thread is inside a call of the work
  bool startRequested_ = false;  // a batch is to start as soon as nothing holds the world
  bool batchActive_ = false;     // a batch has started and not ended
  bool pending_ = false;         // a tick arrived while a batch ran or waited
  bool shutdown_ = false;
  int64_t batchesEnded_ = 0;
  std::thread thread_;  // last: it starts once everything above is set up
};

// Holds the world for its lifetime.
class WorldHold {
 public:
  explicit WorldHold(BatchRunner& runner) : runner_(runner) { runner_.Hold(); }
  ~WorldHold() { runner_.Release(); }
  WorldHold(const WorldHold&) = delete;
  WorldHold& operator=(const WorldHold&) = delete;

 private:
  BatchRunner& runner_;
};

// Lifts the holds for its lifetime: put around a nested event loop, so that the game goes on
// under a modal box or menu as it would without one.
class HoldsLifted {
 public:
  explicit HoldsLifted(BatchRunner& runner) : runner_(runner), depth_(runner.LiftHolds()) {}
  ~HoldsLifted() { runner_.Rehold(depth_); }
  HoldsLifted(const HoldsLifted&) = delete;
  HoldsLifted& operator=(const HoldsLifted&) = delete;

 private:
  BatchRunner& runner_;
  int depth_;
};

}  // namespace grainbox
