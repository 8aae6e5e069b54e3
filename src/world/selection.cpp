// Selected areas: the rectangle, its clip to the grid, and the erase by kind.
#include "world/selection.h"

#include <algorithm>

#include "world/barriers.h"

namespace grainbox {

SelectedArea SelectionArea(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  return SelectedArea{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

CellRect ClipToPlayfield(const SelectedArea& area, int32_t width, int32_t height) {
  // 64-bit, so that no corner value can overflow the subtraction.
  const int64_t top = int64_t{area.y1} - PlayfieldTop;
  const int64_t bottom = int64_t{area.y2} - PlayfieldTop;
  CellRect cells;
  cells.left = static_cast<int32_t>(std::max<int64_t>(area.x1, 0));
  cells.right = static_cast<int32_t>(std::min<int64_t>(area.x2, int64_t{width} - 1));
  cells.top = static_cast<int32_t>(std::max<int64_t>(top, 0));
  cells.bottom = static_cast<int32_t>(std::min<int64_t>(bottom, int64_t{height} - 1));
  if (cells.Empty()) return CellRect{};
  return cells;
}

void EraseSelection(World& world, const Options& options, int32_t eraseKind,
                    const SelectedArea& area) {
  const CellRect cells = ClipToPlayfield(area, world.Width(), world.Height());
  if (cells.Empty()) return;
  EraseSquare(world, eraseKind, cells.left, cells.right, cells.top, cells.bottom,
              static_cast<uint32_t>(options.BGRBGColor));
}

}  // namespace grainbox
