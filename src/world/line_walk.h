// Bresenham's walk between two points, the one line rule of the barrier pen and the shapes.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace grainbox {

// Calls plot(x, y) on every point of the walk from (x0, y0) to (x1, y1), both ends included, in
// order: each step moves at most one column and one row. The error term is 64-bit, so any two
// 32-bit points are walked without overflow. Inlined by force: the barrier pen walks a line per
// row of its stroke, and the call left standing cost a tenth of a stroke.
template <typename Plot>
[[gnu::always_inline]] inline void WalkLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                            Plot&& plot) {
  const int64_t dx = std::llabs(int64_t{x1} - x0);
  const int64_t dy = std::llabs(int64_t{y1} - y0);
  const int32_t sx = x1 > x0 ? 1 : -1;
  const int32_t sy = y1 > y0 ? 1 : -1;
  int64_t err = dx - dy;
  for (;;) {
    plot(x0, y0);
    if (x0 == x1 && y0 == y1) return;
    const int64_t e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x0 += sx;
    }
    if (e2 < dx) {
      err += dx;
      y0 += sy;
    }
  }
}

}  // namespace grainbox
