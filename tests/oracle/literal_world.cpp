// The literal motion step and emission pass, written as plainly as the rules read.
#include "oracle/literal_world.h"

#include <algorithm>
#include <utility>

namespace grainbox::testing {
namespace {

// Cell access with the outside-the-grid rules: a cell outside reads as CellBarrier and takes no
// writes. Coordinates are taken wide so that a spout on row INT32_MAX or a column run up to
// INT32_MAX cannot overflow on the way.
bool Inside(const LiteralWorld& w, int64_t x, int64_t y) {
  return x >= 0 && x < w.width && y >= 0 && y < w.height;
}
std::size_t Index(const LiteralWorld& w, int64_t x, int64_t y) {
  return static_cast<std::size_t>(x + y * w.width);
}
int32_t StateAt(const LiteralWorld& w, int64_t x, int64_t y) {
  return Inside(w, x, y) ? w.cells[Index(w, x, y)] : CellBarrier;
}
uint32_t PixelAt(const LiteralWorld& w, int64_t x, int64_t y) {
  return Inside(w, x, y) ? w.pixels[Index(w, x, y)] : 0;
}
void SetState(LiteralWorld& w, int64_t x, int64_t y, int32_t state) {
  if (Inside(w, x, y)) w.cells[Index(w, x, y)] = state;
}
void SetPixel(LiteralWorld& w, int64_t x, int64_t y, uint32_t pixel) {
  if (Inside(w, x, y)) w.pixels[Index(w, x, y)] = pixel;
}
void ClearCell(LiteralWorld& w, int64_t x, int64_t y, uint32_t background) {
  SetPixel(w, x, y, background);
  SetState(w, x, y, CellEmpty);
}

// Exchanges the pixels and the states of two cells (either may be outside the grid: it reads as
// a barrier with pixel 0 and drops what is written to it).
void ExchangeCells(LiteralWorld& w, int32_t x, int32_t y, int32_t tx, int32_t ty) {
  const uint32_t pixel = PixelAt(w, x, y);
  SetPixel(w, x, y, PixelAt(w, tx, ty));
  SetPixel(w, tx, ty, pixel);
  const int32_t state = StateAt(w, x, y);
  SetState(w, x, y, StateAt(w, tx, ty));
  SetState(w, tx, ty, state);
}

// The mixing table: the target offset for each draw 0 ... 19. Left and right are fixed here and
// do not follow SideDirection.
struct Offset {
  int32_t dx;
  int32_t dy;
};
Offset MixingOffset(int r) {
  if (r <= 1) return {+1, +1};
  if (r <= 3) return {-1, +1};
  if (r == 4) return {0, +1};
  if (r <= 9) return {+1, 0};
  if (r <= 14) return {-1, 0};
  if (r <= 16) return {-1, -1};
  if (r == 17) return {0, -1};
  return {+1, -1};
}

}  // namespace

void LiteralMoveParticles(LiteralWorld& w, const Options& options, Random& random,
                          ClientExtent extent) {
  const uint32_t background = static_cast<uint32_t>(options.BGRBGColor);
  const int32_t capacity = w.Capacity();
  // The visible extent, read once per step. A minimised window has a 0 x 0 client area.
  const int32_t wc = extent.minimised ? 0 : extent.width;
  const int32_t hc = extent.minimised ? 0 : extent.height;
  // The first step of a run uses d = -1: SideDirection starts at +1 and is negated here.
  w.SideDirection = -w.SideDirection;
  const int32_t d = w.SideDirection;
  w.LiveCount = 0;
  // Grains appended later in the cycle wait for the next step.
  const int32_t n = w.ParticleCount;
  for (int32_t i = 1; i <= n; ++i) {
    Particle& p = w.table[static_cast<std::size_t>(i)];
    const int32_t x = p.x;
    const int32_t y = p.y;
    if (x == kDeadX) continue;
    ++w.LiveCount;
    // The floor is the last visible row, the client height less 181; there is none while minimised.
    if (!extent.minimised &&
        static_cast<int64_t>(y) >= static_cast<int64_t>(hc) - 1 - PlayfieldTop) {
      p.x = kDeadX;
      ClearCell(w, x, y, background);
      ++w.tally.floorExits;
      continue;
    }
    // The first empty one of the five cells, in this order.
    const int32_t candidates[5][2] = {
        {x, y + 1}, {x - d, y}, {x + d, y}, {x - d, y + 1}, {x + d, y + 1}};
    bool moved = false;
    for (const auto& c : candidates) {
      const int32_t tx = c[0];
      const int32_t ty = c[1];
      if (StateAt(w, tx, ty) != CellEmpty) continue;
      p.x = tx;
      p.y = ty;
      ClearCell(w, x, y, background);
      SetPixel(w, tx, ty, static_cast<uint32_t>(p.colour));
      SetState(w, tx, ty, i);
      moved = true;
      ++w.tally.moves;
      break;
    }
    if (moved) continue;
    // The mixing move.
    if (options.AllowMixing == 0) continue;
    // One draw per mixing move, made whether or not the move then acts.
    const int r = random.Draw20();
    ++w.tally.mixingDraws;
    const Offset offset = MixingOffset(r);
    int32_t tx = x + offset.dx;
    int32_t ty = y + offset.dy;
    // Clamped to the client width and height themselves, not the last visible column and row
    // and not the grid; while minimised both are 0, so every target becomes cell (0, 0).
    tx = std::min(std::max(tx, 0), wc);
    ty = std::min(std::max(ty, 0), hc);
    // The move acts only when the grain's own cell names it. A grain whose cell a spout
    // has cleared keeps moving from its record's position; once another grain has taken that
    // cell, exchanging the cell's state would leave a cell naming a record that lies elsewhere.
    if (StateAt(w, x, y) != i) {
      ++w.tally.mixingNotOwned;
      continue;
    }
    const int32_t s = StateAt(w, tx, ty);
    if (s >= 1 && s <= capacity) {
      // The whole 56-byte records trade slots, reserved words included.
      std::swap(w.table[static_cast<std::size_t>(i)], w.table[static_cast<std::size_t>(s)]);
      ExchangeCells(w, x, y, tx, ty);
      if (s != i) ++w.tally.mixingExchanges;
    } else if (s == CellEmpty) {
      p.x = tx;
      p.y = ty;
      ExchangeCells(w, x, y, tx, ty);
      ++w.tally.mixingIntoEmpty;
    }
    // Any other state (a barrier, an imported cell, a number above the capacity): nothing.
  }
}

void LiteralAddParticles(LiteralWorld& w, const Options& options, Random& random) {
  const uint32_t background = static_cast<uint32_t>(options.BGRBGColor);
  for (std::size_t s = 1; s < w.streams.size(); ++s) {
    const Stream stream = w.streams[s];
    const int64_t y = stream.y;
    for (int64_t x = stream.x1; x <= stream.x2; ++x) {
      // A spout cell off the grid can neither emit nor be cleared, so it draws no coin
      // (a stream from a damaged file may span the whole 32-bit range).
      if (!Inside(w, x, y)) continue;
      // A coin for every spout cell on the grid, before any test.
      const int bit = random.Coin();
      if (bit == 1 && StateAt(w, x, y) == CellEmpty && StateAt(w, x, y + 1) == CellEmpty) {
        // A full table is compacted first.
        if (w.Capacity() <= w.ParticleCount) {
          LiteralCompactParticles(w);
          ++w.tally.compactions;
        }
        // When compaction freed nothing, the grain is skipped (nothing is written past
        // the capacity) and the cell is left as it is.
        if (w.Capacity() <= w.ParticleCount) {
          ++w.tally.skippedEmissions;
          continue;
        }
        const int32_t k = ++w.ParticleCount;
        // Position, colour and kind; the other words stay as they are.
        Particle& p = w.table[static_cast<std::size_t>(k)];
        p.x = static_cast<int32_t>(x);
        p.y = static_cast<int32_t>(y);
        p.colour = stream.colour;
        p.kind = stream.kind;
        SetPixel(w, x, y, static_cast<uint32_t>(stream.colour));
        SetState(w, x, y, k);
        ++w.tally.emissions;
      } else {
        // Whatever the cell holds.
        ClearCell(w, x, y, background);
      }
    }
  }
}

void LiteralCompactParticles(LiteralWorld& w) {
  w.ParticleCount = std::min(w.ParticleCount, w.Capacity());
  int32_t k = 0;
  for (int32_t i = 1; i <= w.ParticleCount; ++i) {
    if (w.table[static_cast<std::size_t>(i)].x == kDeadX) continue;
    ++k;
    w.table[static_cast<std::size_t>(k)] = w.table[static_cast<std::size_t>(i)];
    const Particle& p = w.table[static_cast<std::size_t>(k)];
    SetPixel(w, p.x, p.y, static_cast<uint32_t>(p.colour));
    SetState(w, p.x, p.y, k);
  }
  w.ParticleCount = k;
}

}  // namespace grainbox::testing
