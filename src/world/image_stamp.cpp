// Stamping a scaled picture: the part that lands inside the grid is copied in visiting order; the
// overhang that piles into column 0 and row 0 is searched from its far end for the pixel that a
// full visit would have written last.
#include "world/image_stamp.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "world/rounding.h"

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

// Columns fetched at once: a strip of the picture's full visible height stays in the cache.
constexpr int32_t kStrip = 64;

// One axis of the placement: picture index k lands on max(0, origin + k).
struct Axis {
  double origin;  // the click minus half the picture's size in whole pixels
  int32_t count;  // picture pixels along the axis
  int32_t cells;  // grid cells along the axis

  int32_t Raw(int32_t k) const { return RoundHalfEven(origin + k); }
  int32_t Land(int32_t k) const { return std::max(0, Raw(k)); }

  // The first index whose raw position is `target` or more, or `count`. Raw positions never
  // decrease with k, so an estimate is walked to the exact boundary.
  int32_t FirstReaching(int32_t target) const {
    const double guess = std::floor(target - origin) - 1.0;
    int32_t k = static_cast<int32_t>(std::clamp(guess, 0.0, static_cast<double>(count)));
    while (k < count && Raw(k) < target) ++k;
    while (k > 0 && Raw(k - 1) >= target) --k;
    return k;
  }
};

void Plot(World& world, int32_t x, int32_t y, uint32_t pixel) {
  world.SetPixel(x, y, pixel);
  world.KillOccupant(x, y);
  world.SetCell(x, y, CellImported);
}

// The picture indices first ... last that land on each cell of an axis, from cell `low` on;
// a cell may get none (where rounding skips it) or two.
struct Sources {
  int32_t first;
  int32_t last;
};
std::vector<Sources> SourcesPerCell(const Axis& axis, int32_t a, int32_t b, int32_t low) {
  std::vector<Sources> cells(static_cast<std::size_t>(axis.Land(b) - low + 1), Sources{0, -1});
  for (int32_t k = a; k <= b; ++k) {
    Sources& s = cells[static_cast<std::size_t>(axis.Land(k) - low)];
    if (s.last < s.first) s.first = k;
    s.last = k;
  }
  return cells;
}

// Cells of column 1 ... W - 1 and row 1 ... H - 1 receive pixels only from the block of indices
// that land there, each from at most two columns and two rows. A full visit leaves in each cell
// the last of those in column-major order that is not black; the cells are written row by row
// instead, each with that pixel, which keeps the writes sequential in the row-major grids.
void StampInterior(World& world, const StampSource& picture, const Axis& ax, const Axis& ay,
                   int32_t ia, int32_t ib, int32_t ja, int32_t jb) {
  const int32_t x0 = ax.Land(ia);
  const int32_t y0 = ay.Land(ja);
  const std::vector<Sources> columns = SourcesPerCell(ax, ia, ib, x0);
  const std::vector<Sources> rows = SourcesPerCell(ay, ja, jb, y0);
  const int32_t cols = ib - ia + 1;
  uint32_t* pixels = world.PixelGrid.Pixels();
  const int32_t capacity = world.ParticleTable.Capacity();
  // Bands of picture rows, each holding whole cells' rows.
  constexpr int32_t kBandRows = 32;
  std::vector<uint32_t> band(static_cast<std::size_t>(cols) * (kBandRows + 1));
  std::size_t row = 0;
  while (row < rows.size()) {
    std::size_t end = row;
    int32_t bandFirst = -1;
    int32_t bandLast = -1;
    while (end < rows.size() && (bandFirst < 0 || rows[end].last - bandFirst < kBandRows)) {
      if (rows[end].first <= rows[end].last) {
        if (bandFirst < 0) bandFirst = rows[end].first;
        bandLast = rows[end].last;
      }
      ++end;
    }
    if (bandFirst >= 0) {
      picture.Fetch(ia, bandFirst, cols, bandLast - bandFirst + 1, band.data());
      for (std::size_t r = row; r < end; ++r) {
        const Sources& js = rows[r];
        const std::size_t rowStart = world.Index(x0, y0 + static_cast<int32_t>(r));
        for (std::size_t c = 0; c < columns.size(); ++c) {
          const Sources& is = columns[c];
          // The last in column-major order: the later column first, within it the lower row.
          for (int32_t i = is.last; i >= is.first; --i) {
            uint32_t p = 0;
            for (int32_t j = js.last; j >= js.first && p == 0; --j) {
              p = band[static_cast<std::size_t>(j - bandFirst) * cols + (i - ia)];
            }
            if (p != 0) {
              // Inside the grid by construction: the cell operations without their checks.
              const std::size_t at = rowStart + c;
              pixels[at] = p;
              const int32_t state = world.CellGrid[at];
              if (state >= 1 && state <= capacity) world.ParticleTable.Kill(state);
              world.CellGrid[at] = CellImported;
              break;
            }
          }
        }
      }
    }
    row = end;
  }
}

// Column 0, rows 1 ... H - 1: every index i0 ... iz lands there. For each picture row the last
// non-black pixel left of the edge is found by searching from iz leftwards; a cell then takes
// the one with the largest column (the later in visiting order), on a tie the lower row.
void StampLeftPile(World& world, const StampSource& picture, const Axis& ay, int32_t iz, int32_t ja,
                   int32_t jb) {
  const int32_t rows = jb - ja + 1;
  std::vector<int32_t> lastColumn(static_cast<std::size_t>(rows), -1);
  std::vector<uint32_t> lastPixel(static_cast<std::size_t>(rows), 0);
  std::vector<uint32_t> strip(static_cast<std::size_t>(kStrip) * static_cast<std::size_t>(rows));
  int32_t open = rows;
  for (int32_t e = iz; e >= 0 && open > 0; e -= kStrip) {
    const int32_t s = std::max(0, e - kStrip + 1);
    const int32_t cols = e - s + 1;
    picture.Fetch(s, ja, cols, rows, strip.data());
    for (int32_t r = 0; r < rows; ++r) {
      if (lastColumn[static_cast<std::size_t>(r)] >= 0) continue;
      for (int32_t c = cols - 1; c >= 0; --c) {
        const uint32_t p = strip[static_cast<std::size_t>(r) * cols + c];
        if (p == 0) continue;
        lastColumn[static_cast<std::size_t>(r)] = s + c;
        lastPixel[static_cast<std::size_t>(r)] = p;
        --open;
        break;
      }
    }
  }
  for (int32_t r = 0; r < rows;) {
    const int32_t y = ay.Land(ja + r);
    int32_t best = -1;
    for (; r < rows && ay.Land(ja + r) == y; ++r) {
      if (lastColumn[static_cast<std::size_t>(r)] < 0) continue;
      if (best < 0 ||
          lastColumn[static_cast<std::size_t>(r)] >= lastColumn[static_cast<std::size_t>(best)]) {
        best = r;
      }
    }
    if (best >= 0) Plot(world, 0, y, lastPixel[static_cast<std::size_t>(best)]);
  }
}

// Row 0, columns 1 ... W - 1: every index j0 ... jz lands there. Per picture column the lowest
// non-black pixel above the edge wins (the last visited within the column); a cell takes it from
// the later of its columns that has one.
void StampTopPile(World& world, const StampSource& picture, const Axis& ax, int32_t ia, int32_t ib,
                  int32_t jz) {
  const int32_t cols = ib - ia + 1;
  std::vector<uint8_t> found(static_cast<std::size_t>(cols), 0);
  std::vector<uint32_t> lastPixel(static_cast<std::size_t>(cols), 0);
  std::vector<uint32_t> strip(static_cast<std::size_t>(kStrip) * static_cast<std::size_t>(cols));
  int32_t open = cols;
  for (int32_t e = jz; e >= 0 && open > 0; e -= kStrip) {
    const int32_t s = std::max(0, e - kStrip + 1);
    const int32_t rows = e - s + 1;
    picture.Fetch(ia, s, cols, rows, strip.data());
    for (int32_t c = 0; c < cols; ++c) {
      if (found[static_cast<std::size_t>(c)] != 0) continue;
      for (int32_t r = rows - 1; r >= 0; --r) {
        const uint32_t p = strip[static_cast<std::size_t>(r) * cols + c];
        if (p == 0) continue;
        found[static_cast<std::size_t>(c)] = 1;
        lastPixel[static_cast<std::size_t>(c)] = p;
        --open;
        break;
      }
    }
  }
  for (int32_t c = 0; c < cols;) {
    const int32_t x = ax.Land(ia + c);
    int32_t best = -1;
    for (; c < cols && ax.Land(ia + c) == x; ++c) {
      if (found[static_cast<std::size_t>(c)] != 0) best = c;
    }
    if (best >= 0) Plot(world, x, 0, lastPixel[static_cast<std::size_t>(best)]);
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
  // Half the size in whole pixels: a half pixel rounded to even at every index would pair up
  // neighbouring columns (rows) of an odd-sized picture and leave every other one empty.
  const Axis ax{static_cast<double>(x) - w / 2, w, world.Width()};
  const Axis ay{static_cast<double>(y) - PlayfieldTop - h / 2, h, world.Height()};

  // Index ranges: [0, iz] lands on column 0, [ia, ib] on columns 1 ... W - 1; rows likewise.
  const int32_t ia = ax.FirstReaching(1);
  const int32_t ib = ax.FirstReaching(ax.cells) - 1;
  const int32_t iz = ia - 1;
  const int32_t ja = ay.FirstReaching(1);
  const int32_t jb = ay.FirstReaching(ay.cells) - 1;
  const int32_t jz = ja - 1;

  if (ia <= ib && ja <= jb) StampInterior(world, picture, ax, ay, ia, ib, ja, jb);
  if (iz >= 0 && ja <= jb) StampLeftPile(world, picture, ay, iz, ja, jb);
  if (jz >= 0 && ia <= ib) StampTopPile(world, picture, ax, ia, ib, jz);
  if (iz >= 0 && jz >= 0) StampCorner(world, picture, iz, jz);
}

}  // namespace grainbox
