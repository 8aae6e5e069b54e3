// The main window's placement from hand-edited settings: stored figures kept where they are
// sensible, and every figure at the 32-bit limits brought within the screen's sizes and the window
// system's coordinates without overflow (the sanitizer build checks the arithmetic); with the
// screen's available area, the window moved onto it and shrunk to fit it.
#include "app/window_placement.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "world/world.h"

namespace grainbox {
namespace {

// One row of both placement tables. The rows fill it by position, so a new or reordered field
// shifts the values of every row; `available` comes last because the rows of the first table leave
// it out.
struct PlacementCase {
  // Becomes the last part of the test's name, so it has to be unique within its table and hold
  // only letters, digits and underscores. Both tables can have an `EverythingAtTheTop` because
  // each has its own prefix.
  const char* name;
  // The sizes include the frame and may be zero, negative or at the limits, as a hand-edited file
  // can hold any number.
  int32_t left, top, width, height;  // as stored: the outer rectangle
  // Taken off the stored size to get the client's: 680 x 600 with a frame of 10 x 30 leaves 670 x
  // 570. Zero stands for a window not yet framed. An absurd frame counts as 1024 at most: at kMax
  // on a 1920 x 1080 area the client is still 896 x 56.
  int32_t frameWidth, frameHeight;   // what the frame adds
  // Limits the client's size, not the window's position: without an available area a corner at
  // -3000, 5000 stays there. A screen of zero or negative size still leaves a client of 1 x 1.
  int32_t screenWidth, screenHeight;
  // Mixes two rectangles: the corner is the outer window's, while the sizes are the client's,
  // without the frame.
  FramedPlacement expected;
  // An area counts only if it has a size in both directions: 1920 x 0 is treated as none, and the
  // window stays at -3000, 5000.
  ScreenArea available{};  // none unless given
};

// Adds no state of its own; it ties the one test body below to two tables, one without an
// available area and one with it.
class MainWindowPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(MainWindowPlacement, KeepsTheWindowOnTheDesktop) {
  const PlacementCase& c = GetParam();
  // Arguments go in the order of the row's fields. Swapping a width with a height would still
  // compile, as they are all int32_t.
  const FramedPlacement placed =
      PlaceMainWindow(c.left, c.top, c.width, c.height, c.frameWidth, c.frameHeight, c.screenWidth,
                      c.screenHeight, c.available);
  // EXPECT rather than ASSERT, so that a failing row reports all of its wrong figures at once.
  EXPECT_EQ(placed.left, c.expected.left);
  EXPECT_EQ(placed.top, c.expected.top);
  EXPECT_EQ(placed.clientWidth, c.expected.clientWidth);
  EXPECT_EQ(placed.clientHeight, c.expected.clientHeight);
}

// The limits are where plain 32-bit arithmetic would overflow: kMin less a frame of kMax, or kMax
// plus any width, does not fit in an int32_t.
constexpr int32_t kMin = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;
// The tallest client on a 1920 x 1080 screen: the playfield and the toolbars above it.
constexpr int32_t kTallest = 1080 + PlayfieldTop;

// Rows without an available area. The corner is held between -32768 and 32767 less the outer size:
// a left of kMax with a width of 680 becomes 32087. When the window is wider than that whole range
// the lower bound wins: for 70000 the upper one would be 32767 - 70000 = -37233, so the left goes
// to -32768, even from a sensible 100.
INSTANTIATE_TEST_SUITE_P(
    Settings, MainWindowPlacement,
    ::testing::Values(
        PlacementCase{"Defaults", 400, 400, 680, 600, 10, 30, 1920, 1080, {400, 400, 670, 570}},
        PlacementCase{"NotYetFramed", 400, 400, 680, 600, 0, 0, 1920, 1080, {400, 400, 680, 600}},
        PlacementCase{
            "OffTheScreenIsKept", -3000, 5000, 680, 600, 0, 0, 1920, 1080, {-3000, 5000, 680, 600}},
        PlacementCase{"ZeroAndNegativeSizes", 0, 0, 0, -20, 10, 30, 1920, 1080, {0, 0, 1, 1}},
        PlacementCase{"AsLargeAsTheScreenAllows",
                      0,
                      0,
                      1920 + 10,
                      kTallest + 30,
                      10,
                      30,
                      1920,
                      1080,
                      {0, 0, 1920, kTallest}},
        PlacementCase{"LargestSizes", 0, 0, kMax, kMax, 10, 30, 1920, 1080, {0, 0, 1920, kTallest}},
        PlacementCase{"SmallestSizes", 0, 0, kMin, kMin, 10, 30, 1920, 1080, {0, 0, 1, 1}},
        PlacementCase{"LargestPosition",
                      kMax,
                      kMax,
                      680,
                      600,
                      10,
                      30,
                      1920,
                      1080,
                      {32767 - 680, 32767 - 600, 670, 570}},
        PlacementCase{"SmallestPosition",
                      kMin,
                      kMin,
                      680,
                      600,
                      10,
                      30,
                      1920,
                      1080,
                      {-32768, -32768, 670, 570}},
        PlacementCase{"EverythingAtTheTop",
                      kMax,
                      kMax,
                      kMax,
                      kMax,
                      kMax,
                      kMax,
                      1920,
                      1080,
                      {32767 - 1920 - 1024, 32767 - kTallest - 1024, 1920, kTallest}},
        PlacementCase{"EverythingAtTheBottom",
                      kMin,
                      kMin,
                      kMin,
                      kMin,
                      kMin,
                      kMin,
                      1920,
                      1080,
                      {-32768, -32768, 1, 1}},
        PlacementCase{
            "SizeBelowANegativeFrame", 0, 0, kMin, kMin, kMax, kMax, 1920, 1080, {0, 0, 1, 1}},
        PlacementCase{"NoScreen", 5, 5, 680, 600, 0, 0, 0, kMin, {5, 5, 1, 1}},
        PlacementCase{"WiderThanTheCoordinates",
                      100,
                      0,
                      kMax,
                      600,
                      0,
                      0,
                      70000,
                      1080,
                      {-32768, 0, 70000, 600}}),
    [](const auto& row) { return std::string(row.param.name); });

// A 1600 x 1000 screen scaled by 2 is 800 x 500 logical pixels, the playfield's size too.
constexpr ScreenArea kScaled{0, 0, 800, 500};
// An area as large as the screen and starting at its corner, so no panel takes any of it.
constexpr ScreenArea kFullHd{0, 0, 1920, 1080};

// Rows with an available area. The outer size is cut to the area first and the corner then moved,
// since the far bound depends on the size: on 800 x 500 a window of 680 x 600 becomes 680 x 500,
// its corner goes from 400, 400 to 120, 0, and a 10 x 30 frame leaves a client of 670 x 470. The
// area's own corner counts too: on a second screen at 1920 the left is at most 1920 + 1280 - 680 =
// 2520. An area at kMin of size kMax ends at -1, hence -681 and -601.
INSTANTIATE_TEST_SUITE_P(
    AvailableArea, MainWindowPlacement,
    ::testing::Values(
        PlacementCase{
            "DefaultsFit", 400, 400, 680, 600, 10, 30, 1920, 1080, {400, 400, 670, 570}, kFullHd},
        PlacementCase{"FillingTheAreaFits",
                      0,
                      0,
                      1920,
                      1080,
                      10,
                      30,
                      1920,
                      1080,
                      {0, 0, 1910, 1050},
                      kFullHd},
        PlacementCase{"DefaultsOnAScaledScreen",
                      400,
                      400,
                      680,
                      600,
                      10,
                      30,
                      800,
                      500,
                      {120, 0, 670, 470},
                      kScaled},
        PlacementCase{"NotYetFramedOnAScaledScreen",
                      400,
                      400,
                      680,
                      600,
                      0,
                      0,
                      800,
                      500,
                      {120, 0, 680, 500},
                      kScaled},
        PlacementCase{"OffTheScreenIsMovedOn",
                      -3000,
                      5000,
                      680,
                      600,
                      0,
                      0,
                      1920,
                      1080,
                      {0, 480, 680, 600},
                      kFullHd},
        PlacementCase{"BelowATopPanel",
                      100,
                      10,
                      680,
                      600,
                      10,
                      30,
                      1920,
                      1080,
                      {100, 32, 670, 570},
                      {0, 32, 1920, 1048}},
        PlacementCase{"PastASecondScreensFarEdges",
                      3000,
                      900,
                      680,
                      600,
                      0,
                      0,
                      3200,
                      1080,
                      {2520, 424, 680, 600},
                      {1920, 0, 1280, 1024}},
        PlacementCase{"FrameWiderThanTheArea",
                      50,
                      50,
                      680,
                      600,
                      10,
                      30,
                      1920,
                      1080,
                      {0, 0, 1, 1},
                      {0, 0, 5, 20}},
        PlacementCase{"AreaToldInOneDirectionOnly",
                      -3000,
                      5000,
                      680,
                      600,
                      0,
                      0,
                      1920,
                      1080,
                      {-3000, 5000, 680, 600},
                      {0, 0, 1920, 0}},
        PlacementCase{"EverythingAtTheTop",
                      kMax,
                      kMax,
                      kMax,
                      kMax,
                      kMax,
                      kMax,
                      1920,
                      1080,
                      {0, 0, 1920 - 1024, 1080 - 1024},
                      kFullHd},
        PlacementCase{"AreaAtTheLimits",
                      0,
                      0,
                      680,
                      600,
                      10,
                      30,
                      1920,
                      1080,
                      {-681, -601, 670, 570},
                      {kMin, kMin, kMax, kMax}},
        PlacementCase{"AreaBeyondTheCoordinates",
                      0,
                      0,
                      680,
                      600,
                      0,
                      0,
                      1920,
                      1080,
                      {32767 - 10, 32767 - 10, 10, 10},
                      {kMax - 10, kMax - 10, 10, 10}}),
    [](const auto& row) { return std::string(row.param.name); });

// One row for a box placed on an area. No frame or screen size is involved, and no expected size
// is given because the box has to keep its own.
struct BoxCase {
  const char* name;
  BoxPlace box;  // the corner asked for, and the box's outer size
  // Without an area only the window system's coordinates limit the corner, so -5000, 9000 is kept.
  ScreenArea available;
  // A corner moves only as far as the area needs: at 1740 a box 500 wide ends at 2240, past 1920,
  // so it goes back to 1420. If the box is larger than the area, the area's near edge wins over
  // the far one, and 2000 x 1200 goes to 0, 0.
  int32_t left, top;  // where the corner goes
};

class BoxPlacement : public ::testing::TestWithParam<BoxCase> {};

// The owner's edges play no part: a box 500 wide at 340 ends at 840, past the default window's
// right edge at 780, and stays where it is.
TEST_P(BoxPlacement, KeepsTheBoxsCornerWhateverItsSizeAndTheBoxOnTheDesktop) {
  const BoxCase& c = GetParam();
  const BoxPlace placed = PlaceBoxOnArea(c.box, c.available);
  EXPECT_EQ(placed.left, c.left);
  EXPECT_EQ(placed.top, c.top);
  // Unlike the main window, a box is never shrunk: its size comes back as given even when it is
  // larger than the area or at kMax.
  EXPECT_EQ(placed.width, c.box.width);
  EXPECT_EQ(placed.height, c.box.height);
}

// The corner of a 200 x 200 box in the middle of the default window at (100, 50), 680 x 600.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxPlacement,
    ::testing::Values(
        BoxCase{"FittingBoxKeepsItsCorner", {340, 250, 200, 200}, kFullHd, 340, 250},
        BoxCase{"WideBoxKeepsItsCornerPastItsOwnersEdge", {340, 250, 500, 130}, kFullHd, 340, 250},
        BoxCase{"TallBoxKeepsItsCorner", {340, 250, 300, 700}, kFullHd, 340, 250},
        BoxCase{"PastTheLeftEdgeMovesOn", {-60, 250, 500, 130}, kFullHd, 0, 250},
        BoxCase{"PastTheFarEdgeMovesBack", {1740, 250, 500, 130}, kFullHd, 1420, 250},
        BoxCase{"PastTheBottomMovesUp", {340, 1000, 300, 700}, kFullHd, 340, 380},
        BoxCase{"LargerThanTheArea", {340, 250, 2000, 1200}, kFullHd, 0, 0},
        BoxCase{"NoArea", {-5000, 9000, 500, 130}, {}, -5000, 9000},
        BoxCase{"AtTheLimits",
                {kMax, kMin, kMax, kMax},
                {},
                kLowestWindowCoordinate,
                kLowestWindowCoordinate}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grainbox
