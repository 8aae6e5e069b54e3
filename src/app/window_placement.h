// The main window's place and size from the stored "Left", "Top", "Width" and "Height", computed
// without overflow and kept to what the desktop can show.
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

// Where to put a window whose stored outer rectangle is (left, top, width, height), given what
// its frame adds to each side's length (frameWidth, frameHeight; 0 while it has no frame) and the
// virtual screen's size, which is the playfield's. The client area is at least 1 x 1 and at most
// the playfield with the PlayfieldTop rows of toolbars above it, so a stored size never makes the
// window larger than the virtual screen by more than PlayfieldTop rows and the frame. A position
// off the screen is kept as it is, within the window system's coordinates (the far edge too).
FramedPlacement PlaceMainWindow(int32_t left, int32_t top, int32_t width, int32_t height,
                                int32_t frameWidth, int32_t frameHeight, int32_t screenWidth,
                                int32_t screenHeight);

}  // namespace grainbox
