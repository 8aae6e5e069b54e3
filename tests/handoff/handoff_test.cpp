// The batch runner and the frame exchange between two threads. The "world" of these tests is
// plain, unsynchronised data: under ThreadSanitizer any access that the hand-off fails to order
// is reported as a race.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "app/handoff/batch_runner.h"
#include "app/handoff/frame_exchange.h"

namespace grainbox {
namespace {

using namespace std::chrono_literals;

// Waits (bounded, so that a fault fails rather than hangs) until `done` holds.
template <typename Condition>
bool Eventually(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(100us);
  }
  return true;
}

// A batch of `cycles` cycles over a world that is one counter and an event log, both written
// by the cycles and by the holder. A cycle can be made to wait at a gate, and ends the batch
// when `playing` is false, as a paused game does.
class CountingWork : public BatchWork {
 public:
  int64_t BeginBatch() override {
    log.push_back("begin");
    return cycles;
  }
  bool RunCycle() override {
    if (!playing) return false;
    started.fetch_add(1);
    while (gateClosed.load()) std::this_thread::sleep_for(50us);
    if (cycleSleep.count() > 0) std::this_thread::sleep_for(cycleSleep);
    ++world;
    log.push_back("cycle");
    finished.fetch_add(1);
    return true;
  }
  void EndBatch() override {
    log.push_back("end");
    ++ends;
  }

  // Set before the first tick (the runner's mutex orders them), or under a hold.
  int64_t cycles = 1;
  bool playing = true;
  std::chrono::microseconds cycleSleep{0};
  // The world: touched by cycles and by holders only.
  int64_t world = 0;
  int64_t ends = 0;
  std::vector<std::string> log;
  // Watched by the test without holding: atomics.
  std::atomic<int64_t> started{0};
  std::atomic<int64_t> finished{0};
  std::atomic<bool> gateClosed{false};
};

TEST(BatchRunnerTest, ABatchRunsItsCyclesThenItsEnd) {
  CountingWork work;
  work.cycles = 3;
  BatchRunner runner(work);
  runner.Tick();
  runner.WaitUntilIdle();
  WorldHold hold(runner);
  EXPECT_EQ(work.log, (std::vector<std::string>{"begin", "cycle", "cycle", "cycle", "end"}));
  EXPECT_EQ(runner.BatchesEnded(), 1);
}

TEST(BatchRunnerTest, TicksDuringABatchLeaveOnePendingBatchThatStartsWithoutAnotherTick) {
  CountingWork work;
  work.gateClosed = true;
  BatchRunner runner(work);
  runner.Tick();
  ASSERT_TRUE(Eventually([&] { return work.started.load() == 1; }));
  for (int i = 0; i < 5; ++i) runner.Tick();
  work.gateClosed = false;
  runner.WaitUntilIdle();
  EXPECT_EQ(runner.BatchesEnded(), 2);

  // A pending tick that is dropped (the timer stopped) runs no batch.
  work.gateClosed = true;
  runner.Tick();
  ASSERT_TRUE(Eventually([&] { return work.started.load() == 3; }));
  runner.Tick();
  runner.DropPendingTick();
  work.gateClosed = false;
  runner.WaitUntilIdle();
  EXPECT_EQ(runner.BatchesEnded(), 3);
}

TEST(BatchRunnerTest, HoldsLandBetweenCyclesInOrderAndTheBatchKeepsItsRemainingCycles) {
  CountingWork work;
  work.cycles = 400;
  work.cycleSleep = 20us;
  BatchRunner runner(work);
  runner.Tick();
  ASSERT_TRUE(Eventually([&] { return work.started.load() >= 1; }));
  int64_t edits = 0;
  while (work.finished.load() < work.cycles && edits < 200) {
    WorldHold hold(runner);
    // Nothing moves while the world is held.
    const int64_t seen = work.world;
    std::this_thread::sleep_for(50us);
    EXPECT_EQ(work.world, seen);
    work.log.push_back("edit " + std::to_string(++edits));
  }
  runner.WaitUntilIdle();
  WorldHold hold(runner);
  EXPECT_EQ(work.world, 400);
  ASSERT_GE(work.log.size(), 2u);
  EXPECT_EQ(work.log.front(), "begin");
  EXPECT_EQ(work.log.back(), "end");
  // The edits are in the log in the order they were made, each between two cycles.
  int64_t next = 1;
  for (const std::string& entry : work.log) {
    if (entry.rfind("edit ", 0) == 0) {
      EXPECT_EQ(entry, "edit " + std::to_string(next++));
    }
  }
  EXPECT_EQ(next, edits + 1);
  EXPECT_GT(edits, 1);
}

TEST(BatchRunnerTest, PausingUnderAHoldEndsTheBatchAtThatCycleWithItsEnd) {
  CountingWork work;
  work.cycles = std::numeric_limits<int64_t>::max();
  BatchRunner runner(work);
  runner.Tick();
  ASSERT_TRUE(Eventually([&] { return work.finished.load() >= 10; }));
  int64_t cyclesAtPause = 0;
  {
    WorldHold hold(runner);
    work.playing = false;
    cyclesAtPause = work.world;
  }
  runner.WaitUntilIdle();
  WorldHold hold(runner);
  EXPECT_EQ(work.world, cyclesAtPause);
  EXPECT_EQ(work.ends, 1);
  EXPECT_EQ(work.log.back(), "end");
}

TEST(BatchRunnerTest, ShutdownStopsAnEndlessBatchAtACycleEndWithoutItsEnd) {
  CountingWork work;
  work.cycles = std::numeric_limits<int64_t>::max();
  work.cycleSleep = 200us;
  BatchRunner runner(work);
  runner.Tick();
  ASSERT_TRUE(Eventually([&] { return work.finished.load() >= 5; }));
  runner.Hold();
  const int64_t cyclesAtStop = work.world;
  runner.Shutdown();
  EXPECT_EQ(work.world, cyclesAtStop);
  EXPECT_EQ(work.ends, 0);
  // A stopped runner ignores ticks, holds and releases.
  runner.Tick();
  runner.Release();
  runner.Hold();
  runner.WaitUntilIdle();
  EXPECT_EQ(work.world, cyclesAtStop);
}

TEST(BatchRunnerTest, TicksWhileHeldAskForOneBatchThatStartsAtTheRelease) {
  CountingWork work;
  BatchRunner runner(work);
  runner.Hold();
  runner.Tick();
  runner.Tick();
  std::this_thread::sleep_for(5ms);
  EXPECT_EQ(work.started.load(), 0);
  runner.Release();
  runner.WaitUntilIdle();
  EXPECT_EQ(runner.BatchesEnded(), 1);
}

// A modal box inside a command: the command's holds are lifted for the box's nested event loop,
// the cycles run under it, and the holds are back, at their depth, when it closes.
TEST(BatchRunnerTest, LiftedHoldsLetCyclesRunUnderANestedLoopAndComeBackAtTheirDepth) {
  CountingWork work;
  BatchRunner runner(work);
  runner.Hold();
  runner.Hold();
  runner.Tick();
  {
    HoldsLifted lifted(runner);
    runner.WaitUntilIdle();
    EXPECT_EQ(runner.BatchesEnded(), 1);
  }
  runner.Tick();
  runner.Release();
  std::this_thread::sleep_for(5ms);
  EXPECT_EQ(runner.BatchesEnded(), 1);  // one hold is still there
  runner.Release();
  runner.WaitUntilIdle();
  EXPECT_EQ(runner.BatchesEnded(), 2);
  // Lifting nothing and holding again are no-ops.
  { HoldsLifted lifted(runner); }
  runner.Tick();
  runner.WaitUntilIdle();
  EXPECT_EQ(runner.BatchesEnded(), 3);
}

TEST(FrameExchangeTest, TheReaderTakesOnlyTheNewestFrameAndNeverTheWritersSlot) {
  FrameExchange frames;
  const auto distinct = [&] { return frames.WriterSlot() != frames.ReaderSlot(); };
  EXPECT_FALSE(frames.TakeNewest());  // nothing published yet
  EXPECT_EQ(frames.Publish(), 1u);
  EXPECT_TRUE(distinct());
  EXPECT_TRUE(frames.TakeNewest());
  EXPECT_EQ(frames.ReaderFrame(), 1u);
  EXPECT_FALSE(frames.TakeNewest());  // the slot given back holds an older frame
  EXPECT_TRUE(distinct());
  frames.Publish();
  const int newest = frames.WriterSlot();
  frames.Publish();
  EXPECT_TRUE(frames.TakeNewest());
  EXPECT_EQ(frames.ReaderFrame(), 3u);
  EXPECT_EQ(frames.ReaderSlot(), newest);
  EXPECT_TRUE(distinct());
  // After a discard only frames published later are taken.
  frames.Publish();
  frames.DiscardPublished();
  EXPECT_FALSE(frames.TakeNewest());
  EXPECT_EQ(frames.ReaderFrame(), 4u);
  frames.Publish();
  EXPECT_TRUE(frames.TakeNewest());
  EXPECT_EQ(frames.ReaderFrame(), 5u);
  EXPECT_TRUE(distinct());
}

TEST(FrameExchangeTest, FramesCrossBetweenThreadsWholeAndInOrder) {
  constexpr uint64_t kFrames = 3000;
  std::vector<std::vector<uint64_t>> slots(3, std::vector<uint64_t>(2048, 0));
  FrameExchange frames;
  std::thread writer([&] {
    for (uint64_t frame = 1; frame <= kFrames; ++frame) {
      for (uint64_t& word : slots[static_cast<std::size_t>(frames.WriterSlot())]) word = frame;
      frames.Publish();
    }
  });
  uint64_t last = 0;
  while (last < kFrames) {
    if (!frames.TakeNewest()) {
      std::this_thread::yield();
      continue;
    }
    const uint64_t frame = frames.ReaderFrame();
    ASSERT_GT(frame, last);
    for (uint64_t word : slots[static_cast<std::size_t>(frames.ReaderSlot())]) {
      ASSERT_EQ(word, frame);
    }
    last = frame;
  }
  writer.join();
}

}  // namespace
}  // namespace grainbox
