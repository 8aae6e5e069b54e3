// Placement arithmetic for the main window, in 64 bits.
#include "app/window_placement.h"

#include <algorithm>

#include "world/world.h"

namespace grainbox {
namespace {

// One side: the client length and the frame's near edge.
struct Side {
  int32_t position;
  int32_t clientLength;
};

// The available area along one side: its near edge and its length (0 or less: none).
struct Span {
  int64_t start;
  int64_t length;
};

Side PlaceSide(int32_t position, int32_t outerLength, int32_t frame, int64_t largestClient,
               Span available) {
  const int64_t margin = std::clamp<int64_t>(frame, 0, kMaxFrameMargin);
  int64_t largest = largestClient;
  if (available.length > 0) largest = std::min(largest, available.length - margin);
  const int64_t client =
      std::clamp<int64_t>(int64_t{outerLength} - margin, 1, std::max<int64_t>(largest, 1));
  int64_t placed = position;
  if (available.length > 0) {
    // The far edge first, so that a window wider than the area (only when the frame alone is)
    // keeps its near edge, with the frame's controls, on the screen.
    placed = std::min(placed, available.start + available.length - client - margin);
    placed = std::max(placed, available.start);
  }
  const int64_t highest = std::max<int64_t>(int64_t{kHighestWindowCoordinate} - client - margin,
                                            kLowestWindowCoordinate);
  placed = std::clamp<int64_t>(placed, kLowestWindowCoordinate, highest);
  return {static_cast<int32_t>(placed), static_cast<int32_t>(client)};
}

// One axis of a box: its near edge, kept on the area's span.
int32_t PlaceBoxSide(int64_t start, int64_t length, Span available) {
  int64_t placed = start;
  if (available.length > 0) {
    placed = std::min(placed, available.start + available.length - length);
    placed = std::max(placed, available.start);
  }
  const int64_t highest =
      std::max<int64_t>(int64_t{kHighestWindowCoordinate} - length, kLowestWindowCoordinate);
  return static_cast<int32_t>(std::clamp<int64_t>(placed, kLowestWindowCoordinate, highest));
}

}  // namespace

BoxPlace PlaceBoxOnArea(BoxPlace box, ScreenArea available) {
  const bool told = available.width > 0 && available.height > 0;
  const int64_t width = std::max(box.width, 0);
  const int64_t height = std::max(box.height, 0);
  box.left = PlaceBoxSide(box.left, width, {available.left, told ? available.width : 0});
  box.top = PlaceBoxSide(box.top, height, {available.top, told ? available.height : 0});
  return box;
}

FramedPlacement PlaceMainWindow(int32_t left, int32_t top, int32_t width, int32_t height,
                                int32_t frameWidth, int32_t frameHeight, int32_t screenWidth,
                                int32_t screenHeight, ScreenArea available) {
  // An area told in one direction only is no area.
  const bool told = available.width > 0 && available.height > 0;
  const Span across{available.left, told ? available.width : 0};
  const Span down{available.top, told ? available.height : 0};
  const Side x = PlaceSide(left, width, frameWidth, screenWidth, across);
  const Side y = PlaceSide(top, height, frameHeight, int64_t{screenHeight} + PlayfieldTop, down);
  return {x.position, y.position, x.clientLength, y.clientLength};
}

}  // namespace grainbox
