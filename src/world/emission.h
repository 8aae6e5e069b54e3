// Emission of new grains from the spouts, and the upkeep of the particle table.
#pragma once

#include <cstdint>

#include "world/options.h"
#include "world/random.h"
#include "world/thread_pool.h"
#include "world/world.h"

namespace grainbox {

// Told of each compaction that AddParticles leaves out because it would change nothing (an
// earlier one in the same pass left nothing to do), with the world as it stands then: the tests
// run the compaction there to check that claim.
class CompactionObserver {
 public:
  virtual ~CompactionObserver() = default;
  virtual void Skipped(const World& world) = 0;
};

// Every cell of every spout, stream by stream and left to right, draws a coin; on 1, with the
// cell and the one below it empty, it emits a grain into the next slot (compacting a full table
// first); otherwise the cell is cleared, whatever it holds. A compaction uses `pool` when given.
void AddParticles(World& world, const Options& options, Random& random,
                  CompactionObserver* observer = nullptr, ThreadPool* pool = nullptr);

// Packs the live records into slots 1 ... k in their order and rewrites each one's cell. With
// `pool`, the rewrite of the records that keep their slots (all of them in a table full of live
// grains) runs on its threads, with the same result.
void CompactParticles(World& world, ThreadPool* pool = nullptr);

// Every particle cell is cleared and its record killed; ParticleCount becomes 0.
void RemoveAllParticles(World& world, const Options& options);

// Empty stream and barrier tables, a zeroed particle table of capacity "PMax" with ParticleCount
// 0, every cell empty on the background.
void ClearPlayfield(World& world, const Options& options);

// Slots 0 ... capacity, keeping the records that remain; ParticleCount is lowered to the
// capacity. A capacity below 0 is taken as 0, one above CapacityCeiling as the ceiling.
void ResizeParticleTable(World& world, const Options& options, int32_t capacity);

}  // namespace grainbox
