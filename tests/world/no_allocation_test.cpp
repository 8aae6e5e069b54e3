// A game cycle allocates nothing: the motion step and emission work in the tables they have.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "world/emission.h"
#include "world/game_cycle.h"
#include "world/motion.h"
#include "world/streams.h"
#include "world_builder.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define GRAINBOX_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GRAINBOX_SANITIZED 1
#endif

#ifndef GRAINBOX_SANITIZED
namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counts every allocation of this test binary; the sanitizers bring their own, so the count is
// taken in plain builds only.
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#endif

namespace grainbox {
namespace {

TEST(NoAllocationTest, CyclesWithMixingEmissionAndCompactionAllocateNothing) {
#ifdef GRAINBOX_SANITIZED
  GTEST_SKIP() << "allocations are counted in builds without sanitizers";
#else
  Options options;
  World world = testing::EmptyWorld(200, 120, 300, options);
  BuildKindTables(world, options);
  for (int32_t x = 0; x < 200; ++x) testing::PlaceBarrier(world, x, 119);
  // The floor at row 100 kills grains, so the full table has dead records to compact.
  const ClientExtent extent{200, 100 + PlayfieldTop + 1, false};
  AddDefaultStreams(world, extent);
  Random random(5);
  int compactions = 0;
  const long before = allocations.load();
  for (int cycle = 0; cycle < 600; ++cycle) {
    const int32_t count = world.ParticleCount;
    MoveParticles(world, options, random, extent);
    AddParticles(world, options, random);
    compactions += world.ParticleCount < count;
  }
  EXPECT_EQ(allocations.load(), before);
  EXPECT_GT(compactions, 0);
#endif
}

}  // namespace
}  // namespace grainbox
