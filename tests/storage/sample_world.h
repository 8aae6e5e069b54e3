// A small world with every kind of content a game file carries: barriers, streams, live and dead
// grains, imported cells, and values in the reserved words and slot 0 that the game never writes.
#pragma once

#include "world/emission.h"
#include "world/game_cycle.h"
#include "world/motion.h"
#include "world/options.h"
#include "world/random.h"
#include "world/world.h"

namespace grainbox::testing {

inline constexpr int32_t kSampleWidth = 40;
inline constexpr int32_t kSampleHeight = 30;

inline World SampleWorld(Options& options, int32_t width = kSampleWidth,
                         int32_t height = kSampleHeight) {
  options.PMax = 500;
  options.BGRBGColor = 0x101010;
  World world(width, height, 0);
  BuildKindTables(world, options);
  const ClientExtent extent{width, height + PlayfieldTop - 5, false};
  BuildFreshPlayfield(world, options, extent);
  Random random(7);
  for (int cycle = 0; cycle < 40; ++cycle) {
    MoveParticles(world, options, random, extent);
    AddParticles(world, options, random);
  }
  world.SetCell(1, height - 2, CellImported);
  world.SetPixel(1, height - 2, 0xABCDEF);

  Particle first = world.ParticleTable.Read(1);
  first.reserved1[6] = 77;
  world.ParticleTable.Write(1, first);
  Particle zero;
  zero.x = 5;
  zero.reserved0[1] = 3;
  world.ParticleTable.Write(0, zero);
  world.StreamTable[0].reserved[2] = 11;
  world.StreamTable[1].reserved[6] = 12;
  world.BarrierTable[0].x2 = 13;
  world.BarrierTable[1].reserved[0] = 14;
  return world;
}

}  // namespace grainbox::testing
