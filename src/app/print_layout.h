// Where the window's picture goes on the printed page: as large as fits with its proportions
// kept, centred.
#pragma once

#include <cstdint>

namespace grainbox {

// A rectangle on the page, in the page's pixels from the printable area's top-left corner.
struct PrintLayout {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const PrintLayout&, const PrintLayout&) = default;
};

// A window of windowWidth x windowHeight on a printable area of pageWidth x pageHeight: the
// scale s = max(windowWidth / pageWidth, windowHeight / pageHeight), the size the window's over
// s and the offsets half the room left, each rounded halves to even. All zero when a size is not
// positive.
PrintLayout FitPrintout(int32_t windowWidth, int32_t windowHeight, int32_t pageWidth,
                        int32_t pageHeight);

}  // namespace grainbox
