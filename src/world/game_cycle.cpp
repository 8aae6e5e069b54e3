// The timer tick and the restart.
#include "world/game_cycle.h"

#include "world/barriers.h"
#include "world/emission.h"
#include "world/motion.h"
#include "world/parallel_motion.h"
#include "world/streams.h"

namespace grainbox {

void RunGameCycle(World& world, const Options& options, Random& random, GameClock& clock,
                  Host& host, MotionThreads* threads) {
  const ClientExtent extent = host.Extent();
  clock.CycleStart = host.ReadCounter();
  ThreadPool* pool = nullptr;
  if (options.ParallelMotion != 0 && threads != nullptr) {
    MoveParticlesParallel(world, options, random, extent, *threads);
    CheckWorld(world, "MoveParticlesParallel");
    // The banded step leaves the grids in the caches of every core, where a compaction on the
    // same threads finds them; after the slot-order step they lie in this thread's caches, and
    // one compacting on other cores measured slower than this one alone. Either way the result
    // is the same.
    pool = &threads->Pool();
  } else {
    MoveParticles(world, options, random, extent);
    CheckWorld(world, "MoveParticles");
  }
  AddParticles(world, options, random, nullptr, pool);
  clock.CycleEnd = host.ReadCounter();
  host.UpdateCaption();
}

void RunTimerTick(World& world, const Options& options, Random& random, GameClock& clock,
                  Host& host, MotionThreads* threads) {
  if (options.PlayGame != 0) {
    const int32_t cycles = options.GameSpeed;
    for (int32_t n = 0; n < cycles; ++n) {
      RunGameCycle(world, options, random, clock, host, threads);
    }
  }
  host.PresentFrame();
}

void BuildFreshPlayfield(World& world, const Options& options, ClientExtent extent) {
  // Must come first, since it would wipe default barriers and streams added before it.
  ClearPlayfield(world, options);
  if (options.StartEmpty != 0) return;
  AddDefaultBarriers(world, extent);
  AddDefaultStreams(world, extent);
  PaintBarrierTable(world, options);
}

void RestartGame(World& world, const Options& options, GameClock& clock, Host& host) {
  BuildFreshPlayfield(world, options, host.Extent());
  // Read after the rebuild, whose duration is therefore not counted.
  clock.GameStart = host.ReadCounter();
}

}  // namespace grainbox
