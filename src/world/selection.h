// The selected area of a Select drag: its rectangle, clipped to the playfield, and erasing it by
// kind. Platform-free; the frame and the clipboard copy are in selection_view.h.
#pragma once

#include <cstdint>

#include "world/options.h"
#include "world/world.h"

namespace grainbox {

// Both corners included, in main-window client coordinates.
struct SelectedArea {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
};

// The area between corners (ax, ay) and (bx, by), whichever way the drag went.
SelectedArea SelectionArea(int32_t ax, int32_t ay, int32_t bx, int32_t by);

// Cells of the playfield, both ends included; empty when right < left or bottom < top.
struct CellRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = -1;
  int32_t bottom = -1;
  bool Empty() const { return right < left || bottom < top; }
  int32_t Width() const { return Empty() ? 0 : right - left + 1; }
  int32_t Height() const { return Empty() ? 0 : bottom - top + 1; }
  friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The playfield cells of the area (client rows less PlayfieldTop) that lie inside a grid of
// width x height. The corners are 16-bit client coordinates, so the area may reach far past the
// grid's right and bottom edges.
CellRect ClipToPlayfield(const SelectedArea& area, int32_t width, int32_t height);

// Erases the area's cells by `eraseKind`; column 0 and row 0 are never erased.
// 0 all, 1 barriers, 2 particles (killed), 3 imported cells; other values erase nothing.
void EraseSelection(World& world, const Options& options, int32_t eraseKind,
                    const SelectedArea& area);

}  // namespace grainbox
