// Barrier rectangles and the pen.
#include "world/barriers.h"

#include <algorithm>

#include "world/line_walk.h"
#include "world/rounding.h"

namespace grainbox {

void EraseSquare(World& world, int32_t kind, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                 uint32_t background) {
  // Column 0 and row 0 are kept out of the eraser's reach. A square wholly outside the grid ends
  // up with its first bound above its last, and the loops do nothing.
  x0 = std::max(x0, 1);
  y0 = std::max(y0, 1);
  x1 = std::min(x1, world.Width() - 1);
  y1 = std::min(y1, world.Height() - 1);
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      const int32_t state = world.CellAt(x, y);
      bool erase = false;
      switch (kind) {
        case EraseAll:
          erase = true;
          break;
        case EraseBarriers:
          erase = state == CellBarrier;
          break;
        case EraseParticles:
          // States from 1 upwards are particle slots, so this test leaves empty, barrier and
          // imported cells alone.
          erase = state >= 1;
          break;
        case EraseImported:
          erase = state == CellImported;
          break;
        default:
          break;
      }
      if (!erase) continue;
      // The kill is told only the position, so it must run while the cell still names its grain;
      // clearing first would lose the slot number.
      world.KillOccupant(x, y);
      world.ClearCell(x, y, background);
    }
  }
}

void AddDefaultBarriers(World& world, ClientExtent extent) {
  // Entry 0 of the table is a placeholder, so size() - 1 is the number of real rectangles. A table
  // with 3 still gets all four defaults and ends with 7.
  if (world.BarrierTable.size() - 1 >= 4) return;
  // A minimised window counts as size 0, which still yields four rectangles around the origin,
  // such as columns -20 to 20 by rows 0 to 10. PaintBarrierTable cuts off what lies outside the
  // grid.
  const double w = extent.minimised ? 0 : extent.width;
  const double h = extent.minimised ? 0 : extent.height;
  // x1, x2, y1, y2 of each rectangle, in real arithmetic before rounding.
  const double bounds[4][4] = {
      {w / 5 - 20, w / 5 + 20, h / 5, h / 5 + 10},
      {2 * w / 5 - 20, 2 * w / 5 + 20, 2 * h / 5, 2 * h / 5 + 10},
      {3 * w / 5 - 10, 3 * w / 5 + 30, h / 2, h / 2 + 10},
      {4 * w / 5 - 15, 4 * w / 5 + 30, h / 3, h / 3 + 10},
  };
  for (const auto& b : bounds) {
    BarrierRect rect;
    // For a client of 500 by 300 the first rectangle becomes columns 80 to 120 and rows 60 to 70,
    // both ends included when painted.
    rect.x1 = RoundHalfEven(b[0]);
    rect.x2 = RoundHalfEven(b[1]);
    rect.y1 = RoundHalfEven(b[2]);
    rect.y2 = RoundHalfEven(b[3]);
    world.BarrierTable.push_back(rect);
  }
  CheckWorld(world, "AddDefaultBarriers");
}

void RemoveAllBarriers(World& world, const Options& options) {
  // One blank entry stays because the table's users count rectangles from index 1.
  world.BarrierTable.assign(1, BarrierRect{});
  const uint32_t background = static_cast<uint32_t>(options.BGRBGColor);
  uint32_t* pixels = world.PixelGrid.Pixels();
  for (std::size_t i = 0; i < world.CellGrid.size(); ++i) {
    if (world.CellGrid[i] != CellBarrier) continue;
    pixels[i] = background;
    world.CellGrid[i] = CellEmpty;
  }
  CheckWorld(world, "RemoveAllBarriers");
}

void CutOrDraw(World& world, PenState& pen, const Options& options, Host& host, int32_t cx,
               int32_t cy, int32_t keys) {
  if (pen.anchorX == -1) {
    pen.anchorX = cx;
    pen.anchorY = cy;
  }
  // Pinning uses the anchor, which drawing moves along. The pinned coordinate is written back
  // unchanged, so the line stays straight while the key is held. With both keys the point stays on
  // the anchor.
  if (keys & kKeyControl) cy = pen.anchorY;
  if (keys & kKeyShift) cx = pen.anchorX;

  if (options.ActionMode == ModeErase) {
    static constexpr const char* kSounds[] = {"xwaverasea", "xwaveraseb", "xwaverasep",
                                              "xwaverasei"};
    // This check also protects the index into kSounds, so it must stay ahead of the sound.
    if (pen.eraseKind < EraseAll || pen.eraseKind > EraseImported) return;
    if (options.PlaySounds != 0) host.PlaySound(kSounds[pen.eraseKind]);
    // Half-even rounding makes the square's size depend on the position: with width 5, cx 100
    // covers columns 98 to 102 but cx 101 covers 98 to 104. Only rows are shifted by PlayfieldTop,
    // as the grid starts below it.
    const double h = options.PenWidth / 2.0;
    EraseSquare(world, pen.eraseKind, RoundHalfEven(cx - h), RoundHalfEven(cx + h),
                RoundHalfEven(cy - h - PlayfieldTop), RoundHalfEven(cy + h - PlayfieldTop),
                static_cast<uint32_t>(options.BGRBGColor));
    CheckWorld(world, "CutOrDraw");
    return;  // the anchor stays where the erase drag began
  }
  if (options.ActionMode == ModeDraw) {
    if (options.PlaySounds != 0) host.PlaySound("xwavdraw");
    DrawBarrierStroke(world, pen.anchorX, pen.anchorY - PlayfieldTop, cx, cy - PlayfieldTop,
                      options.PenWidth, static_cast<uint32_t>(options.BGRBarrierColor));
    // The next step starts where this one ended, so successive mouse moves join into one unbroken
    // stroke.
    pen.anchorX = cx;
    pen.anchorY = cy;
    CheckWorld(world, "CutOrDraw");
  }
}

void DrawBarrierStroke(World& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t w,
                       uint32_t pixel) {
  DrawBarrierLine(world, x0, y0, x1, y1, pixel);
  // The 64-bit type keeps the sums below from overflowing for extreme widths or coordinates. For w
  // = 5, k runs from -4 to 3, which gives 8 rows from y - 3 to y + 4.
  const int64_t h = w / 2;
  // The copies run k = h - w - 1 ... h + 1; a copy whose rows all lie above row 1 or below the
  // grid plots nothing, so only the copies that can reach the grid are walked.
  int64_t first = h - w - 1;
  int64_t last = h + 1;
  // Copy k lies k rows higher, so its top end is on the grid only when min(y) - k is at most
  // Height - 1, and its bottom end only when max(y) - k is at least 1. With height 200, both ends
  // at row 198 and w = 10, k = -6 to 6 shrinks to -1 to 6.
  first = std::max<int64_t>(first, int64_t{std::min(y0, y1)} - (world.Height() - 1));
  last = std::min<int64_t>(last, int64_t{std::max(y0, y1)} - 1);
  for (int64_t k = first; k <= last; ++k) {
    DrawBarrierLine(world, x0, static_cast<int32_t>(y0 - k), x1, static_cast<int32_t>(y1 - k),
                    pixel);
  }
}

void DrawBarrierLine(World& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t pixel) {
  WalkLine(x0, y0, x1, y1, [&world, pixel](int32_t x, int32_t y) {
    if (x >= 1 && y >= 1) {
      world.KillOccupant(x, y);
      world.SetCell(x, y, CellBarrier);
      world.SetPixel(x, y, pixel);
    }
  });
}

void PaintBarrierTable(World& world, const Options& options) {
  const uint32_t pixel = static_cast<uint32_t>(options.BGRBarrierColor);
  for (std::size_t r = 1; r < world.BarrierTable.size(); ++r) {
    const BarrierRect& rect = world.BarrierTable[r];
    // Every cell gets the same writes whatever the order, so the rectangle, cut to the grid, is
    // walked in memory order.
    const int32_t x1 = std::max(rect.x1, 0);
    const int32_t x2 = std::min(rect.x2, world.Width() - 1);
    const int32_t y1 = std::max(rect.y1, 0);
    const int32_t y2 = std::min(rect.y2, world.Height() - 1);
    for (int32_t y = y1; y <= y2; ++y) {
      for (int32_t x = x1; x <= x2; ++x) {
        // The grain must be killed before the cell's state, which holds its slot, is overwritten.
        world.KillOccupant(x, y);
        const std::size_t i = world.Index(x, y);
        world.PixelGrid.Pixels()[i] = pixel;
        world.CellGrid[i] = CellBarrier;
      }
    }
  }
  CheckWorld(world, "PaintBarrierTable");
}

}  // namespace grainbox
