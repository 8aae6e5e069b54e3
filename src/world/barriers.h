// Barriers: the default rectangles, removing them, and the pen that draws and erases.
#pragma once

#include <cstdint>

#include "world/host.h"
#include "world/options.h"
#include "world/world.h"

namespace grainbox {

// What the eraser removes.
enum EraseKind : int32_t {
  EraseAll = 0,
  EraseBarriers = 1,
  EraseParticles = 2,
  EraseImported = 3,
};

// The pen's state between mouse moves.
struct PenState {
  int32_t eraseKind = EraseAll;
  // The previous pen point of the drag in client coordinates; x is -1 while no drag is under way.
  int32_t anchorX = -1;
  int32_t anchorY = -1;
};

// Mouse-move key flags the pen looks at.
inline constexpr int32_t kKeyShift = 4;
inline constexpr int32_t kKeyControl = 8;

// Clears every cell of columns x0 ... x1 by rows y0 ... y1 (cut to the grid, and to column 1 and
// row 1 and beyond) that the erase kind covers, killing the grains there; an unknown kind erases
// nothing.
void EraseSquare(World& world, int32_t kind, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                 uint32_t background);

// Unless the table already holds 4 or more rectangles, appends the four default barriers for the
// client size. The grids are not changed; PaintBarrierTable stamps them.
void AddDefaultBarriers(World& world, ClientExtent extent);

// Empties the barrier table and clears every CellBarrier cell; imported cells stay.
void RemoveAllBarriers(World& world, const Options& options);

// One step of a drag at client point (cx, cy): erases a square or draws a stroke from the
// anchor, by "ActionMode". Ctrl pins the row and Shift the column of the drag's first point.
void CutOrDraw(World& world, PenState& pen, const Options& options, Host& host, int32_t cx,
               int32_t cy, int32_t keys);

// The line plus copies of it shifted vertically, w + 3 rows in all.
void DrawBarrierStroke(World& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t w,
                       uint32_t pixel);

// Bresenham's walk from (x0, y0) to (x1, y1), both ends plotted; points in column 0 or row 0
// (or before them) are skipped.
void DrawBarrierLine(World& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t pixel);

// Stamps every rectangle of the barrier table into both grids, killing the grains inside.
void PaintBarrierTable(World& world, const Options& options);

}  // namespace grainbox
