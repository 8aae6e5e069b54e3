// The motion step in bands, for many threads: the same rules for every grain as MoveParticles,
// in a visiting order that lets threads move grains side by side without touching the same cell.
#pragma once

#include <cstdint>
#include <memory>

#include "world/options.h"
#include "world/random.h"
#include "world/thread_pool.h"
#include "world/world.h"

namespace grainbox {

// Rows of one band. A grain moves at most one row, so a band's grains touch its own rows and the
// row on either side; two bands of one parity lie at least this many rows apart, and never meet.
inline constexpr int32_t kMotionBandRows = 32;

// The threads and the buffers of the banded step, made once and kept for every cycle. One step at
// a time: a MotionThreads is not to be used from two threads at once.
class MotionThreads {
 public:
  // `threads` in all, the caller's included; 0 means one for every core.
  explicit MotionThreads(int threads);
  ~MotionThreads();
  MotionThreads(const MotionThreads&) = delete;
  MotionThreads& operator=(const MotionThreads&) = delete;

  int Threads() const { return pool_.Threads(); }
  // The pool itself, for other passes of the cycle that split their work the same way (the
  // compaction). Not while a step runs.
  ThreadPool& Pool() { return pool_; }

  struct Buffers;  // the step's own, kept between steps

 private:
  friend void MoveParticlesParallel(World& world, const Options& options, Random& random,
                                    ClientExtent extent, MotionThreads& threads);
  ThreadPool pool_;
  std::unique_ptr<Buffers> buffers_;
};

// One motion step over bands of kMotionBandRows rows, band 0 at the top: a record belongs to the
// band of its row at the start of the step (rows above the grid to band 0, rows below it to the
// last band). The even bands are moved first, side by side, then the odd ones. Within its band a
// record is visited in slot order, once, with the rules of MoveParticles (the floor, the five
// candidates of SideDirection, the mixing move, the grid's edges and the client size); a record
// that an exchange took out of its band before its visit is not visited. Every visit takes one
// draw 0 ... 19 from its band's own generator, used when it mixes; the band's generator is seeded
// from one 64-bit number that the step draws from `random` and from the band's number. So the
// result depends on the world and `random` alone, never on the number of threads. Records that
// lie far off the grid are visited first, on the calling thread. While the window is minimised
// every mixing target is the cell (0, 0), so the bands are moved in the same order on the calling
// thread alone. Negates SideDirection and sets LiveCount as MoveParticles does. Its buffers (in
// `threads`) grow as the table, the grid and the bands need, on whichever thread needs them, and
// are kept for later steps, so a game whose size settles soon allocates nothing more.
void MoveParticlesParallel(World& world, const Options& options, Random& random,
                           ClientExtent extent, MotionThreads& threads);

}  // namespace grainbox
