// The recording's queue and its worker thread.
#include "clip/clip_recorder.h"

#include <algorithm>
#include <utility>

namespace grainbox {

// Hands pictures from the calling thread to one worker through a fixed set of buffers. Add takes
// an index from the free list, fills that buffer and queues the index with its time; Work encodes
// the oldest job and gives the index back. The mutex guards the two lists and the ending flags,
// while pixels are copied and encoded outside it. Finish lets the worker drain the queue and joins
// it before using the encoder itself.
ClipRecorder::ClipRecorder(int32_t width, int32_t height, std::unique_ptr<ClipFile> file,
                           ClipLimits limits, ClipQueueFull whenFull, int level)
    : width_(width),
      height_(height),
      file_(std::move(file)),
      limits_(limits),
      whenFull_(whenFull),
      encoder_(width, height, *file_, limits.maxBytes, level) {
  const std::size_t pictureBytes = static_cast<std::size_t>(width) * height * sizeof(uint32_t);
  // An 8192 x 8192 picture takes 256 MiB, so the division gives 0 and the clamp raises it to 1; at
  // 1920 x 1080 it gives 8, cut to 3.
  const std::size_t count = std::clamp<std::size_t>(
      kClipQueueBytes / std::max<std::size_t>(pictureBytes, 1), 1, kClipQueuePictures);
  buffers_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    buffers_[i].resize(static_cast<std::size_t>(width) * height);
    free_.push_back(i);
  }
  // The worker starts even after a failed header, so Finish always has a thread to join.
  if (!encoder_.Failure().empty()) {
    ended_ = true;
    end_ = ClipEnd::Failed;
  }
  worker_ = std::thread([this] { Work(); });
}

ClipRecorder::~ClipRecorder() {
  {
    const std::lock_guard lock(mutex_);
    finishing_ = true;
    ended_ = true;
    // Drops the waiting pictures, so the worker leaves after at most the one it is encoding.
    queue_.clear();
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
}

bool ClipRecorder::Ended() const {
  const std::lock_guard lock(mutex_);
  return ended_;
}

ClipRecorder::Offer ClipRecorder::Add(const uint32_t* pixels, std::ptrdiff_t stride,
                                      int64_t timeMs) {
  timeMs = std::max(timeMs, lastMs_);
  std::size_t buffer = 0;
  {
    std::unique_lock lock(mutex_);
    if (whenFull_ == ClipQueueFull::Wait) {
      freed_.wait(lock, [this] { return !free_.empty() || ended_ || finishing_; });
    }
    if (ended_ || finishing_) return Offer::Ended;
    // A picture at exactly maxMs is refused, but those already queued are still encoded.
    if (timeMs >= limits_.maxMs) {
      ended_ = true;
      end_ = ClipEnd::Length;
      return Offer::Ended;
    }
    if (free_.empty()) {
      ++dropped_;
      return Offer::Dropped;
    }
    buffer = free_.back();
    free_.pop_back();
  }
  // The buffer is this thread's until it is queued.
  uint32_t* to = buffers_[buffer].data();
  for (int32_t y = 0; y < height_; ++y) {
    const uint32_t* from = pixels + y * stride;
    for (int32_t x = 0; x < width_; ++x) to[x] = from[x] | 0xFF000000u;
    to += width_;
  }
  lastMs_ = timeMs;
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back({buffer, timeMs});
  }
  wake_.notify_one();
  return Offer::Queued;
}

void ClipRecorder::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return !queue_.empty() || finishing_; });
    if (queue_.empty()) break;  // finishing, and nothing left to encode
    const Job job = queue_.front();
    queue_.pop_front();
    // Encoding without the lock lets Add queue further pictures meanwhile.
    lock.unlock();
    const bool taken = encoder_.Add(buffers_[job.buffer].data(), job.timeMs);
    lock.lock();
    free_.push_back(job.buffer);
    freed_.notify_one();
    if (!taken) {
      // An end already recorded, such as Length, is kept.
      if (!ended_) end_ = encoder_.SizeReached() ? ClipEnd::Size : ClipEnd::Failed;
      ended_ = true;
      for (const Job& left : queue_) free_.push_back(left.buffer);
      queue_.clear();
    }
  }
}

ClipSummary ClipRecorder::Finish(int64_t endMs) {
  {
    const std::lock_guard lock(mutex_);
    if (finished_) return {};
    finished_ = true;
    finishing_ = true;
    endMs_ = std::max(endMs, lastMs_);
  }
  wake_.notify_one();
  // After the join nothing else touches the encoder, so the rest runs without the lock.
  worker_.join();

  ClipSummary summary;
  summary.end = end_;
  // With maxMs 60000, an endMs of 60020 gives a clip of 60000 ms.
  int64_t end = std::min(endMs_, limits_.maxMs);
  if (end_ == ClipEnd::Size) end = encoder_.StoppedAtMs();
  const bool written = encoder_.Finish(end);
  if (!written) {
    summary.end = ClipEnd::Failed;
    summary.failure = encoder_.Failure();
  } else if (encoder_.SizeReached()) {
    // The last segment, encoded at the finish, was the one that did not fit.
    summary.end = ClipEnd::Size;
    end = encoder_.StoppedAtMs();
  }
  summary.pictures = encoder_.Pictures();
  summary.dropped = dropped_;
  summary.frames = encoder_.Frames();
  summary.lengthMs = end;
  summary.bytes = file_->Size();
  return summary;
}

}  // namespace grainbox
