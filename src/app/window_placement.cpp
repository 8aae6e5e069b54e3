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

Side PlaceSide(int32_t position, int32_t outerLength, int32_t frame, int64_t largestClient) {
  // A negative frame counts as 0.
  const int64_t margin = std::clamp<int64_t>(frame, 0, kMaxFrameMargin);
  // The subtraction is done in 64 bits so that an extreme stored length cannot overflow. The inner
  // max keeps the upper bound at 1 or more, as clamp needs its bounds in order.
  const int64_t client =
      std::clamp<int64_t>(int64_t{outerLength} - margin, 1, std::max<int64_t>(largestClient, 1));
  // Leaves room for the far edge: with a client of 800 and a margin of 10, highest is 31957, so a
  // stored position of 40000 becomes 31957.
  const int64_t highest = std::max<int64_t>(int64_t{kHighestWindowCoordinate} - client - margin,
                                            kLowestWindowCoordinate);
  const int64_t placed = std::clamp<int64_t>(position, kLowestWindowCoordinate, highest);
  return {static_cast<int32_t>(placed), static_cast<int32_t>(client)};
}

}  // namespace

FramedPlacement PlaceMainWindow(int32_t left, int32_t top, int32_t width, int32_t height,
                                int32_t frameWidth, int32_t frameHeight, int32_t screenWidth,
                                int32_t screenHeight) {
  const Side across = PlaceSide(left, width, frameWidth, screenWidth);
  // Only the height gets the toolbar rows on top of the screen's size.
  const Side down = PlaceSide(top, height, frameHeight, int64_t{screenHeight} + PlayfieldTop);
  return {across.position, down.position, across.clientLength, down.clientLength};
}

}  // namespace grainbox
