// The last commands the program ran, kept in a fixed ring so that a crash report can name them.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace grainbox {

// Written by the window's thread as commands are dispatched; read by the crash handler, which may
// run on any thread and may interrupt Record itself. Every field is a lock-free atomic, so the
// reader needs no lock and never sees a torn id; a slot being overwritten at the moment of the
// crash shows either its old or its new command.
class RecentCommands {
 public:
  static constexpr std::size_t kCapacity = 16;

  void Record(int32_t id) {
    const uint32_t count = recorded_.load(std::memory_order_relaxed);
    ids_[count % kCapacity].store(id, std::memory_order_relaxed);
    recorded_.store(count + 1, std::memory_order_release);
  }

  // How many commands were recorded in all; the ring holds the last kCapacity of them.
  uint32_t Recorded() const { return recorded_.load(std::memory_order_acquire); }

  // The command recorded as number `index` (counted from 0), which must be one of the last
  // kCapacity.
  int32_t At(uint32_t index) const {
    return ids_[index % kCapacity].load(std::memory_order_relaxed);
  }

 private:
  static_assert(std::atomic<int32_t>::is_always_lock_free &&
                    std::atomic<uint32_t>::is_always_lock_free,
                "the crash handler reads the ring without a lock");
  std::array<std::atomic<int32_t>, kCapacity> ids_{};
  std::atomic<uint32_t> recorded_{0};
};

}  // namespace grainbox
