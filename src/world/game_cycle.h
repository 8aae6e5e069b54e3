// The game cycle: one timer tick, restarting the game, and the clock readings the caption shows.
#pragma once

#include <cstdint>

#include "world/host.h"
#include "world/options.h"
#include "world/random.h"
#include "world/world.h"

namespace grainbox {

// Readings of the host's high-resolution counter.
struct GameClock {
  int64_t CounterFrequency = 1;
  int64_t GameStart = 0;
  int64_t CycleStart = 0;
  int64_t CycleEnd = 0;
};

class MotionThreads;

// One cycle: the motion step then AddParticles, timed by the counter reads around them, then a
// caption update. The client size comes from `host.Extent()`, read once. The motion step is
// MoveParticles, or MoveParticlesParallel on `threads` when "ParallelMotion" is set and
// `threads` is given.
void RunGameCycle(World& world, const Options& options, Random& random, GameClock& clock,
                  Host& host, MotionThreads* threads = nullptr);

// While "PlayGame" is set, "GameSpeed" cycles (RunGameCycle); then, running or paused, one
// frame. A speed of 0 or less runs no cycle.
void RunTimerTick(World& world, const Options& options, Random& random, GameClock& clock,
                  Host& host, MotionThreads* threads = nullptr);

// The world steps of a restart: a cleared playfield, the clock started again, and unless
// "StartEmpty" the default barriers and streams, painted. The running flag, the speed,
// SideDirection and the generator are left as they are.
void RestartGame(World& world, const Options& options, GameClock& clock, Host& host);

// A fresh world's content: ClearPlayfield and, unless "StartEmpty", the default barriers and
// streams, painted. Shared by the first start and the restart.
void BuildFreshPlayfield(World& world, const Options& options, ClientExtent extent);

}  // namespace grainbox
