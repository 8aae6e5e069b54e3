// The selected area: its corners in either order, its clip to the playfield, and erasing by kind
// with column 0 and row 0 left alone.
#include "world/selection.h"

#include <gtest/gtest.h>

#include "world/emission.h"
#include "world/options.h"
#include "world/world.h"

namespace grainbox::testing {
namespace {

TEST(SelectionArea, EitherDragDirectionGivesTheSameArea) {
  const SelectedArea a = SelectionArea(10, 300, 40, 200);
  const SelectedArea b = SelectionArea(40, 200, 10, 300);
  for (const SelectedArea& area : {a, b}) {
    EXPECT_EQ(area.x1, 10);
    EXPECT_EQ(area.y1, 200);
    EXPECT_EQ(area.x2, 40);
    EXPECT_EQ(area.y2, 300);
  }
}

TEST(SelectionArea, ClipsToThePlayfieldWhateverTheCorners) {
  struct Case {
    int32_t ax, ay, bx, by;
    CellRect expected;
  };
  const Case cases[] = {
      {10, 190, 11, 190, {10, 10, 11, 10}},       // one pixel to the right: 2 x 1
      {65534, 200, 30, 65531, {30, 20, 99, 79}},  // far past the right and bottom edges
      {-5, 100, 5, 185, {0, 0, 5, 5}},            // above the playfield and left of it
      {150, 300, 160, 310, {}},                   // right of the grid
      {10, 100, 20, 179, {}},                     // in the toolbars only
      {0, PlayfieldTop, 99, PlayfieldTop + 79, {0, 0, 99, 79}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClipToPlayfield(SelectionArea(c.ax, c.ay, c.bx, c.by), 100, 80), c.expected)
        << c.ax << "," << c.ay << " " << c.bx << "," << c.by;
  }
}

// A 6 x 6 grid holding, in every cell, one of: a barrier, an imported pixel, a grain, nothing.
class EraseSelectionTest : public ::testing::TestWithParam<int32_t> {
 protected:
  EraseSelectionTest() : world(6, 6, 64) {
    options.PMax = 64;
    options.BGRBGColor = 0x111111;
    ClearPlayfield(world, options);
    int32_t slot = 0;
    for (int32_t x = 0; x < 6; ++x) {
      for (int32_t y = 0; y < 6; ++y) {
        world.SetPixel(x, y, 0xABCDEF);
        switch ((x + y) % 4) {
          case 0:
            world.SetCell(x, y, CellBarrier);
            break;
          case 1:
            world.SetCell(x, y, CellImported);
            break;
          case 2:
            world.ParticleTable.Emit(++slot, x, y, 0xABCDEF, 0);
            world.SetCell(x, y, slot);
            break;
          default:
            world.SetCell(x, y, CellEmpty);
            world.SetPixel(x, y, 0x111111);
            break;
        }
      }
    }
    world.ParticleCount = slot;
    before = world.CellGrid;
  }
  static bool Erases(int32_t kind, int32_t state) {
    switch (kind) {
      case 0:
        return true;
      case 1:
        return state == CellBarrier;
      case 2:
        return state >= 1;
      case 3:
        return state == CellImported;
      default:
        return false;
    }
  }

  Options options;
  World world;
  CellStates before;
};

TEST_P(EraseSelectionTest, ErasesItsKindInsideTheAreaButNeverColumn0OrRow0) {
  const int32_t kind = GetParam();
  // Corners beyond every edge: the area covers the whole grid and more.
  EraseSelection(world, options, kind, SelectionArea(65535, 65535, 0, 0));
  for (int32_t x = 0; x < 6; ++x) {
    for (int32_t y = 0; y < 6; ++y) {
      const int32_t was = before[world.Index(x, y)];
      const bool erased = x > 0 && y > 0 && Erases(kind, was);
      EXPECT_EQ(world.CellAt(x, y), erased ? CellEmpty : was) << x << "," << y;
      if (erased) {
        EXPECT_EQ(world.PixelAt(x, y), 0x111111u);
      }
      if (was >= 1) {
        EXPECT_EQ(world.ParticleTable.Read(was).x == -1, erased) << was;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EraseSelectionTest, ::testing::Values(0, 1, 2, 3, 7));

}  // namespace
}  // namespace grainbox::testing
