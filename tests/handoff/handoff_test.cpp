// The batch runner and the frame exchange between two threads. The "world" of these tests is
// plain, unsynchronised data: under ThreadSanitizer any access that the hand-off fails to order
// is reported as a race.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "app/handoff/batch_runner.h"
#include "app/handoff/frame_exchange.h"
#include "app/handoff/pixel_copier.h"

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

struct CopyCase {
  const char* name;
  int threads;
  std::size_t count;
  std::size_t targetOffset;  // words past a 64-byte line: off the streaming stores' alignment
};

class PixelCopierTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(PixelCopierTest, CopiesEveryWordOpaqueAndNothingBeyond) {
  const CopyCase& c = GetParam();
  PixelCopier copier(c.threads);
  std::vector<uint32_t> from(c.count);
  std::iota(from.begin(), from.end(), 1u);
  // A guard of 64 words on each side of the target.
  alignas(64) static uint32_t target[64 + 70000 + 64];
  ASSERT_LE(c.count + c.targetOffset, 70000u);
  std::fill(std::begin(target), std::end(target), 0xDEADBEEFu);
  uint32_t* const to = target + 64 + c.targetOffset;
  std::atomic<int> done{0};
  for (int round = 0; round < 3; ++round) {
    copier.Start(to, from.data(), from.size(), [&] { done.fetch_add(1); });
  }
  copier.Wait();
  EXPECT_EQ(done.load(), 3);
  // Every word as it was, but opaque: 0xFF in its top byte.
  for (std::size_t i = 0; i < c.count; ++i) {
    ASSERT_EQ(to[i], from[i] | 0xFF000000u) << "word " << i;
  }
  for (uint32_t* p = target; p < to; ++p) ASSERT_EQ(*p, 0xDEADBEEFu);
  for (uint32_t* p = to + c.count; p < std::end(target); ++p) ASSERT_EQ(*p, 0xDEADBEEFu);
}

INSTANTIATE_TEST_SUITE_P(Blocks, PixelCopierTest,
                         ::testing::Values(CopyCase{"Empty", 3, 0, 0},
                                           CopyCase{"OneWordManyHelpers", 4, 1, 0},
                                           CopyCase{"FewerLinesThanHelpers", 4, 40, 0},
                                           CopyCase{"UnevenSharesOneHelper", 1, 6151, 0},
                                           CopyCase{"UnevenSharesThreeHelpers", 3, 65537, 0},
                                           CopyCase{"TargetOffTheLine", 3, 9999, 3}),
                         [](const ::testing::TestParamInfo<CopyCase>& row) {
                           return std::string(row.param.name);
                         });

// The program's frame: cycles write every word of a plain "world", the batch's end lends the
// world to copiers that copy it into the writer's slot and publish it, holders change the world
// between cycles, and the reader checks each frame it takes. A frame copied while the world was
// being written (a loan not waited for) would mix two values; under ThreadSanitizer the accesses
// are checked as well.
class CopyingWork : public BatchWork {
 public:
  CopyingWork() : copier(3), slots(3, std::vector<uint32_t>(kWords, 0)) {}
  int64_t BeginBatch() override { return 2; }
  bool RunCycle() override {
    ++value;
    for (uint32_t& word : world) word = value;
    return true;
  }
  void EndBatch() override {
    runner->Lend();
    copier.Start(slots[static_cast<std::size_t>(frames.WriterSlot())].data(), world.data(),
                 world.size(), [this] {
                   frames.Publish();
                   runner->GiveBack();
                 });
  }

  static constexpr std::size_t kWords = 1 << 15;
  BatchRunner* runner = nullptr;
  PixelCopier copier;
  FrameExchange frames;
  std::vector<std::vector<uint32_t>> slots;
  std::vector<uint32_t> world = std::vector<uint32_t>(kWords, 0);
  uint32_t value = 0;
};

TEST(FrameCopyTest, LentFramesAreWholeAndNeitherCyclesNorHoldersChangeTheWorldDuringACopy) {
  CopyingWork work;
  BatchRunner runner(work);
  work.runner = &runner;
  uint32_t lastSeen = 0;
  int framesSeen = 0;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  for (int tick = 0; framesSeen < 100 && std::chrono::steady_clock::now() < deadline; ++tick) {
    runner.Tick();
    // Ticks come from a timer in the program. A loop that ticks without pause keeps the
    // runner's lock so busy that, in a slow build, the batch and its copiers rarely get it.
    std::this_thread::sleep_for(100us);
    if (tick % 3 == 0) {
      // An edit: the whole world one value on, as a cycle would.
      const WorldHold hold(runner);
      ++work.value;
      for (uint32_t& word : work.world) word = work.value;
    }
    if (!work.frames.TakeNewest()) continue;
    const std::vector<uint32_t>& frame =
        work.slots[static_cast<std::size_t>(work.frames.ReaderSlot())];
    const uint32_t first = frame.front();
    for (uint32_t word : frame) ASSERT_EQ(word, first);
    EXPECT_GT(first, lastSeen);
    lastSeen = first;
    ++framesSeen;
  }
  runner.WaitUntilIdle();
  EXPECT_EQ(framesSeen, 100);
}

}  // namespace
}  // namespace grainbox
