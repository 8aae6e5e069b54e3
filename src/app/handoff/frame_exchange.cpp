// The three-slot frame exchange.
#include "app/handoff/frame_exchange.h"

#include <utility>

namespace grainbox {

uint64_t FrameExchange::Publish() {
  const std::lock_guard lock(mutex_);
  // From the initial slots, the first call leaves the writer with slot 1 and slot 0 ready.
  std::swap(writer_, ready_);
  readyFrame_ = ++published_;
  return readyFrame_;
}

bool FrameExchange::TakeNewest() {
  const std::lock_guard lock(mutex_);
  if (readyFrame_ <= readerFrame_) return false;
  std::swap(reader_, ready_);
  readerFrame_ = readyFrame_;
  return true;
}

void FrameExchange::DiscardPublished() {
  const std::lock_guard lock(mutex_);
  // Only the number advances; the slots stay put, and TakeNewest returns false until the next
  // Publish.
  readerFrame_ = readyFrame_;
}

}  // namespace grainbox
