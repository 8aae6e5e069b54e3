// Stamping a scaled picture: the part that lands inside the grid is copied; the overhang that
// piles into column 0 and row 0 is searched from the edge for the pixel that a full visit would
// have written last.
#include "world/image_stamp.h"

#include <algorithm>
#include <utility>

namespace grainbox {

StampBuffer::StampBuffer(int32_t width, int32_t height, std::vector<uint32_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

void StampBuffer::Fetch(int32_t i0, int32_t j0, int32_t cols, int32_t rows, uint32_t* out) const {
  for (int32_t r = 0; r < rows; ++r) {
    const uint32_t* row = pixels_.data() + static_cast<std::size_t>(j0 + r) * width_ + i0;
    std::copy(row, row + cols, out + static_cast<std::size_t>(r) * cols);
  }
}

namespace {

// Lines fetched at once along a piled-up edge: a strip of the picture's full visible height (or
// width) stays in the cache.
constexpr int32_t kStrip = 64;

// One axis of the placement: picture index k lands on cell max(0, origin + k).
struct Axis {
  int64_t origin;  // the click minus half the picture's size in whole pixels
  int32_t count;   // picture pixels along the axis

  int32_t Land(int32_t k) const { return static_cast<int32_t>(std::max<int64_t>(0, origin + k)); }
  // The first index that lands on `cell` or beyond it, or `count`.
  int32_t FirstReaching(int32_t cell) const {
    return static_cast<int32_t>(std::clamp<int64_t>(cell - origin, 0, count));
  }
};

void Plot(World& world, int32_t x, int32_t y, uint32_t pixel) {
  world.SetPixel(x, y, pixel);
  world.KillOccupant(x, y);
  world.SetCell(x, y, CellImported);
}

// Cells of column 1 ... W - 1 and row 1 ... H - 1 each receive the one pixel that lands there,
// where it is not black. Bands of picture rows are fetched at once and the cells written row by
// row, which keeps the writes sequential in the row-major grids.
void StampInterior(World& world, const StampSource& picture, const Axis& ax, const Axis& ay,
                   int32_t ia, int32_t ib, int32_t ja, int32_t jb) {
  const int32_t x0 = ax.Land(ia);
  const int32_t cols = ib - ia + 1;
  uint32_t* pixels = world.PixelGrid.Pixels();
  const int32_t capacity = world.ParticleTable.Capacity();
  constexpr int32_t kBandRows = 32;
  std::vector<uint32_t> band(static_cast<std::size_t>(cols) *
                             static_cast<std::size_t>(std::min(kBandRows, jb - ja + 1)));
  for (int32_t first = ja; first <= jb; first += kBandRows) {
    const int32_t rows = std::min(kBandRows, jb - first + 1);
    picture.Fetch(ia, first, cols, rows, band.data());
    for (int32_t r = 0; r < rows; ++r) {
      const std::size_t rowStart = world.Index(x0, ay.Land(first + r));
      const uint32_t* source = band.data() + static_cast<std::size_t>(r) * cols;
      for (int32_t c = 0; c < cols; ++c) {
        const uint32_t p = source[c];
        if (p == 0) continue;
        // Inside the grid by construction: the cell operations without their checks.
        const std::size_t at = rowStart + static_cast<std::size_t>(c);
        pixels[at] = p;
        const int32_t state = world.CellGrid[at];
        if (state >= 1 && state <= capacity) world.ParticleTable.Kill(state);
        world.CellGrid[at] = CellImported;
      }
    }
  }
}

// The overhang piled into column 0 (rows 1 ... H - 1) when `leftEdge`, else into row 0 (columns
// 1 ... W - 1). Every index 0 ... depth across the edge lands on it, and each picture line along
// it (a row for column 0, a column for row 0; indices a ... b) on a cell of its own. A full visit,
// column by column, leaves in that cell the line's last non-black pixel before the edge, so each
// line is searched from the edge outwards.
void StampPile(World& world, const StampSource& picture, bool leftEdge, const Axis& along,
               int32_t a, int32_t b, int32_t depth) {
  const int32_t lines = b - a + 1;
  std::vector<uint8_t> found(static_cast<std::size_t>(lines), 0);
  std::vector<uint32_t> strip(static_cast<std::size_t>(kStrip) * static_cast<std::size_t>(lines));
  int32_t open = lines;
  for (int32_t e = depth; e >= 0 && open > 0; e -= kStrip) {
    const int32_t s = std::max(0, e - kStrip + 1);
    const int32_t n = e - s + 1;
    if (leftEdge) {
      picture.Fetch(s, a, n, lines, strip.data());
    } else {
      picture.Fetch(a, s, lines, n, strip.data());
    }
    for (int32_t line = 0; line < lines; ++line) {
      if (found[static_cast<std::size_t>(line)] != 0) continue;
      for (int32_t k = n - 1; k >= 0; --k) {
        const uint32_t p = strip[leftEdge ? static_cast<std::size_t>(line) * n + k
                                          : static_cast<std::size_t>(k) * lines + line];
        if (p == 0) continue;
        found[static_cast<std::size_t>(line)] = 1;
        const int32_t cell = along.Land(a + line);
        Plot(world, leftEdge ? 0 : cell, leftEdge ? cell : 0, p);
        --open;
        break;
      }
    }
  }
}

// Cell (0, 0) takes the lowest non-black pixel of the rightmost overhanging column that has one.
void StampCorner(World& world, const StampSource& picture, int32_t iz, int32_t jz) {
  constexpr int32_t kChunk = 1024;
  std::vector<uint32_t> column(static_cast<std::size_t>(std::min(kChunk, jz + 1)));
  for (int32_t i = iz; i >= 0; --i) {
    for (int32_t e = jz; e >= 0; e -= kChunk) {
      const int32_t s = std::max(0, e - kChunk + 1);
      picture.Fetch(i, s, 1, e - s + 1, column.data());
      for (int32_t r = e - s; r >= 0; --r) {
        if (column[static_cast<std::size_t>(r)] != 0) {
          Plot(world, 0, 0, column[static_cast<std::size_t>(r)]);
          return;
        }
      }
    }
  }
}

}  // namespace

void StampImage(World& world, const StampSource& picture, int32_t x, int32_t y) {
  const int32_t w = picture.Width();
  const int32_t h = picture.Height();
  if (w <= 0 || h <= 0 || world.Width() <= 0 || world.Height() <= 0) return;
  // Half the size in whole pixels, so that an odd-sized picture lands whole.
  const Axis ax{int64_t{x} - w / 2, w};
  const Axis ay{int64_t{y} - PlayfieldTop - h / 2, h};

  // Index ranges: [0, iz] lands on column 0, [ia, ib] on columns 1 ... W - 1; rows likewise.
  const int32_t ia = ax.FirstReaching(1);
  const int32_t ib = ax.FirstReaching(world.Width()) - 1;
  const int32_t iz = ia - 1;
  const int32_t ja = ay.FirstReaching(1);
  const int32_t jb = ay.FirstReaching(world.Height()) - 1;
  const int32_t jz = ja - 1;

  if (ia <= ib && ja <= jb) StampInterior(world, picture, ax, ay, ia, ib, ja, jb);
  if (iz >= 0 && ja <= jb) StampPile(world, picture, true, ay, ja, jb, iz);
  if (jz >= 0 && ia <= ib) StampPile(world, picture, false, ax, ia, ib, jz);
  if (iz >= 0 && jz >= 0) StampCorner(world, picture, iz, jz);
}

}  // namespace grainbox
