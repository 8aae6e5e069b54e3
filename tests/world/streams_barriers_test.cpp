// The default spouts and barriers, spouts made by double-click, and the pen.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "recording_host.h"
#include "world/barriers.h"
#include "world/game_cycle.h"
#include "world/streams.h"
#include "world_builder.h"

namespace grainbox {
namespace {

using testing::RecordingHost;

// Runs the spout, barrier and pen operations on an empty 400 x 400 world and reads the results
// from the stream and barrier tables, the cells and the sounds the host recorded. Mouse positions
// are given in client coordinates, 180 rows below the playfield's own, so client row 300 is cell
// row 120. Both tables keep an entry 0 that is no spout or barrier, which is why an emptied table
// has size 1.
class StreamsAndBarriersTest : public ::testing::Test {
 protected:
  StreamsAndBarriersTest() : world(testing::EmptyWorld(400, 400, 100, options)) {
    // Spouts take their colours from the tables filled here, so this must precede any call that
    // adds one.
    BuildKindTables(world, options);
  }
  // Must stay declared before world: members are initialised in this order, and world's
  // initialiser is handed options.
  Options options;
  World world;
  RecordingHost host;
};

TEST_F(StreamsAndBarriersTest, DefaultSpoutsAtFifthsOfA680WideClient) {
  AddDefaultStreams(world, ClientExtent{680, 600, false});
  ASSERT_EQ(world.StreamTable.size(), 5u);
  // Multiples of 680 / 5 = 136.
  const int32_t columns[4] = {136, 272, 408, 544};
  for (int32_t j = 1; j <= 4; ++j) {
    const Stream& s = world.StreamTable[std::size_t(j)];
    EXPECT_EQ(s.x1, columns[j - 1]);
    // Both ends belong to the spout, so it is seven columns wide.
    EXPECT_EQ(s.x2, columns[j - 1] + 6);
    EXPECT_EQ(s.y, 0);
    EXPECT_EQ(s.kind, j - 1);
    EXPECT_EQ(uint32_t(s.colour), world.KindColourTable[std::size_t(j - 1)]);
  }
  // Sand is the colour reference 9221330 (R 210, G 180, B 140) as a pixel value.
  EXPECT_EQ(uint32_t(world.StreamTable[1].colour), 0xD2B48Cu);
}

TEST_F(StreamsAndBarriersTest, DefaultSpoutsAppendOnlyBelowFourStreams) {
  CreateSpout(world, options, host, 10, 200);
  AddDefaultStreams(world, ClientExtent{680, 600, false});
  // Entry 0, the clicked spout and all four defaults: one existing stream does not reduce how many
  // are added. The next call finds five streams and adds none.
  EXPECT_EQ(world.StreamTable.size(), 6u);
  AddDefaultStreams(world, ClientExtent{680, 600, false});
  EXPECT_EQ(world.StreamTable.size(), 6u);
  RemoveMostRecentStream(world);
  RemoveMostRecentStream(world);
  RemoveMostRecentStream(world);
  EXPECT_EQ(world.StreamTable.size(), 3u);
  // Three removals from the end leave the clicked spout at index 1 and the first default, sand, at
  // index 2.
  EXPECT_EQ(world.StreamTable[2].kind, KindSand);
  RemoveAllStreams(world);
  RemoveMostRecentStream(world);
  // Removing from an empty table must leave entry 0 in place.
  EXPECT_EQ(world.StreamTable.size(), 1u);
}

TEST_F(StreamsAndBarriersTest, DoubleClickSpoutCoversSevenColumnsOfThePlayfieldRow) {
  options.SpoutType = KindWater;
  CreateSpout(world, options, host, 300, 400);
  const Stream& s = world.StreamTable.back();
  EXPECT_EQ(s.x1, 300);
  EXPECT_EQ(s.x2, 306);
  EXPECT_EQ(s.y, 220);
  EXPECT_EQ(s.kind, KindWater);
  EXPECT_EQ(uint32_t(s.colour), world.KindColourTable[KindWater]);
  EXPECT_EQ(host.sounds, std::vector<std::string>{"xwavspout"});
  options.PlaySounds = 0;
  options.SpoutType = 42;
  CreateSpout(world, options, host, 0, 0);
  // An unknown type is stored as it is, and only its colour falls back to that of sand.
  EXPECT_EQ(world.StreamTable.back().kind, 42);
  EXPECT_EQ(uint32_t(world.StreamTable.back().colour), world.KindColourTable[KindSand]);
  EXPECT_EQ(host.sounds.size(), 1u);
}

TEST_F(StreamsAndBarriersTest, DefaultBarriersLieUnderTheSpoutsAndPaintAsBarrierCells) {
  const ClientExtent extent{680, 600, false};
  AddDefaultBarriers(world, extent);
  ASSERT_EQ(world.BarrierTable.size(), 5u);
  // Each rectangle spans the columns of its spout: 136 to 142 lies within 116 to 156, and 544 to
  // 550 within 529 to 574.
  const BarrierRect expected[4] = {{116, 156, 120, 130, {}},
                                   {252, 292, 240, 250, {}},
                                   {398, 438, 300, 310, {}},
                                   {529, 574, 200, 210, {}}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(world.BarrierTable[std::size_t(i + 1)], expected[i]);
  EXPECT_EQ(world.CellAt(116, 120), CellEmpty);  // adding does not paint

  // A grain inside the first rectangle shows that painting kills what it covers rather than just
  // overwriting the cell.
  const int32_t grain = testing::PlaceGrain(world, 120, 125);
  PaintBarrierTable(world, options);
  EXPECT_EQ(world.CellAt(120, 125), CellBarrier);
  EXPECT_FALSE(world.ParticleTable.IsLive(grain));
  // The far corner is part of the rectangle; column 157 is the first one outside.
  EXPECT_EQ(world.PixelAt(156, 130), uint32_t(options.BGRBarrierColor));
  EXPECT_EQ(world.CellAt(157, 130), CellEmpty);
  // Rectangles past the grid's edge are cut off there (the fourth one ends at column 574 of 400).
  EXPECT_EQ(world.CellAt(399, 200), CellEmpty);

  AddDefaultBarriers(world, extent);
  // With barriers already in the table, a second call adds nothing.
  EXPECT_EQ(world.BarrierTable.size(), 5u);
  RemoveAllBarriers(world, options);
  EXPECT_EQ(world.BarrierTable.size(), 1u);
  // Removal clears the painted cells as well as the table.
  EXPECT_EQ(world.CellAt(120, 125), CellEmpty);
}

TEST_F(StreamsAndBarriersTest, DrawDragWithPenWidthTenFillsThirteenRows) {
  options.ActionMode = ModeDraw;
  PenState pen;
  CutOrDraw(world, pen, options, host, 100, 300, 0);
  CutOrDraw(world, pen, options, host, 110, 300, 0);
  for (int32_t y = 110; y <= 130; ++y) {
    for (int32_t x = 95; x <= 115; ++x) {
      // The stroke runs along row 300 - 180 = 120 and reaches six rows to each side, 114 to 126.
      // It is not widened past its end columns.
      const bool inside = x >= 100 && x <= 110 && y >= 114 && y <= 126;
      EXPECT_EQ(world.CellAt(x, y) == CellBarrier, inside) << x << "," << y;
    }
  }
  // Drawing moves the anchor to the latest point, so the next move continues from there.
  EXPECT_EQ(pen.anchorX, 110);
  EXPECT_EQ(host.sounds, (std::vector<std::string>{"xwavdraw", "xwavdraw"}));
}

TEST_F(StreamsAndBarriersTest, FirstDrawMoveIsAVerticalBarOfPenWidthPlusThreeRows) {
  options.ActionMode = ModeDraw;
  options.PenWidth = 7;
  PenState pen;
  CutOrDraw(world, pen, options, host, 50, 250, 0);
  int rows = 0;
  for (int32_t y = 0; y < 400; ++y) rows += world.CellAt(50, y) == CellBarrier;
  EXPECT_EQ(rows, 10);
  EXPECT_EQ(world.CellAt(49, 70), CellEmpty);
  EXPECT_EQ(world.CellAt(51, 70), CellEmpty);
}

TEST_F(StreamsAndBarriersTest, ControlAndShiftPinTheStrokeToTheFirstRowOrColumn) {
  options.ActionMode = ModeDraw;
  options.PenWidth = 0;
  PenState pen;
  CutOrDraw(world, pen, options, host, 100, 300, 0);
  CutOrDraw(world, pen, options, host, 120, 340, kKeyControl);
  // Control holds row 120 although the pointer is at row 340 - 180 = 160.
  EXPECT_EQ(world.CellAt(120, 120), CellBarrier);
  EXPECT_EQ(world.CellAt(120, 160), CellEmpty);
  CutOrDraw(world, pen, options, host, 150, 200, kKeyShift);
  // Shift holds column 120, where the previous move left the anchor, not column 100 where the drag
  // began.
  EXPECT_EQ(world.CellAt(120, 20), CellBarrier);
  EXPECT_EQ(world.CellAt(150, 20), CellEmpty);
}

// Columns an eraser of pen width P covers at client column cx.
int32_t ErasedColumns(int32_t penWidth, int32_t cx) {
  Options options;
  options.ActionMode = ModeErase;
  options.PenWidth = penWidth;
  World world = testing::EmptyWorld(100, 100, 10, options);
  // A full row of barriers at the eraser's height, 230 - 180 = 50, lets the width be read off as
  // the number of gaps.
  for (int32_t x = 0; x < 100; ++x) testing::PlaceBarrier(world, x, 50);
  PenState pen;
  RecordingHost host;
  CutOrDraw(world, pen, options, host, cx, 230, 0);
  int32_t columns = 0;
  for (int32_t x = 0; x < 100; ++x) columns += world.CellAt(x, 50) == CellEmpty;
  return columns;
}

TEST(EraserTest, WidthFollowsRoundingOfHalvesToEven) {
  // The counts fit edges at cx - P / 2 and cx + P / 2, each rounded by itself. At 10 they are 7.5
  // and 12.5, giving 8 to 12, five columns; at 11 they are 8.5 and 13.5, giving 8 to 14, seven
  // columns.
  EXPECT_EQ(ErasedColumns(5, 10), 5);
  EXPECT_EQ(ErasedColumns(5, 11), 7);
  EXPECT_EQ(ErasedColumns(10, 40), 11);
  EXPECT_EQ(ErasedColumns(4, 40), 5);
}

TEST_F(StreamsAndBarriersTest, EraseKindsRemoveOnlyWhatTheyName) {
  struct Case {
    int32_t kind;
    const char* expected;
    const char* sound;
  };
  // In these rows # is a barrier, i an imported cell and o a grain. Kind 7 names nothing, so it
  // must erase nothing and stay silent.
  const Case cases[] = {
      {EraseAll, "....", "xwaverasea"},
      {EraseBarriers, "..io", "xwaveraseb"},
      {EraseParticles, ".#i.", "xwaverasep"},
      {EraseImported, ".#.o", "xwaverasei"},
      {7, ".#io", nullptr},
  };
  options.ActionMode = ModeErase;
  options.PenWidth = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // A fresh world for each case, since erasing uses up its contents. The digit is the grain's
    // slot, which Picture prints as o.
    World w = testing::WorldFromPicture({"....", ".#i1", "...."}, 10, options);
    RecordingHost recorder;
    PenState pen;
    pen.eraseKind = c.kind;
    // Client row 181 is cell row 1, and a width of 10 covers the whole picture.
    CutOrDraw(w, pen, options, recorder, 2, 181, 0);
    // Each row takes four characters and a newline, so the middle row starts at 5.
    EXPECT_EQ(testing::Picture(w).substr(5, 4), c.expected);
    EXPECT_EQ(w.ParticleTable.IsLive(1), std::string(c.expected).find('o') != std::string::npos);
    EXPECT_EQ(recorder.sounds.size(), c.sound ? 1u : 0u);
    if (c.sound) {
      EXPECT_EQ(recorder.sounds[0], c.sound);
    }
    EXPECT_EQ(pen.anchorX, 2);  // erasing keeps the anchor where the drag began
  }
}

TEST(BarrierLineTest, BresenhamPlotsBothEndsInEveryOctant) {
  Options options;
  World world = testing::EmptyWorld(20, 20, 10, options);
  DrawBarrierLine(world, 2, 2, 8, 5, 9);
  // The line rises 3 over 6 columns, so every second column falls halfway between two rows. Those
  // ties stay on the earlier row: column 3 is at 2.5 and is plotted in row 2.
  const std::set<std::pair<int, int>> expected = {{2, 2}, {3, 2}, {4, 3}, {5, 3},
                                                  {6, 4}, {7, 4}, {8, 5}};
  std::set<std::pair<int, int>> plotted;
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 20; ++x) {
      if (world.CellAt(x, y) == CellBarrier) plotted.insert({x, y});
    }
  }
  EXPECT_EQ(plotted, expected);
  // The reverse walk, a steep line, and a point, each with both ends.
  const int32_t lines[][4] = {{8, 5, 2, 2}, {3, 10, 5, 17}, {15, 15, 15, 15}, {12, 3, 19, 3}};
  for (const auto& l : lines) {
    DrawBarrierLine(world, l[0], l[1], l[2], l[3], 9);
    EXPECT_EQ(world.CellAt(l[0], l[1]), CellBarrier);
    EXPECT_EQ(world.CellAt(l[2], l[3]), CellBarrier);
  }
  // Column 0 and row 0 are never plotted, and cells past the grid take no writes.
  DrawBarrierLine(world, 0, 7, 25, 7, 9);
  EXPECT_EQ(world.CellAt(0, 7), CellEmpty);
  // The line is cut at the last column, not dropped because its end lies outside.
  EXPECT_EQ(world.CellAt(19, 7), CellBarrier);
}

TEST(BarrierLineTest, DrawingOverGrainsAndImportsMakesBarrierCells) {
  Options options;
  World world = testing::WorldFromPicture({"....", ".1i.", "...."}, 10, options);
  DrawBarrierLine(world, 1, 1, 3, 1, 0x00FF00);
  EXPECT_FALSE(world.ParticleTable.IsLive(1));
  EXPECT_EQ(testing::Picture(world), "....\n.###\n....\n");
  EXPECT_EQ(world.PixelAt(2, 1), 0x00FF00u);
}

TEST(BarrierStrokeTest, HugePenWidthsStayBounded) {
  Options options;
  World world = testing::EmptyWorld(30, 30, 10, options);
  // Adding even the usual three rows to this width would overflow 32 bits. The stroke must still
  // fill down to the last row and up to row 1, the first that is ever plotted.
  DrawBarrierStroke(world, 5, 5, 10, 5, INT32_MAX, 9);
  EXPECT_EQ(world.CellAt(5, 29), CellBarrier);
  EXPECT_EQ(world.CellAt(5, 1), CellBarrier);
  // A hugely negative width still plots the line itself.
  DrawBarrierStroke(world, 15, 5, 20, 5, INT32_MIN + 1, 9);
  EXPECT_EQ(world.CellAt(15, 5), CellBarrier);
}

}  // namespace
}  // namespace grainbox
