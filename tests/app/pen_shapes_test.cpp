// Lines and rectangles drawn with the middle button: each lands on exactly the cells that the
// left-button pen changes along the same strokes, in the pen's mode and width, clipped to the
// grid, and on the cells written out for small shapes over a grid full of grains; the other
// modes change nothing.
#include "app/pen_shapes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/fake_shell.h"
#include "support/same_cells.h"
#include "world/barriers.h"
#include "world/emission.h"
#include "world/game_cycle.h"
#include "world/null_host.h"

namespace grainbox::testing {
namespace {

constexpr int32_t kGridWidth = 300;
constexpr int32_t kGridHeight = 200;
constexpr ClientExtent kExtent{kGridWidth, kGridHeight + PlayfieldTop, false};

// A world with barriers, streams and a thousand grains spilled by the default spouts, the
// same every time, so that the erase kinds have something to tell apart.
void Prepare(Game& game) {
  game.options.PMax = 5000;
  game.options.PlaySounds = 0;
  BuildKindTables(game.world, game.options);
  ClearPlayfield(game.world, game.options);
  BuildFreshPlayfield(game.world, game.options, kExtent);
  // A shelf across the whole grid that every stroke from top to bottom crosses, and that the
  // grains pile on.
  DrawBarrierStroke(game.world, 1, 120, kGridWidth - 1, 120, 6,
                    static_cast<uint32_t>(game.options.BGRBarrierColor));
  Random random(7);
  NullHost host(kExtent);
  for (int n = 0; n < 120; ++n) {
    RunTimerTick(game.world, game.options, random, game.clock, host);
  }
}

// The left-button pen along one stroke, by the world's pen function: a barrier stroke from the
// first point to the second, or the eraser put down on every point between them.
void PenAlong(Game& game, Shell& shell, Point from, Point to) {
  game.pen.anchorX = -1;
  if (game.options.ActionMode == ModeDraw) {
    CutOrDraw(game.world, game.pen, game.options, shell, from.x, from.y, 0);
    CutOrDraw(game.world, game.pen, game.options, shell, to.x, to.y, 0);
    return;
  }
  const int32_t dx = std::abs(to.x - from.x), dy = std::abs(to.y - from.y);
  const int32_t sx = to.x > from.x ? 1 : -1, sy = to.y > from.y ? 1 : -1;
  int32_t err = dx - dy;
  for (Point p = from;;) {
    CutOrDraw(game.world, game.pen, game.options, shell, p.x, p.y, 0);
    if (p == to) return;
    const int32_t e2 = 2 * err;
    if (e2 > -dy) err -= dy, p.x += sx;
    if (e2 < dx) err += dx, p.y += sy;
  }
}

std::vector<uint32_t> Pixels(const World& world) {
  const uint32_t* pixels = world.PixelGrid.Pixels();
  return std::vector<uint32_t>(pixels, pixels + world.PixelGrid.PixelCount());
}

std::vector<int32_t> LiveSlots(const World& world) {
  std::vector<int32_t> live;
  for (int32_t slot = 1; slot <= world.ParticleCount; ++slot) {
    if (world.ParticleTable.IsLive(slot)) live.push_back(slot);
  }
  return live;
}

struct ShapeCase {
  const char* name;
  int32_t mode;
  int32_t eraseKind;
  int32_t penWidth;
  Point from;  // client points: grid row = client y - 180
  Point to;
  PenShape shape;
};

class PenShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PenShapes, LandOnTheCellsOfTheLeftButtonPenAlongTheirStrokes) {
  const ShapeCase& c = GetParam();
  FakeShell shell;
  Game shaped(kGridWidth, kGridHeight, "/nonexistent-base", "/nonexistent-base/grainbox.ini");
  Game stroked(kGridWidth, kGridHeight, "/nonexistent-base", "/nonexistent-base/grainbox.ini");
  for (Game* game : {&shaped, &stroked}) {
    Prepare(*game);
    game->options.ActionMode = c.mode;
    game->options.PenWidth = c.penWidth;
    game->pen.eraseKind = c.eraseKind;
  }
  const CellStates before = shaped.world.CellGrid;

  ASSERT_TRUE(DrawPenShape(shaped, shell, c.from, c.to, c.shape));
  for (const PenSegment& s : PenShapeSegments(c.from, c.to, c.shape)) {
    PenAlong(stroked, shell, s.from, s.to);
  }

  EXPECT_NE(shaped.world.CellGrid, before) << "the shape changed nothing";
  EXPECT_EQ(shaped.world.CellGrid, stroked.world.CellGrid);
  EXPECT_EQ(Pixels(shaped.world), Pixels(stroked.world));
  EXPECT_EQ(LiveSlots(shaped.world), LiveSlots(stroked.world));
  // Column 0 and row 0 are never the pen's.
  for (int32_t x = 0; x < kGridWidth; ++x) EXPECT_EQ(shaped.world.CellAt(x, 0), before[x]);
  for (int32_t y = 0; y < kGridHeight; ++y) {
    EXPECT_EQ(shaped.world.CellAt(0, y), before[static_cast<std::size_t>(y) * kGridWidth]);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PenShapes,
    ::testing::Values(
        ShapeCase{"Horizontal", ModeDraw, EraseAll, 3, {20, 330}, {260, 330}, PenShape::Line},
        ShapeCase{"Vertical", ModeDraw, EraseAll, 5, {150, 200}, {150, 370}, PenShape::Line},
        ShapeCase{"Diagonal", ModeDraw, EraseAll, 4, {250, 360}, {30, 220}, PenShape::Line},
        ShapeCase{"ZeroLength", ModeDraw, EraseAll, 6, {90, 290}, {90, 290}, PenShape::Line},
        ShapeCase{"Rectangle", ModeDraw, EraseAll, 2, {240, 350}, {40, 230}, PenShape::Rectangle},
        ShapeCase{"FlatRectangle", ModeDraw, EraseAll, 1, {40, 330}, {240, 330},
                  PenShape::Rectangle},
        ShapeCase{"ClippedAtEveryEdge", ModeDraw, EraseAll, 9, {-40, 150}, {340, 420},
                  PenShape::Line},
        ShapeCase{"RectanglePastTheGrid", ModeDraw, EraseAll, 3, {-5, 190}, {320, 400},
                  PenShape::Rectangle},
        ShapeCase{"EraseAllLine", ModeErase, EraseAll, 7, {10, 210}, {290, 370}, PenShape::Line},
        ShapeCase{"EraseOddWidth", ModeErase, EraseAll, 5, {200, 190}, {60, 260}, PenShape::Line},
        ShapeCase{"EraseParticlesOnly", ModeErase, EraseParticles, 12, {5, 370}, {295, 190},
                  PenShape::Line},
        ShapeCase{"EraseBarriersOnly", ModeErase, EraseBarriers, 10, {20, 185}, {280, 375},
                  PenShape::Line},
        ShapeCase{"EraseRectangle", ModeErase, EraseAll, 8, {20, 210}, {280, 370},
                  PenShape::Rectangle},
        ShapeCase{"EraseClippedAtEveryEdge", ModeErase, EraseAll, 20, {-5, 185}, {305, 385},
                  PenShape::Rectangle}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// A 16 x 12 grid with a grain in every cell, the shape drawn over it, and the cells it must
// leave written out: 'o' a grain, '#' a barrier, '.' empty. The eraser of width 2 is the 3 x 3
// square around each point of the line's walk, the barrier pen of width 1 the rows from one above
// to two below it; column 0 and row 0 stay.
struct WrittenOutShape {
  const char* name;
  int32_t mode;
  int32_t penWidth;
  Point from;  // grid points; the client point is PlayfieldTop rows lower
  Point to;
  PenShape shape;
  std::vector<std::string> cells;
};

class PenShapeCells : public ::testing::TestWithParam<WrittenOutShape> {};

TEST_P(PenShapeCells, AreTheWrittenOutOnesEndPointsAndCornersIncluded) {
  const WrittenOutShape& c = GetParam();
  constexpr int32_t kWidth = 16, kHeight = 12;
  FakeShell shell;
  Game game(kWidth, kHeight, "/nonexistent-base", "/nonexistent-base/grainbox.ini");
  game.options.PMax = kWidth * kHeight;
  game.options.PlaySounds = 0;
  ClearPlayfield(game.world, game.options);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const int32_t slot = ++game.world.ParticleCount;
      game.world.ParticleTable.Emit(slot, x, y, 0xC0C0C0, KindSand);
      game.world.SetCell(x, y, slot);
      game.world.SetPixel(x, y, 0xC0C0C0);
    }
  }
  game.options.ActionMode = c.mode;
  game.options.PenWidth = c.penWidth;
  game.pen.eraseKind = EraseAll;

  ASSERT_TRUE(DrawPenShape(game, shell, {c.from.x, c.from.y + PlayfieldTop},
                           {c.to.x, c.to.y + PlayfieldTop}, c.shape));
  EXPECT_TRUE(Valid(game.world));
  std::vector<std::string> cells;
  for (int32_t y = 0; y < kHeight; ++y) {
    std::string row;
    for (int32_t x = 0; x < kWidth; ++x) {
      const int32_t state = game.world.CellAt(x, y);
      row += state >= 1 ? 'o' : state == CellBarrier ? '#' : state == CellEmpty ? '.' : '?';
    }
    cells.push_back(row);
  }
  EXPECT_EQ(cells, c.cells);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PenShapeCells,
    ::testing::Values(
        WrittenOutShape{"EraseLineEndsOnGrains", ModeErase, 2, {3, 4}, {10, 4}, PenShape::Line,
            {"oooooooooooooooo",
             "oooooooooooooooo",
             "oooooooooooooooo",
             "oo..........oooo",
             "oo..........oooo",
             "oo..........oooo",
             "oooooooooooooooo",
             "oooooooooooooooo",
             "oooooooooooooooo",
             "oooooooooooooooo",
             "oooooooooooooooo",
             "oooooooooooooooo"}},
        WrittenOutShape{"EraseDiagonalEndsNearTheCorner", ModeErase, 2, {12, 9}, {4, 1},
                        PenShape::Line,
            {"oooooooooooooooo",
             "ooo....ooooooooo",
             "ooo.....oooooooo",
             "oooo.....ooooooo",
             "ooooo.....oooooo",
             "oooooo.....ooooo",
             "ooooooo.....oooo",
             "oooooooo.....ooo",
             "ooooooooo.....oo",
             "oooooooooo....oo",
             "ooooooooooo...oo",
             "oooooooooooooooo"}},
        WrittenOutShape{"EraseSteepLine", ModeErase, 2, {2, 10}, {5, 2}, PenShape::Line,
            {"oooooooooooooooo",
             "oooo...ooooooooo",
             "oooo...ooooooooo",
             "ooo....ooooooooo",
             "ooo....ooooooooo",
             "oo....oooooooooo",
             "oo....oooooooooo",
             "oo...ooooooooooo",
             "o....ooooooooooo",
             "o....ooooooooooo",
             "o...oooooooooooo",
             "o...oooooooooooo"}},
        WrittenOutShape{"EraseRectangle", ModeErase, 2, {3, 2}, {12, 9}, PenShape::Rectangle,
            {"oooooooooooooooo",
             "oo............oo",
             "oo............oo",
             "oo............oo",
             "oo...oooooo...oo",
             "oo...oooooo...oo",
             "oo...oooooo...oo",
             "oo...oooooo...oo",
             "oo............oo",
             "oo............oo",
             "oo............oo",
             "oooooooooooooooo"}},
        WrittenOutShape{"DrawLine", ModeDraw, 1, {2, 5}, {9, 5}, PenShape::Line,
            {"oooooooooooooooo",
             "oooooooooooooooo",
             "oooooooooooooooo",
             "oooooooooooooooo",
             "oo########oooooo",
             "oo########oooooo",
             "oo########oooooo",
             "oo########oooooo",
             "oooooooooooooooo",
             "oooooooooooooooo",
             "oooooooooooooooo",
             "oooooooooooooooo"}},
        WrittenOutShape{"DrawLineAlongTheGuards", ModeDraw, 1, {0, 1}, {6, 1}, PenShape::Line,
            {"oooooooooooooooo",
             "o######ooooooooo",
             "o######ooooooooo",
             "o######ooooooooo",
             "oooooooooooooooo",
             "oooooooooooooooo",
             "oooooooooooooooo",
             "oooooooooooooooo",
             "oooooooooooooooo",
             "oooooooooooooooo",
             "oooooooooooooooo",
             "oooooooooooooooo"}},
        WrittenOutShape{"DrawRectangleFromItsLowerRightCorner", ModeDraw, 1, {12, 9}, {3, 2},
                        PenShape::Rectangle,
            {"oooooooooooooooo",
             "ooo##########ooo",
             "ooo##########ooo",
             "ooo##########ooo",
             "ooo##########ooo",
             "ooo#oooooooo#ooo",
             "ooo#oooooooo#ooo",
             "ooo#oooooooo#ooo",
             "ooo##########ooo",
             "ooo##########ooo",
             "ooo##########ooo",
             "ooo##########ooo"}}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(PenShape, RectangleIsAnOutlineWithItsCornersOnThePressAndRelease) {
  FakeShell shell;
  Game game(kGridWidth, kGridHeight, "/nonexistent-base", "/nonexistent-base/grainbox.ini");
  game.options.PMax = 1000;
  ClearPlayfield(game.world, game.options);
  game.options.ActionMode = ModeDraw;
  game.options.PenWidth = 1;
  ASSERT_TRUE(DrawPenShape(game, shell, {200, 300}, {50, 200}, PenShape::Rectangle));
  for (const Point corner : {Point{50, 20}, Point{200, 20}, Point{50, 120}, Point{200, 120}}) {
    EXPECT_EQ(game.world.CellAt(corner.x, corner.y), CellBarrier) << corner.x << "," << corner.y;
  }
  EXPECT_EQ(game.world.CellAt(125, 70), CellEmpty);  // inside
  EXPECT_EQ(game.world.CellAt(40, 70), CellEmpty);   // outside
  EXPECT_EQ(game.world.CellAt(49, 70), CellEmpty);   // a vertical edge is one column wide
  EXPECT_EQ(game.world.CellAt(50, 70), CellBarrier);
}

TEST(PenShape, SpoutImageAndSelectModesLeaveTheWorldAlone) {
  FakeShell shell;
  Game game(kGridWidth, kGridHeight, "/nonexistent-base", "/nonexistent-base/grainbox.ini");
  Prepare(game);
  const CellStates before = game.world.CellGrid;
  for (const int32_t mode : {ModeSpout, ModeImage, ModeSelect}) {
    game.options.ActionMode = mode;
    EXPECT_FALSE(DrawPenShape(game, shell, {10, 200}, {250, 350}, PenShape::Line));
    EXPECT_FALSE(DrawPenShape(game, shell, {10, 200}, {250, 350}, PenShape::Rectangle));
    EXPECT_TRUE(PenShapePreview(game, {10, 200}, {250, 350}, PenShape::Line).empty());
  }
  game.options.ActionMode = ModeErase;
  game.pen.eraseKind = 9;  // no erase kind: as the left-button eraser, nothing
  EXPECT_FALSE(DrawPenShape(game, shell, {10, 200}, {250, 350}, PenShape::Line));
  EXPECT_EQ(game.world.CellGrid, before);
  EXPECT_TRUE(shell.calls.empty());
}

TEST(PenShape, PreviewCoversTheStrokesCells) {
  Game game(kGridWidth, kGridHeight, "/nonexistent-base", "/nonexistent-base/grainbox.ini");
  game.options.ActionMode = ModeDraw;
  game.options.PenWidth = 4;
  const auto polygons = PenShapePreview(game, {20, 300}, {120, 300}, PenShape::Rectangle);
  ASSERT_EQ(polygons.size(), 4u);
  // The top edge at row 300 with width 4: rows 297 ... 303 (DrawBarrierStroke's seven copies),
  // columns 20 ... 120, so the cells' squares reach from (20, 297) to (121, 304).
  int32_t left = 1000, right = -1000, top = 1000, bottom = -1000;
  for (const Point& p : polygons[0]) {
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  EXPECT_EQ(left, 20);
  EXPECT_EQ(right, 121);
  EXPECT_EQ(top, 297);
  EXPECT_EQ(bottom, 304);
}

}  // namespace
}  // namespace grainbox::testing
