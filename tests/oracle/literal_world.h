// The literal motion step and emission pass: one plain array of 56-byte records and the loops
// written out step by step, nothing clever. The core's tests compare against it and the
// benchmarks measure the core against it.
#pragma once

#include <cstdint>
#include <vector>

#include "world/options.h"
#include "world/random.h"
#include "world/records.h"
#include "world/world.h"

namespace grainbox::testing {

// Which rare paths a literal run went through, so a random sweep can show that it reached them.
struct LiteralTally {
  int64_t moves = 0;             // grains that took one of the five cells
  int64_t floorExits = 0;        // grains that left at the floor
  int64_t mixingDraws = 0;       // mixing moves drawn
  int64_t mixingExchanges = 0;   // records traded with another slot
  int64_t mixingIntoEmpty = 0;   // mixing moves into an empty cell
  int64_t mixingNotOwned = 0;    // mixing moves withheld because the grain's cell names another
  int64_t emissions = 0;         // grains emitted
  int64_t compactions = 0;       // compactions run by a full table
  int64_t skippedEmissions = 0;  // grains not emitted because compaction freed nothing
};

// The world as flat arrays. Slot 0 of `table` and of `streams` holds nothing; the particle
// table's capacity is table.size() - 1 and is never below 0.
struct LiteralWorld {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // x + y * width
  std::vector<int32_t> cells;    // x + y * width
  std::vector<Particle> table;   // slots 0 ... capacity
  std::vector<Stream> streams;   // slots 0 ... n
  int32_t ParticleCount = 0;
  int32_t LiveCount = 0;
  int32_t SideDirection = 1;
  LiteralTally tally;  // not part of the world's state; never compared

  int32_t Capacity() const { return static_cast<int32_t>(table.size()) - 1; }
};

// The motion step.
void LiteralMoveParticles(LiteralWorld& world, const Options& options, Random& random,
                          ClientExtent extent);

// The emission pass, compacting a full table before an append.
void LiteralAddParticles(LiteralWorld& world, const Options& options, Random& random);

// Packs the live records into slots 1 ... k in their order and rewrites each one's cell.
void LiteralCompactParticles(LiteralWorld& world);

}  // namespace grainbox::testing
