// The main window's place and size from the stored "Left", "Top", "Width" and "Height", computed
// without overflow and kept to what the desktop can show; a box's place on the desktop.
#pragma once

#include <cstdint>

namespace grainbox {

// Window coordinates reach the X server as 16-bit numbers: a window is kept within them.
inline constexpr int32_t kLowestWindowCoordinate = -32768;
inline constexpr int32_t kHighestWindowCoordinate = 32767;
// The most a window manager's frame is taken to add to a client side; a larger figure is wrong.
inline constexpr int32_t kMaxFrameMargin = 1024;

struct FramedPlacement {
  int32_t left = 0;  // the frame's top-left corner on the screen
  int32_t top = 0;
  int32_t clientWidth = 1;
  int32_t clientHeight = 1;
};

// A rectangle of the desktop in the window system's coordinates: the part of a screen that
// windows may cover (without the panels and docks). A width or height of 0 or less means the
// window system told none.
struct ScreenArea {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Where to put a window whose stored outer rectangle is (left, top, width, height), given what
// its frame adds to each side's length (frameWidth, frameHeight; 0 while it has no frame), the
// virtual screen's size, which is the playfield's, and the available area of the screen it
// starts on.
//
// The client area is at least 1 x 1 and at most the playfield with the PlayfieldTop rows of
// toolbars above it; with an available area, the outer size is also at most that area's, so a
// window larger than the screen is shrunk to fit. A window that lies wholly in the available area
// stays where it is; one that would leave it on any side is moved just far enough to lie in it.
// Without an available area the position is only kept within the window system's coordinates
// (the far edge too).
FramedPlacement PlaceMainWindow(int32_t left, int32_t top, int32_t width, int32_t height,
                                int32_t frameWidth, int32_t frameHeight, int32_t screenWidth,
                                int32_t screenHeight, ScreenArea available = {});

// A box's outer rectangle on the screen: its frame's top-left corner and its outer size.
struct BoxPlace {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Where the top-left corner of `box` goes on the available area: the corner asked for, whatever
// the box's size (a box opens at its corner even where it hangs past its owner's edge), moved
// just far enough that the whole box lies on the area where the area is told, so that no button
// of it is off the desktop (one larger than the area keeps its near edges, with the frame's
// controls, on it). Computed in 64 bits and kept within the window system's coordinates.
BoxPlace PlaceBoxOnArea(BoxPlace box, ScreenArea available = {});

}  // namespace grainbox
