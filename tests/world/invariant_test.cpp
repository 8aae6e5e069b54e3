// The cell invariant after random sequences of every world operation, spouts included.
#include <gtest/gtest.h>

#include <random>

#include "oracle/world_compare.h"
#include "recording_host.h"
#include "world/barriers.h"
#include "world/emission.h"
#include "world/game_cycle.h"
#include "world/motion.h"
#include "world/streams.h"

namespace grainbox {
namespace {

// Each seed builds one small world and puts it through 400 randomly chosen operations, with
// ValidateWorld run after each. World, options, pen and host live through the whole sequence, so
// an operation meets whatever state the earlier ones left, such as a shrunken table or a
// half-finished stroke.
class InvariantTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(InvariantTest, HoldsAfterEveryOperation) {
  std::mt19937 pick(GetParam());
  // Gives 0 to n - 1, so n must be positive.
  auto below = [&](int32_t n) { return int32_t(pick() % uint32_t(n)); };
  const int32_t width = 8 + below(30);
  const int32_t height = 8 + below(30);
  Options options;
  // Can be 0, which leaves a table without room for any grain.
  options.PMax = below(60);
  World world(width, height, options.PMax);
  BuildKindTables(world, options);
  Random random(GetParam());
  GameClock clock;
  testing::RecordingHost host;
  PenState pen;
  ClearPlayfield(world, options);

  for (int op = 0; op < 400; ++op) {
    // The client area ranges from nothing to slightly larger than the grid, and is minimised about
    // one time in ten.
    host.extent = {below(width + 3), PlayfieldTop + below(height + 3), below(10) == 0};
    // Runs from -2 to width + 1, so some clicks miss the grid on either side.
    const int32_t cx = below(width + 4) - 2;
    const int32_t cy = PlayfieldTop + below(height + 4) - 2;
    const int which = below(20);
    std::string name;
    if (which < 8) {
      name = "cycle";
      options.AllowMixing = below(4) != 0;
      MoveParticles(world, options, random, host.extent);
      AddParticles(world, options, random);
    } else if (which < 10) {
      name = "spout";
      // Runs from -1 to 9, so a negative type is tried too.
      options.SpoutType = below(11) - 1;
      CreateSpout(world, options, host, cx, cy - below(3));
    } else if (which == 10) {
      name = "stream removal";
      if (below(3) == 0)
        RemoveAllStreams(world);
      else
        RemoveMostRecentStream(world);
      if (below(2) == 0) AddDefaultStreams(world, host.extent);
    } else if (which == 11) {
      name = "barriers";
      if (below(2) == 0) RemoveAllBarriers(world, options);
      AddDefaultBarriers(world, host.extent);
      PaintBarrierTable(world, options);
    } else if (which < 15) {
      name = "pen";
      options.ActionMode = below(2) == 0 ? ModeDraw : ModeErase;
      options.PenWidth = below(8);
      pen.eraseKind = below(5);
      // Otherwise the anchor of an earlier pen operation carries over into this stroke.
      if (below(4) == 0) pen.anchorX = -1;
      CutOrDraw(world, pen, options, host, cx, cy, below(4) == 0 ? kKeyControl : 0);
    } else if (which == 15) {
      name = "compaction";
      CompactParticles(world);
    } else if (which == 16) {
      name = "resize";
      // The new size may be smaller than the number of grains now in the table.
      options.PMax = below(60);
      ResizeParticleTable(world, options, options.PMax);
    } else if (which == 17) {
      name = "remove all particles";
      RemoveAllParticles(world, options);
    } else if (which == 18) {
      name = "import";
      // Imported cells are written as the picture import does: the occupant killed first.
      world.KillOccupant(cx, cy - PlayfieldTop);
      world.SetCell(cx, cy - PlayfieldTop, CellImported);
    } else {
      name = "restart";
      options.StartEmpty = below(2);
      RestartGame(world, options, clock, host);
    }
    // Stops at the first broken state, so the message names the operation that caused it.
    ASSERT_EQ(ValidateWorld(world), std::nullopt) << "after operation " << op << ": " << name;
  }
}

// The upper bound is excluded: seeds 1 to 40. The seed feeds both generators, so a failing run can
// be repeated.
INSTANTIATE_TEST_SUITE_P(RandomSequences, InvariantTest, ::testing::Range(1u, 41u));

}  // namespace
}  // namespace grainbox
