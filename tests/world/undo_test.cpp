// Undo and redo: each kind of edit taken back gives the world before it cell for cell, made again
// the world after it; erased grains come back only where no grain is; the budget drops the oldest
// steps; the invariant holds through edits, cycles, undos and redos in any order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "oracle/world_compare.h"
#include "support/same_cells.h"
#include "world/barriers.h"
#include "world/emission.h"
#include "world/game_cycle.h"
#include "world/image_stamp.h"
#include "world/null_host.h"
#include "world/packed_words.h"
#include "world/selection.h"
#include "world/streams.h"
#include "world/undo_history.h"
#include "world/world_snapshot.h"
#include "world_builder.h"

namespace grainbox {
namespace {

// Tests the undo history by copying a world, making edits through it, and comparing the world
// after undo and redo with the copies. The fixture owns the options, the world, the host, the
// clock and a history. Each edit is one step: Begin, then a BeginChange and EndChange pair around
// each change of cells, then End; edits that replace or only extend the world go without the pair.
// The later tests cover taken cells, full particle tables, open drags, budgets and a random mix of
// edits and cycles. The last two check the world snapshot and the word packing on their own.
constexpr uint32_t kBackground = 0x000010;

using testing::SameCells;
using testing::Valid;

// Everything, every record and counter included.
::testing::AssertionResult SameWorld(const World& a, const World& b) {
  if (a.BarrierTable != b.BarrierTable) {
    return ::testing::AssertionFailure() << "the barriers differ";
  }
  return testing::SameWorld(a, testing::ToLiteral(b));
}

// A 48 x 32 world with something of everything: barriers, imported cells, grains of several
// kinds and colours (one slot dead between them), two spouts and a barrier rectangle.
class UndoTest : public ::testing::Test {
 public:
  // The initialiser builds the world from default options because a member must exist before the
  // body runs. The body builds it again once the background is set, since EmptyWorld clears every
  // cell to the colour it reads from the options.
  UndoTest() : world(testing::EmptyWorld(48, 32, 400, options)) {
    options.BGRBGColor = kBackground;
    options.PMax = 400;
    world = testing::EmptyWorld(48, 32, 400, options);
    // Must come before the grains are placed, which read their colours from KindColourTable.
    BuildKindTables(world, options);
    for (int32_t x = 2; x < 46; ++x) testing::PlaceBarrier(world, x, 30);
    for (int32_t y = 20; y < 24; ++y) {
      for (int32_t x = 30; x < 36; ++x) {
        world.SetCell(x, y, CellImported);
        world.SetPixel(x, y, 0xAA0000u + uint32_t(x));
      }
    }
    // Rows 24 to 29 and columns 4 to 27 give 144 grains in slots 1 to 144, row by row: cell (5,
    // 26) gets slot 2 * 24 + 2 = 50 and kind 31 % 4 = 3. The XOR with y gives grains of one kind
    // different colours in different rows.
    for (int32_t y = 24; y < 30; ++y) {
      for (int32_t x = 4; x < 28; ++x) {
        const int32_t kind = (x + y) % 4;
        testing::PlaceGrain(world, x, y, world.KindColourTable[std::size_t(kind)] ^ uint32_t(y),
                            kind);
      }
    }
    // Kill leaves the cell still naming the slot, and a cell that names a dead record breaks the
    // invariant, so the next line has to clear it.
    world.ParticleTable.Kill(testing::PlaceGrain(world, 1, 1));
    world.ClearCell(1, 1, kBackground);
    // Spouts, pens, stamps and selections take y in window coordinates, with PlayfieldTop added to
    // the row; the cell functions and CellRect take plain rows.
    CreateSpout(world, options, host, 10, PlayfieldTop + 2);
    CreateSpout(world, options, host, 30, PlayfieldTop + 2);
    world.BarrierTable.push_back(BarrierRect{38, 42, 5, 8, {}});
    // The rectangle was only added to the table; painting brings the cells into line with it
    // before any test copies the world.
    PaintBarrierTable(world, options);
  }

  // Declared before the world because members are initialised in this order and the world's
  // initialiser reads the options.
  Options options;
  World world;
  NullHost host{ClientExtent{48, 32 + PlayfieldTop, false}};
  GameClock clock;
  UndoHistory history;

  // One step of `kind` whose single change covers `area`.
  void Edit(EditKind kind, CellRect area, const std::function<void()>& change) {
    // BeginChange has to run before the change, while the cells in the area still hold their old
    // contents, and EndChange after it, when they hold the new ones.
    history.Begin(world, kind, kBackground);
    history.BeginChange(world, area);
    change();
    history.EndChange(world);
    history.End(world);
  }
  // Both corners are inclusive, hence the minus one: {0, 0, 47, 31} for the fixture's world.
  CellRect Whole() const { return {0, 0, world.Width() - 1, world.Height() - 1}; }
};

struct EditCase {
  const char* name;
  std::function<void(UndoTest&)> edit;
  // Picks the comparison: true asks for every record and counter to match, false for the cells
  // only, since an erased grain may come back in another slot.
  bool replacesWorld = false;
};

// One picture of 7 x 5 with a black (transparent) column.
StampBuffer TestPicture() {
  // Index i is row i / 7, column i % 7, so the zero pixels form the middle column: index 10 is row
  // 1, column 3. The other pixels all differ, so a picture put back shifted would show.
  std::vector<uint32_t> pixels(35);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 7 == 3 ? 0 : 0x00FF00u + i;
  return StampBuffer(7, 5, std::move(pixels));
}

const EditCase kEditCases[] = {
    {"PenStrokeOfThreeMoves",
     [](UndoTest& t) {
       // One pen state serves all three moves. Each move is a change of its own inside a single
       // Begin and End, so the test expects one step for the whole stroke.
       PenState pen;
       t.options.ActionMode = ModeDraw;
       t.options.PenWidth = 3;
       t.history.Begin(t.world, EditKind::Stroke, kBackground);
       // The moves climb as they go right: columns 5, 15 and 25 land on rows 26, 24 and 22.
       for (const int32_t cx : {5, 15, 25}) {
         t.history.BeginChange(t.world, t.Whole());
         CutOrDraw(t.world, pen, t.options, t.host, cx, PlayfieldTop + 27 - cx / 5, 0);
         t.history.EndChange(t.world);
       }
       t.history.End(t.world);
     }},
    {"EraserOverGrainsBarriersAndImports",
     [](UndoTest& t) {
       // The argument orders differ: CellRect is left, top, right, bottom, while EraseSquare takes
       // left, right, top, bottom. Both name columns 20 to 40 and rows 18 to 31 here, which hold
       // grains, imports and part of the barrier row.
       t.Edit(EditKind::Erase, {20, 18, 40, 31},
              [&] { EraseSquare(t.world, EraseAll, 20, 40, 18, 31, kBackground); });
     }},
    {"PictureStampedOverGrains",
     [](UndoTest& t) {
       const StampBuffer picture = TestPicture();
       // The picture is centred on (10, 25): three columns and two rows to each side give columns
       // 7 to 13 and rows 23 to 27.
       t.Edit(EditKind::Stamp, {7, 23, 13, 27},
              [&] { StampImage(t.world, picture, 10, PlayfieldTop + 25); });
     }},
    {"SelectionEraseOfParticles",
     [](UndoTest& t) {
       const SelectedArea area = SelectionArea(10, PlayfieldTop + 22, 20, PlayfieldTop + 31);
       // The history is told the clipped area in cells, while the erase itself takes the selection
       // in window coordinates.
       t.Edit(EditKind::SelectionErase, ClipToPlayfield(area, t.world.Width(), t.world.Height()),
              [&] { EraseSelection(t.world, t.options, EraseParticles, area); });
     }},
    {"DefaultBarriersAddedAndPainted",
     [](UndoTest& t) {
       // Adding to the table and painting the cells happen inside one change, so a single undo
       // must take back both.
       t.Edit(EditKind::Barriers, t.Whole(), [&] {
         AddDefaultBarriers(t.world, ClientExtent{48, 60, false});
         PaintBarrierTable(t.world, t.options);
       });
     }},
    {"AllBarriersRemoved",
     [](UndoTest& t) {
       t.Edit(EditKind::Barriers, t.Whole(), [&] { RemoveAllBarriers(t.world, t.options); });
     }},
    {"SpoutPlaced",
     [](UndoTest& t) {
       // No changed area is announced here, so Begin and End alone must be enough to make the new
       // spout undoable.
       t.history.Begin(t.world, EditKind::Spout, kBackground);
       CreateSpout(t.world, t.options, t.host, 20, PlayfieldTop + 10);
       t.history.End(t.world);
     }},
    {"AllStreamsRemoved",
     [](UndoTest& t) {
       t.history.Begin(t.world, EditKind::Streams, kBackground);
       RemoveAllStreams(t.world);
       t.history.End(t.world);
     }},
    {"AllParticlesRemoved",
     [](UndoTest& t) {
       t.Edit(EditKind::RemoveParticles, t.Whole(),
              [&] { RemoveAllParticles(t.world, t.options); });
     }},
    {"Restart",
     [](UndoTest& t) {
       t.history.Begin(t.world, EditKind::Restart, kBackground);
       RestartGame(t.world, t.options, t.clock, t.host);
       t.history.End(t.world);
     },
     true},
    {"OpenedGameOfAnotherCapacity",
     [](UndoTest& t) {
       // Begin must see the old world before it is moved over. The opened one has room for 50
       // particles and not 400, so undo has to bring back the larger table as well as its
       // contents.
       t.history.Begin(t.world, EditKind::Open, kBackground);
       World opened = testing::EmptyWorld(48, 32, 50, t.options);
       testing::PlaceGrain(opened, 3, 3);
       opened.StreamTable.push_back(Stream{1, 7, 0, 0x123, 2, {}});
       t.world = std::move(opened);
       t.history.End(t.world);
     },
     true},
};

// UndoTest is already a gtest Test, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class EditKindTest : public UndoTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditKindTest, UndoGivesTheWorldBeforeAndRedoTheWorldAfter) {
  const World before = world;
  GetParam().edit(*this);
  const World after = world;
  // These two checks guard the rest: an edit that recorded no step, or left the world as it was,
  // would make the comparisons below meaningless.
  ASSERT_EQ(history.UndoSteps(), 1u);
  ASSERT_FALSE(SameCells(world, before)) << "the edit changed nothing";

  const auto same = GetParam().replacesWorld ? SameWorld : SameCells;
  // The second round undoes a step that has already been redone, so neither direction may use up
  // or alter what the step holds.
  for (int round = 0; round < 2; ++round) {
    ASSERT_NE(history.Undo(world, kBackground), nullptr);
    EXPECT_TRUE(Valid(world));
    EXPECT_TRUE(same(world, before)) << "after undo " << round;
    ASSERT_NE(history.Redo(world, kBackground), nullptr);
    EXPECT_TRUE(Valid(world));
    EXPECT_TRUE(same(world, after)) << "after redo " << round;
  }
  // A null result means there was no step to take; after the last redo nothing is left to make
  // again.
  EXPECT_EQ(history.Redo(world, kBackground), nullptr);
}

// gtest builds the test names from these strings, so each must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(EveryEdit, EditKindTest, ::testing::ValuesIn(kEditCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(UndoTest, ErasedGrainsComeBackOnlyWhereNoGrainIsNow) {
  // Cells (10, 25) and (11, 25) hold grains, (40, 30) ... (41, 30) barriers, (30, 20) an import.
  const World before = world;
  // Both erases lie in one change, so one undo has to settle the free cell, the taken cell and the
  // barriers together.
  Edit(EditKind::Erase, Whole(), [&] {
    EraseSquare(world, EraseAll, 10, 11, 25, 25, kBackground);
    EraseSquare(world, EraseAll, 40, 41, 30, 30, kBackground);
  });
  // Since the erase a grain has fallen into (11, 25) and one into the hole at (40, 30).
  const int32_t fallen = testing::PlaceGrain(world, 11, 25, 0x777777u);
  const int32_t intoHole = testing::PlaceGrain(world, 40, 30, 0x888888u);

  ASSERT_NE(history.Undo(world, kBackground), nullptr);
  ASSERT_TRUE(Valid(world));
  // (10, 25) was free: its grain is back with its colour and kind, in a new slot.
  const int32_t back = world.CellAt(10, 25);
  ASSERT_GE(back, 1);
  // Each world is asked through its own cell, because the slot numbers of the two may differ.
  EXPECT_EQ(world.ParticleTable.Colour(back), before.ParticleTable.Colour(before.CellAt(10, 25)));
  EXPECT_EQ(world.ParticleTable.Read(back).kind,
            before.ParticleTable.Read(before.CellAt(10, 25)).kind);
  EXPECT_EQ(world.PixelAt(10, 25), before.PixelAt(10, 25));
  // (11, 25) is taken: the grain that fell there stays and the erased one does not come back.
  EXPECT_EQ(world.CellAt(11, 25), fallen);
  EXPECT_EQ(world.PixelAt(11, 25), 0x777777u);
  // The barrier comes back, and the grain in its place is gone.
  EXPECT_EQ(world.CellAt(40, 30), CellBarrier);
  EXPECT_FALSE(world.ParticleTable.IsLive(intoHole));
  EXPECT_EQ(world.CellAt(41, 30), CellBarrier);

  // Redo erases again, the grain that fell in included.
  ASSERT_NE(history.Redo(world, kBackground), nullptr);
  ASSERT_TRUE(Valid(world));
  for (const int32_t x : {10, 11}) EXPECT_EQ(world.CellAt(x, 25), CellEmpty);
  EXPECT_FALSE(world.ParticleTable.IsLive(fallen));
}

TEST_F(UndoTest, GrainsFindDeadSlotsInAFullTableAndLeaveTheCellEmptyWithoutOne) {
  // A full table: only the fixture's dead slot is free.
  ResizeParticleTable(world, options, world.ParticleCount);
  const int32_t erased = world.CellAt(5, 26);
  Edit(EditKind::Erase, Whole(), [&] { EraseSquare(world, EraseAll, 5, 6, 26, 26, kBackground); });
  // A spout's new grain has taken one of the two slots the erase freed.
  world.ParticleTable.Emit(erased, 20, 2, 1, KindSand);
  world.SetCell(20, 2, erased);

  ASSERT_NE(history.Undo(world, kBackground), nullptr);
  ASSERT_TRUE(Valid(world));
  EXPECT_GE(world.CellAt(5, 26), 1) << "back in the dead slot of before";
  EXPECT_GE(world.CellAt(6, 26), 1) << "back in its own slot, still free";
  EXPECT_EQ(world.CellAt(20, 2), erased);

  // Every slot live (records that no cell names): the grain cannot come back.
  Edit(EditKind::Erase, Whole(), [&] { EraseSquare(world, EraseAll, 5, 5, 26, 26, kBackground); });
  for (int32_t slot = 1; slot <= world.ParticleCount; ++slot) {
    // These records all claim (0, 0), yet the world stays valid: the invariant binds a cell to the
    // record it names, not a record to a cell.
    if (!world.ParticleTable.IsLive(slot)) world.ParticleTable.Emit(slot, 0, 0, 1, KindSand);
  }
  ASSERT_NE(history.Undo(world, kBackground), nullptr);
  EXPECT_TRUE(Valid(world));
  EXPECT_EQ(world.CellAt(5, 26), CellEmpty);
  // A grain that finds no slot must leave a proper empty cell, not its old colour on a cell
  // without a particle.
  EXPECT_EQ(world.PixelAt(5, 26), kBackground);
}

TEST_F(UndoTest, AStrokeMetTwiceKeepsItsFirstBeforeAndAnUnchangedDragIsNoStep) {
  const World before = world;
  history.Begin(world, EditKind::Stroke, kBackground);
  // The three passes cover the same cells in colours 0x00FF00, 0x00FF01 and 0x00FF02. Undo must
  // skip the colours in between and give the world before the first pass; redo must give the
  // third.
  for (int pass = 0; pass < 3; ++pass) {
    history.BeginChange(world, Whole());
    DrawBarrierStroke(world, 5, 26, 20, 26, 2, 0x00FF00u + uint32_t(pass));
    history.EndChange(world);
  }
  history.End(world);
  const World after = world;
  // Opened and closed without touching a cell, so the step count has to stay at one.
  history.Begin(world, EditKind::Stroke, kBackground);
  history.BeginChange(world, Whole());
  history.EndChange(world);
  history.End(world);
  EXPECT_EQ(history.UndoSteps(), 1u);

  history.Undo(world, kBackground);
  EXPECT_TRUE(SameCells(world, before));
  history.Redo(world, kBackground);
  EXPECT_TRUE(SameCells(world, after));
}

TEST_F(UndoTest, ANewEditDropsTheRedoStepsAndAnUndoMidDragSplitsTheDrag) {
  Edit(EditKind::Erase, Whole(), [&] { EraseSquare(world, EraseAll, 4, 8, 24, 29, kBackground); });
  Edit(EditKind::Erase, Whole(), [&] { EraseSquare(world, EraseAll, 9, 12, 24, 29, kBackground); });
  // Leaves one step to undo and one to redo. The next edit drops the redo step and adds its own,
  // which makes two and none.
  history.Undo(world, kBackground);
  ASSERT_EQ(history.RedoSteps(), 1u);
  Edit(EditKind::Erase, Whole(),
       [&] { EraseSquare(world, EraseAll, 20, 22, 24, 29, kBackground); });
  EXPECT_EQ(history.RedoSteps(), 0u);
  EXPECT_EQ(history.UndoSteps(), 2u);

  // A drag: one move, the undo key, another move. The undo takes back the first move only.
  const World beforeDrag = world;
  history.Begin(world, EditKind::Erase, kBackground);
  history.BeginChange(world, Whole());
  EraseSquare(world, EraseAll, 13, 14, 24, 29, kBackground);
  history.EndChange(world);
  // Undo while a step is open closes what was recorded so far and takes it back. The history stays
  // open, so the drag goes on with BeginChange and no new Begin.
  ASSERT_NE(history.Undo(world, kBackground), nullptr);
  EXPECT_TRUE(SameCells(world, beforeDrag));
  EXPECT_TRUE(history.IsOpen());
  history.BeginChange(world, Whole());
  EraseSquare(world, EraseAll, 15, 16, 24, 29, kBackground);
  history.EndChange(world);
  history.End(world);
  EXPECT_EQ(history.UndoSteps(), 3u);
  EXPECT_EQ(history.RedoSteps(), 0u) << "the rest of the drag is a new edit";
}

// Steps over the same cells, so that every order of taking back and making again gives its own
// world: undos and redos of several steps one by one, both ways and mixed with a new edit, each
// against the world stored when it was made.
TEST_F(UndoTest, StepsGoBackAndComeAgainOneByOneInTheirOrder) {
  std::vector<World> worlds = {world};
  const std::function<void()> edits[] = {
      [&] { DrawBarrierLine(world, 4, 26, 40, 26, 0x00FF01u); },
      [&] { EraseSquare(world, EraseAll, 10, 30, 24, 28, kBackground); },
      [&] { DrawBarrierLine(world, 20, 22, 20, 29, 0x00FF03u); },
      [&] { DrawBarrierStroke(world, 6, 27, 34, 25, 2, 0x00FF04u); },
  };
  for (const auto& edit : edits) {
    Edit(EditKind::Stroke, Whole(), edit);
    worlds.push_back(world);
  }
  for (std::size_t i = 1; i < worlds.size(); ++i) {
    ASSERT_FALSE(SameCells(worlds[i], worlds[i - 1])) << "edit " << i << " changed nothing";
  }

  // Each expected world is the one after that many steps; Undo and Redo go one step each.
  std::size_t at = 4;
  const auto step = [&](bool undo, std::size_t expected) {
    ASSERT_NE(undo ? history.Undo(world, kBackground) : history.Redo(world, kBackground), nullptr);
    ASSERT_TRUE(Valid(world));
    ASSERT_TRUE(SameCells(world, worlds[expected]))
        << (undo ? "undo" : "redo") << " from " << at << " to " << expected;
    at = expected;
  };
  for (const std::size_t expected : {3, 2, 1, 0}) step(true, expected);
  EXPECT_EQ(history.Undo(world, kBackground), nullptr);
  for (const std::size_t expected : {1, 2, 3}) step(false, expected);
  for (const std::size_t expected : {2, 1}) step(true, expected);
  step(false, 2);
  step(true, 1);
  EXPECT_EQ(history.RedoSteps(), 3u);

  // A new edit on world 1 drops the three steps that could be made again.
  Edit(EditKind::Erase, Whole(),
       [&] { EraseSquare(world, EraseAll, 15, 25, 20, 30, kBackground); });
  worlds.erase(worlds.begin() + 2, worlds.end());
  worlds.push_back(world);
  EXPECT_EQ(history.Redo(world, kBackground), nullptr);
  EXPECT_TRUE(SameCells(world, worlds[2]));
  at = 2;
  for (const std::size_t expected : {1, 0}) step(true, expected);
  for (const std::size_t expected : {1, 2}) step(false, expected);
  EXPECT_EQ(history.Redo(world, kBackground), nullptr);
}

TEST_F(UndoTest, AnEmptyCellTakesTheBackgroundOfNow) {
  Edit(EditKind::Stroke, Whole(), [&] { DrawBarrierLine(world, 2, 5, 20, 5, 0x00FF00u); });
  RecolourPixels(world, kBackground, 0x202020u);
  // The cell was empty when the stroke covered it, on 0x000010. Undo is passed the new background
  // and must paint that, or a patch of the old colour would remain.
  history.Undo(world, 0x202020u);
  EXPECT_EQ(world.PixelAt(10, 5), 0x202020u);
  EXPECT_EQ(world.CellAt(10, 5), CellEmpty);
}

TEST_F(UndoTest, SixtyStepsAreKeptAndTakenBackToTheFirstWorld) {
  const World first = world;
  for (int32_t step = 0; step < 60; ++step) {
    // Even steps draw a column and odd steps erase two: step 1 has x = 3 and clears columns 2 and
    // 3 from row 10 down, cutting the line of step 0. Step 44 is back at x = 2 and redraws what
    // was erased, so it still changes cells and counts as a step.
    const int32_t x = 2 + step % 44;
    Edit(step % 2 == 0 ? EditKind::Stroke : EditKind::Erase, Whole(), [&] {
      if (step % 2 == 0) DrawBarrierLine(world, x, 1 + step / 44, x, 28, 0x00FF00u);
      if (step % 2 == 1) EraseSquare(world, EraseAll, x - 1, x, 10, 31, kBackground);
    });
  }
  ASSERT_EQ(history.UndoSteps(), 60u);
  while (history.Undo(world, kBackground) != nullptr) ASSERT_TRUE(Valid(world));
  EXPECT_TRUE(SameCells(world, first));
  EXPECT_EQ(history.RedoSteps(), 60u);
}

TEST_F(UndoTest, TheBudgetDropsTheOldestSteps) {
  UndoHistory small(64 * 1024);
  const World first = world;
  std::vector<World> worlds;
  for (int32_t step = 0; step < 40; ++step) {
    // worlds[i] is the world before step i, which the check after the undos relies on.
    worlds.push_back(world);
    small.Begin(world, EditKind::Stroke, kBackground);
    small.BeginChange(world, Whole());
    // The rows repeat after 20 steps, so the colour has to change too: step 20 draws row 1 again
    // in 0x141414 over the black of step 0. In the same colour it would change nothing and not be
    // kept.
    DrawBarrierLine(world, 1, 1 + step % 20, 46, 1 + step % 20, 0x010101u * uint32_t(step));
    small.EndChange(world);
    small.End(world);
    EXPECT_LE(small.SizeInBytes(), small.Budget());
  }
  const std::size_t kept = small.UndoSteps();
  // The two bounds show that the budget dropped some steps but not all; otherwise the checks below
  // would prove little.
  ASSERT_GT(kept, 1u);
  ASSERT_LT(kept, 40u);
  while (small.Undo(world, kBackground) != nullptr) {
  }
  // The steps kept are the newest: taking them all back gives the world before the first kept.
  EXPECT_TRUE(SameCells(world, worlds[40 - kept]));
  EXPECT_FALSE(SameCells(world, first));

  // A step larger than the whole budget is not kept.
  UndoHistory tiny(16);
  tiny.Begin(world, EditKind::Restart, kBackground);
  RestartGame(world, options, clock, host);
  tiny.End(world);
  EXPECT_EQ(tiny.UndoSteps(), 0u);
  EXPECT_EQ(tiny.SizeInBytes(), 0u);
}

// Edits, game cycles, undos and redos in a seeded random order: the invariant holds after each,
// and the history never grows beyond its budget.
TEST_F(UndoTest, TheInvariantHoldsThroughEditsCyclesUndosAndRedos) {
  options.PlayGame = 1;
  options.GameSpeed = 3;
  Random random(7);
  // The picks have a generator of their own, so the numbers a game cycle draws do not shift the
  // sequence of edits.
  Random choice(11);
  UndoHistory history2(256 * 1024);
  for (int round = 0; round < 300; ++round) {
    // Of eight picks, two edit cells, one adds a spout, one restarts, two undo, one redoes and one
    // runs a timer tick. Ticks are not recorded, so undo and redo often meet a world that has
    // moved on.
    const uint32_t pick = choice.Next() % 8;
    const int32_t x = int32_t(choice.Next() % 44) + 1;
    const int32_t y = int32_t(choice.Next() % 28) + 1;
    if (pick <= 1) {
      history2.Begin(world, pick == 0 ? EditKind::Stroke : EditKind::Erase, kBackground);
      history2.BeginChange(world, Whole());
      // Coordinates may leave the grid: x = 44 draws to column 50 of a world ending at 47, and x =
      // 1 erases from column -2. The edits have to cope with that.
      if (pick == 0) DrawBarrierStroke(world, x, y, x + 6, y + 2, 2, 0x00FF00u);
      if (pick == 1) EraseSquare(world, EraseAll, x - 3, x + 3, y - 3, y + 3, kBackground);
      history2.EndChange(world);
      history2.End(world);
    } else if (pick == 2) {
      history2.Begin(world, EditKind::Spout, kBackground);
      CreateSpout(world, options, host, x, y + PlayfieldTop);
      history2.End(world);
    } else if (pick == 3) {
      history2.Begin(world, EditKind::Restart, kBackground);
      RestartGame(world, options, clock, host);
      history2.End(world);
    } else if (pick <= 5) {
      // With no step left this returns null and the round changes nothing, which is allowed here.
      history2.Undo(world, kBackground);
    } else if (pick == 6) {
      history2.Redo(world, kBackground);
    } else {
      RunTimerTick(world, options, random, clock, host);
    }
    ASSERT_TRUE(Valid(world)) << "round " << round << ", pick " << pick;
    ASSERT_LE(history2.SizeInBytes(), history2.Budget());
  }
}

TEST(WorldSnapshotTest, PutsBackEveryRecordCounterAndCellExactly) {
  Options options;
  options.BGRBGColor = kBackground;
  World world = testing::EmptyWorld(30, 20, 40, options);
  BuildKindTables(world, options);
  for (int32_t x = 0; x < 30; ++x) testing::PlaceBarrier(world, x, 19);
  // Columns 3 to 19 get slots 1 to 17, so the slot is x - 2: slot 5 lies at (7, 18) and slot 6 at
  // (8, 18), the two cells cleared below.
  for (int32_t x = 3; x < 20; ++x) testing::PlaceGrain(world, x, 18, 0x10101u * uint32_t(x), x % 9);
  world.ParticleTable.Kill(5);  // a dead record whose cell was cleared
  world.ClearCell(7, 18, kBackground);
  Particle far = world.ParticleTable.Read(6);  // a record far off the grid that a file brought
  far.x = 100000;
  far.y = -70000;
  far.reserved1[2] = 77;
  world.ParticleTable.Write(6, far);
  // The record of slot 6 now lies elsewhere, so a cell still naming it would break the invariant.
  world.ClearCell(8, 18, kBackground);
  world.ParticleTable.Emit(30, 2, 2, 5, KindOil);  // a stale record above ParticleCount
  world.SetCell(1, 1, 1000);                       // a state above the capacity, from a file
  world.SetCell(2, 1, -7);
  world.SetPixel(2, 1, 0xFFFFFFFFu);
  world.StreamTable.push_back(Stream{1, 7, 0, 0x123, 2, {}});
  world.BarrierTable.push_back(BarrierRect{1, 4, 2, 3, {}});
  // Not the number of live records, so a restore that recounted them would fail; the counter must
  // be copied.
  world.LiveCount = 12;
  world.SideDirection = -1;
  ASSERT_TRUE(Valid(world));

  const WorldSnapshot snapshot(world);
  const World original = world;
  // This world has room for 7 particles and not 40: Restore must bring back the capacity, but it
  // refuses a grid of another width, as the last check shows.
  World other = testing::EmptyWorld(30, 20, 7, options);
  ASSERT_TRUE(snapshot.Restore(other));
  EXPECT_TRUE(SameWorld(other, original));
  World wrongSize = testing::EmptyWorld(31, 20, 40, options);
  EXPECT_FALSE(snapshot.Restore(wrongSize));
}

TEST(PackedWordsTest, GivesBackRunsLiteralsAndLargeValues) {
  // The cases sit at the edges of the packing: no values, runs of two and three, the largest
  // value, and both sides of 2^7 and 2^14.
  std::vector<std::vector<uint32_t>> cases = {
      {},
      {7},
      {1, 1},
      {5, 5, 5},
      {0xFFFFFFFFu, 0x80000000u, 127, 128, 16383, 16384},
      {1, 2, 1, 2, 15},                             // halves, an odd count
      {0x123456, 0xABCDEF, 0x000001, 0xFFFFFF, 7},  // three bytes each
  };
  std::vector<uint32_t> mixed;
  // Mixes large changing values with short repeats: 3000 is followed by 3 and 3, then 3003.
  for (uint32_t i = 0; i < 10000; ++i) mixed.push_back(i % 3 == 0 ? i : i / 1000);
  cases.push_back(mixed);
  // One run of equal values more than twice as long as kLiteralLimit.
  cases.push_back(std::vector<uint32_t>(PackedWords::kLiteralLimit * 2 + 5, 9));
  std::vector<uint32_t> literals;
  // Multiplying by an odd number modulo 2^32 never repeats a value, so there are no runs, and the
  // list passes kLiteralLimit by three.
  for (uint32_t i = 0; i < PackedWords::kLiteralLimit + 3; ++i) literals.push_back(i * 2654435761u);
  cases.push_back(literals);
  for (const auto& values : cases) {
    PackedWords words;
    for (const uint32_t v : values) words.Add(v);
    // Comes after the last Add and before a reader is made.
    words.Finish();
    PackedWords::Reader reader(words);
    std::vector<uint32_t> back;
    for (std::size_t i = 0; i < values.size(); ++i) back.push_back(reader.Next());
    EXPECT_EQ(back, values);
    EXPECT_EQ(reader.Next(), 0u) << "past the end";
  }
  // Kinds take half a byte, pixels three bytes.
  const auto packedSize = [](uint32_t (*value)(uint32_t)) {
    PackedWords words;
    for (uint32_t i = 0; i < 10000; ++i) words.Add(value(i));
    words.Finish();
    words.Shrink();
    return words.SizeInBytes();
  };
  // The values 0 to 8 fit in four bits, so 10000 of them need 5000 bytes, which leaves under 100
  // for everything else. The next check does the same with 30000 bytes for three-byte values.
  EXPECT_LT(packedSize([](uint32_t i) { return (i * 7 + i / 3) % 9; }), 5100u);
  EXPECT_LT(packedSize([](uint32_t i) { return (i * 2654435761u) & 0xFFFFFFu; }), 30100u);
  PackedWords run;
  // A long run must cost almost nothing, however many cells it covers.
  for (int i = 0; i < 100000; ++i) run.Add(CellEmpty);
  run.Finish();
  run.Shrink();
  EXPECT_LT(run.SizeInBytes(), 16u);
  // Both ends of the signed range are included, where a careless shift or negation would overflow.
  for (const int32_t v : {0, -1, 1, -2, INT32_MIN, INT32_MAX}) EXPECT_EQ(UnZigZag(ZigZag(v)), v);
}

}  // namespace
}  // namespace grainbox
