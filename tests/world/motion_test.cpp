// The motion step's rules, on small hand-built worlds.
#include "world/motion.h"

#include <gtest/gtest.h>

#include "world/random.h"
#include "world_builder.h"

namespace grainbox {
namespace {

using testing::Picture;
using testing::WorldFromPicture;

// A client area that shows the whole of a small world, its floor far below it.
constexpr ClientExtent kRoomy{100, 1000, false};

class MotionTest : public ::testing::Test {
 protected:
  void Step(World& world, ClientExtent extent = kRoomy) {
    MoveParticles(world, options, random, extent);
  }
  Options options;
  Random random{7};
};

TEST_F(MotionTest, GrainFallsOneCellPerStepWhateverIsBesideIt) {
  World world = WorldFromPicture({"#1#", "#.#", "#.#", "###"}, 10, options);
  Step(world);
  EXPECT_EQ(world.ParticleTable.Read(1).y, 1);
  Step(world);
  EXPECT_EQ(world.ParticleTable.Read(1).y, 2);
  EXPECT_EQ(Picture(world), "#.#\n#.#\n#o#\n###\n");
  EXPECT_EQ(world.CellAt(1, 2), 1);
  EXPECT_EQ(world.PixelAt(1, 0), uint32_t(options.BGRBGColor));
  EXPECT_EQ(world.PixelAt(1, 2), testing::kGrainColour + 1);
}

TEST_F(MotionTest, GrainOnFlatBarrierOscillatesStartingToTheRight) {
  options.AllowMixing = 0;
  World world = WorldFromPicture({".....", "..1..", "#####"}, 10, options);
  const int32_t expected[] = {3, 2, 3, 2};
  for (int32_t x : expected) {
    Step(world);
    EXPECT_EQ(world.ParticleTable.Read(1).x, x);
  }
  EXPECT_EQ(world.SideDirection, 1);
}

TEST_F(MotionTest, ColumnWithLowerGrainsInLowerSlotsFallsAsAWhole) {
  World world = WorldFromPicture({"3", "2", "1", ".", ".", "."}, 10, options);
  Step(world);
  EXPECT_EQ(Picture(world), ".\no\no\no\n.\n.\n");
}

TEST_F(MotionTest, ColumnInReverseSlotOrderOpensGaps) {
  World world = WorldFromPicture({"1", "2", "3", ".", ".", "."}, 10, options);
  Step(world);
  EXPECT_EQ(Picture(world), "o\no\n.\no\n.\n.\n");
  Step(world);
  EXPECT_EQ(Picture(world), "o\n.\no\n.\no\n.\n");
}

TEST_F(MotionTest, CandidateOrderIsBelowThenSidesThenDiagonals) {
  options.AllowMixing = 0;
  // First step, d = -1: the side of the step is x + 1.
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int32_t x, y;
  };
  const Case cases[] = {
      {"below", {"...", ".1.", "..."}, 1, 2},
      {"side of the step", {"...", ".1.", "###"}, 2, 1},
      {"other side", {"...", ".1#", "###"}, 0, 1},
      {"diagonal of the step", {"...", "#1#", "#.."}, 1, 2},
      {"diagonal of the step once below is taken", {"...", "#1#", "##."}, 2, 2},
      {"other diagonal", {"...", "#1#", ".##"}, 0, 2},
      {"nothing free", {"...", "#1#", "###"}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world = WorldFromPicture(c.rows, 10, options);
    Step(world);
    EXPECT_EQ(world.ParticleTable.Read(1).x, c.x);
    EXPECT_EQ(world.ParticleTable.Read(1).y, c.y);
  }
}

TEST_F(MotionTest, StuckGrainNeverMovesWithoutMixing) {
  options.AllowMixing = 0;
  World world = WorldFromPicture({"...", "#1#", "###"}, 10, options);
  for (int i = 0; i < 50; ++i) Step(world);
  EXPECT_EQ(Picture(world), "...\n#o#\n###\n");
}

// A seed whose first draws satisfy `accept`.
template <typename Accept>
uint64_t SeedWhere(Accept accept) {
  for (uint64_t seed = 0;; ++seed) {
    Random probe(seed);
    if (accept(probe)) return seed;
  }
}

TEST_F(MotionTest, BuriedGrainDrawingSeventeenRisesIntoAnEmptyCell) {
  random.Seed(SeedWhere([](Random& r) { return r.Draw20() == 17; }));
  World world = WorldFromPicture({"...", "#1#", "###"}, 10, options);
  Step(world);
  EXPECT_EQ(Picture(world), ".o.\n#.#\n###\n");
  EXPECT_EQ(world.ParticleTable.Read(1).y, 0);
  EXPECT_EQ(world.CellAt(1, 0), 1);
}

TEST_F(MotionTest, MixingExchangeRevisitsTheHigherSlotOnly) {
  // Both grains are stuck; the first draw sends slot 1 to the right, onto slot 2, and the second
  // one (slot 2, now holding the first grain) does not.
  const uint64_t seed = SeedWhere([](Random& r) {
    const int first = r.Draw20();
    const int second = r.Draw20();
    return first >= 5 && first <= 9 && (second < 5 || second > 9);
  });
  random.Seed(seed);
  World world = WorldFromPicture({"######", "##12##", "######"}, 10, options);
  const Particle first = world.ParticleTable.Read(1);
  const Particle second = world.ParticleTable.Read(2);
  Step(world);

  // The records traded slots with their positions, and each cell names its record.
  Particle movedSecond = second;
  Particle movedFirst = first;
  EXPECT_EQ(world.ParticleTable.Read(1), movedSecond);
  EXPECT_EQ(world.ParticleTable.Read(2), movedFirst);
  EXPECT_EQ(world.CellAt(2, 1), 2);
  EXPECT_EQ(world.CellAt(3, 1), 1);
  // The cells show each other's colours until their grains move again.
  EXPECT_EQ(world.PixelAt(2, 1), uint32_t(second.colour));
  EXPECT_EQ(world.PixelAt(3, 1), uint32_t(first.colour));

  // Exactly two draws were made: slot 2 was visited again, slot 1 was not.
  Random expected(seed);
  expected.Draw20();
  expected.Draw20();
  EXPECT_EQ(random.Next(), expected.Next());
}

TEST_F(MotionTest, GrainOnLastVisibleRowLeavesAtTheNextStepAndIsCounted) {
  World world = WorldFromPicture({"1", ".", ".", "."}, 10, options);
  const ClientExtent extent{10, PlayfieldTop + 2, false};  // last visible row: 1
  Step(world, extent);
  EXPECT_EQ(world.ParticleTable.Read(1).y, 1);
  Step(world, extent);
  EXPECT_EQ(world.ParticleTable.Read(1).x, kDeadX);
  EXPECT_EQ(world.LiveCount, 1);
  EXPECT_EQ(world.CellAt(0, 1), CellEmpty);
  Step(world, extent);
  EXPECT_EQ(world.LiveCount, 0);
}

TEST_F(MotionTest, ClientShorterThanTheToolbarBandRemovesEveryGrain) {
  World world = WorldFromPicture({"12", "34"}, 10, options);
  Step(world, ClientExtent{100, 150, false});
  EXPECT_EQ(Picture(world), "..\n..\n");
  EXPECT_EQ(world.LiveCount, 4);
}

TEST_F(MotionTest, MinimisedWindowHasNoFloorAndClampsMixingToTheOrigin) {
  World world = WorldFromPicture({"...", ".1.", "..."}, 10, options);
  const ClientExtent minimised{0, 0, true};
  Step(world, minimised);
  Step(world, minimised);
  EXPECT_EQ(world.ParticleTable.Read(1).y, 2);  // rests on the grid's edge
  // Stuck in the bottom row with both sides taken, a mixing target is clamped to (0, 0).
  World stuck = WorldFromPicture({"...", "...", "#1#"}, 10, options);
  random.Seed(SeedWhere([](Random& r) { return r.Draw20() == 0; }));
  Step(stuck, minimised);
  EXPECT_EQ(Picture(stuck), "o..\n...\n#.#\n");
}

TEST_F(MotionTest, MixingTargetIsClampedToTheClientWidthItself) {
  // A 4-wide window over a 6-wide grid. From column 4, a target at column 5 is clamped back to
  // the grain's own cell: no exchange with the grain beyond the window.
  random.Seed(SeedWhere([](Random& r) {
    const int first = r.Draw20();
    const int second = r.Draw20();
    return first == 5 && (second < 5 || second > 14);
  }));
  World beyond = WorldFromPicture({"######", "####12", "######"}, 10, options);
  Step(beyond, ClientExtent{4, 1000, false});
  EXPECT_EQ(beyond.CellAt(4, 1), 1);
  EXPECT_EQ(beyond.CellAt(5, 1), 2);
  // From column 3, column 4 (the client width itself) is still a target, though not visible.
  random.Seed(SeedWhere([](Random& r) {
    const int first = r.Draw20();
    const int second = r.Draw20();
    return first == 5 && (second < 5 || second > 9);
  }));
  World edge = WorldFromPicture({"######", "###12#", "######"}, 10, options);
  Step(edge, ClientExtent{4, 1000, false});
  EXPECT_EQ(edge.CellAt(3, 1), 2);
  EXPECT_EQ(edge.CellAt(4, 1), 1);
  EXPECT_EQ(edge.ParticleTable.Read(1).x, 4);
}

TEST_F(MotionTest, GhostGrainMovesFromItsRecordButNeverTradesACellItDoesNotOwn) {
  // Slot 1's cell was taken by slot 2 (as after a spout cleared it): slot 1's draw is made, but
  // its mixing move does nothing, so slot 2's cell keeps naming slot 2.
  random.Seed(SeedWhere([](Random& r) { return r.Draw20() == 5; }));
  World world = WorldFromPicture({"#####", "#2.##", "#####"}, 10, options);
  world.ParticleTable.Emit(1, 1, 1, 0x777777, KindOil);
  world.ParticleTable.Emit(2, 1, 1, 0x888888, KindSand);
  world.PixelGrid.Pixels()[world.Index(1, 1)] = 0x888888;
  world.CellGrid[world.Index(1, 1)] = 2;
  world.SetCell(2, 1, CellBarrier);
  options.AllowMixing = 1;
  Step(world);
  EXPECT_EQ(world.CellAt(1, 1), 2);
  EXPECT_EQ(world.ParticleTable.Read(2).x, 1);
  // Its ordinary moves still clear the cell it names, whatever the cell holds.
  World falling = WorldFromPicture({"2", ".", "."}, 10, options);
  falling.ParticleTable.Emit(1, 0, 0, 0x777777, KindOil);
  Step(falling);
  EXPECT_EQ(falling.ParticleTable.Read(1).y, 1);
  EXPECT_EQ(falling.CellAt(0, 1), 1);
}

TEST_F(MotionTest, CellsOutsideTheGridBlockLikeBarriers) {
  options.AllowMixing = 0;
  World world = WorldFromPicture({"1", "#"}, 10, options);
  Step(world);
  Step(world);
  EXPECT_EQ(world.ParticleTable.Read(1).x, 0);
  EXPECT_EQ(world.ParticleTable.Read(1).y, 0);
}

TEST_F(MotionTest, DeadRecordsAreSkippedAndNotCounted) {
  World world = WorldFromPicture({"1.2", "...", "..."}, 10, options);
  world.ParticleTable.Kill(1);
  world.ClearCell(0, 0, 0);
  Step(world);
  EXPECT_EQ(world.LiveCount, 1);
  EXPECT_EQ(world.ParticleTable.Read(1).y, 0);
}

}  // namespace
}  // namespace grainbox
