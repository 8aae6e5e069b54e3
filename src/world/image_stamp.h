// Stamping a scaled picture onto the playfield as imported cells: pure black is transparent, and
// whatever overhangs the left or top edge piles up in column 0 or row 0.
#pragma once

#include <cstdint>
#include <vector>

#include "world/world.h"

namespace grainbox {

// A scaled picture of Width() x Height() pixels 0x00RRGGBB (0 is pure black), handed out by
// rectangles so that a picture far larger than the playfield never has to exist in memory.
class StampSource {
 public:
  virtual ~StampSource() = default;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  // Columns i0 ... i0 + cols - 1 of rows j0 ... j0 + rows - 1, row after row, into `out`
  // (cols * rows values). The rectangle always lies inside the picture.
  virtual void Fetch(int32_t i0, int32_t j0, int32_t cols, int32_t rows, uint32_t* out) const = 0;
};

// A picture held whole in memory.
class StampBuffer final : public StampSource {
 public:
  StampBuffer(int32_t width, int32_t height, std::vector<uint32_t> pixels);
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  void Fetch(int32_t i0, int32_t j0, int32_t cols, int32_t rows, uint32_t* out) const override;

 private:
  int32_t width_;
  int32_t height_;
  std::vector<uint32_t> pixels_;  // row after row
};

// The picture centred on client point (x, y): picture pixel (i, j) lands on column
// x + i - w/2 and playfield row y + j - PlayfieldTop - h/2 (halves in whole pixels, so that an
// odd-sized picture lands whole, its middle pixel on the click), each at least 0;
// every pixel that is not pure black becomes a CellImported cell of its own value, the grain
// there killed. Where several pixels land on one cell (the overhang piled into column 0 or row 0)
// the last in column-major order wins. Only the pixels that can land on the grid are fetched;
// the result is that of visiting every pixel.
void StampImage(World& world, const StampSource& picture, int32_t x, int32_t y);

}  // namespace grainbox
