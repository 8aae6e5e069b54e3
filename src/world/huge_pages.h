// Memory for the grids and the particle table's hot part, backed by huge pages where the system
// grants them on request.
#pragma once

#include <cstddef>
#include <new>

namespace grainbox {

// Blocks of at least kHugePageBytes are mapped on their own, aligned to a huge page and marked
// with madvise(MADV_HUGEPAGE) before anything touches them; smaller ones come from operator new.
// Why: the motion step visits the grids and the table in random order once a pile has mixed, and
// with 4 KB pages nearly every visit also misses the translation cache. Where the system gives no
// huge pages the blocks are plain pages and only the alignment is spent.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

void* AllocateHugePageBlock(std::size_t bytes);  // throws std::bad_alloc
void FreeHugePageBlock(void* block, std::size_t bytes) noexcept;

template <typename T>
struct HugePageAllocator {
  using value_type = T;

  HugePageAllocator() = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateHugePageBlock(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeHugePageBlock(p, n * sizeof(T)); }

  template <typename U>
  friend bool operator==(const HugePageAllocator&, const HugePageAllocator<U>&) noexcept {
    return true;
  }
};

}  // namespace grainbox
