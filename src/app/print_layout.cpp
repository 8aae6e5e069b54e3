// The fit of the printout.
#include "app/print_layout.h"

#include <algorithm>

#include "world/rounding.h"

namespace grainbox {

// Scales the window by its tighter side, so that side fills the page and the other is centred. An
// 800 x 600 window on a 1000 x 1500 page gives s = max(0.8, 0.4) = 0.8, a size of 1000 x 750 and
// offsets 0 and 375.
PrintLayout FitPrintout(int32_t windowWidth, int32_t windowHeight, int32_t pageWidth,
                        int32_t pageHeight) {
  if (windowWidth <= 0 || windowHeight <= 0 || pageWidth <= 0 || pageHeight <= 0) return {};
  const double s = std::max(static_cast<double>(windowWidth) / pageWidth,
                            static_cast<double>(windowHeight) / pageHeight);
  PrintLayout layout;
  layout.width = RoundHalfEven(windowWidth / s);
  layout.height = RoundHalfEven(windowHeight / s);
  layout.x = RoundHalfEven((pageWidth - layout.width) / 2.0);
  layout.y = RoundHalfEven((pageHeight - layout.height) / 2.0);
  return layout;
}

}  // namespace grainbox
