// Huge-page blocks: anonymous mappings aligned to a huge page, requested with madvise.
#include "world/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace grainbox {
namespace {

// Under AddressSanitizer every block comes from operator new, so that the sanitizer sees the
// bounds of the grids and the table too.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMapBlocks = false;
#else
constexpr bool kMapBlocks = true;
#endif
#else
constexpr bool kMapBlocks = true;
#endif

std::size_t MappedBytes(std::size_t bytes) {
  return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

}  // namespace

void* AllocateHugePageBlock(std::size_t bytes) {
  if (!kMapBlocks || bytes < kHugePageBytes) return ::operator new(bytes);
  if (bytes > SIZE_MAX - 2 * kHugePageBytes) throw std::bad_alloc();
  const std::size_t mapped = MappedBytes(bytes);
  // One huge page more than needed, so that an aligned start lies inside; the ends are returned.
  const std::size_t reserved = mapped + kHugePageBytes;
  void* raw = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t end = start + reserved;
  if (end > aligned + mapped)
    munmap(reinterpret_cast<void*>(aligned + mapped), end - aligned - mapped);
  void* block = reinterpret_cast<void*>(aligned);
  // Advice only: without it the block works the same on plain pages.
  madvise(block, mapped, MADV_HUGEPAGE);
  return block;
}

void FreeHugePageBlock(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (!kMapBlocks || bytes < kHugePageBytes) {
    ::operator delete(block);
    return;
  }
  munmap(block, MappedBytes(bytes));
}

}  // namespace grainbox
