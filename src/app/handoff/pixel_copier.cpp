// The helper threads' copy of a pixel block.
#include "app/handoff/pixel_copier.h"

#include <algorithm>
#include <utility>

// ThreadSanitizer sees the accesses of memcpy but not those of streaming stores.
#if defined(__SSE2__) && !defined(__SANITIZE_THREAD__)
#if defined(__has_feature)
#if !__has_feature(thread_sanitizer)
#define GRAINBOX_STREAMING_STORES 1
#endif
#else
#define GRAINBOX_STREAMING_STORES 1
#endif
#endif
#if defined(GRAINBOX_STREAMING_STORES)
#include <emmintrin.h>
#endif

namespace grainbox {

void CopyFramePixels(uint32_t* to, const uint32_t* from, std::size_t count) {
  constexpr uint32_t kOpaque = 0xFF000000u;
  std::size_t done = 0;
#if defined(GRAINBOX_STREAMING_STORES)
  if (reinterpret_cast<std::uintptr_t>(to) % 16 == 0) {
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    for (; done + 4 <= count; done += 4) {
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done));
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + done), _mm_or_si128(four, opaque));
    }
    // The streaming stores are weakly ordered: fenced before whatever publishes the copy.
    _mm_sfence();
  }
#endif
  for (; done < count; ++done) to[done] = from[done] | kOpaque;
}

PixelCopier::PixelCopier(int threads) {
  const std::size_t count = static_cast<std::size_t>(std::max(1, threads));
  helpers_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    helpers_.emplace_back([this, i](std::stop_token stop) { Help(stop, i); });
  }
}

PixelCopier::~PixelCopier() {
  Wait();
  for (std::jthread& helper : helpers_) helper.request_stop();
  // The helpers wait on changed_ with their stop token, which wakes them; jthread joins.
  helpers_.clear();
}

void PixelCopier::Start(uint32_t* to, const uint32_t* from, std::size_t count,
                        std::function<void()> done) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  to_ = to;
  from_ = from;
  count_ = count;
  done_ = std::move(done);
  remaining_ = helpers_.size();
  busy_ = true;
  ++generation_;
  changed_.notify_all();
}

void PixelCopier::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
}

void PixelCopier::Help(std::stop_token stop, std::size_t index) {
  uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!changed_.wait(lock, stop, [&] { return generation_ != seen; })) return;
    seen = generation_;
    // Shares of whole 64-byte lines of the target (when it starts on a line), so that no two
    // helpers write one line.
    constexpr std::size_t kLine = 16;
    const std::size_t lines = (count_ + kLine - 1) / kLine;
    const std::size_t perHelper = (lines + helpers_.size() - 1) / helpers_.size();
    const std::size_t begin = std::min(count_, index * perHelper * kLine);
    const std::size_t end = std::min(count_, begin + perHelper * kLine);
    uint32_t* const to = to_;
    const uint32_t* const from = from_;
    lock.unlock();
    if (end > begin) CopyFramePixels(to + begin, from + begin, end - begin);
    lock.lock();
    if (--remaining_ > 0) continue;
    std::function<void()> done = std::move(done_);
    done_ = nullptr;
    lock.unlock();
    if (done) done();
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace grainbox
