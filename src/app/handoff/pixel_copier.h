// A copy of a block of pixels done by helper threads, so that the thread that asks for it goes
// on with other work: the frame's copy at a batch's end, split among several cores.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace grainbox {

// Copies `count` pixel words with stores that bypass the caches where the processor has them:
// the copy is read by another thread, and the caches should keep what the caller works on.
// The world's pixels carry 0 in their top byte, where a frame (Qt's Format_RGB32) wants 0xFF: a
// window system whose surfaces have an alpha channel (Wayland's) shows a 0 there as fully
// transparent. The copy sets the byte on the way, for free beside the memory traffic.
void CopyFramePixels(uint32_t* to, const uint32_t* from, std::size_t count);

// Helper threads made once, each copying its share of every block it is given (CopyFramePixels).
// One copy is under way at a time. Every method is meant for one thread at a time (the caller
// serialises them).
class PixelCopier {
 public:
  // `threads` helpers, at least one.
  explicit PixelCopier(int threads);
  ~PixelCopier();
  PixelCopier(const PixelCopier&) = delete;
  PixelCopier& operator=(const PixelCopier&) = delete;

  int Threads() const { return static_cast<int>(helpers_.size()); }

  // Starts copying `count` words from `from` to `to` (neither touched by anyone else until
  // `done`), after the copy before it has ended. Returns at once; `done` runs once on a helper
  // after every word is copied, and the copy has ended when it returns.
  void Start(uint32_t* to, const uint32_t* from, std::size_t count, std::function<void()> done);
  // Waits until the copy under way, if any, has ended.
  void Wait();

 private:
  void Help(std::stop_token stop, std::size_t index);

  std::mutex mutex_;
  std::condition_variable_any changed_;
  uint64_t generation_ = 0;    // copies started so far
  std::size_t remaining_ = 0;  // helpers still copying their share of the newest copy
  bool busy_ = false;          // a copy has started and its `done` has not returned
  uint32_t* to_ = nullptr;
  const uint32_t* from_ = nullptr;
  std::size_t count_ = 0;
  std::function<void()> done_;
  std::vector<std::jthread> helpers_;  // last: they start once everything above is set up
};

}  // namespace grainbox
