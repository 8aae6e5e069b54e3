// The per-grain rules of the motion step, shared by the step in slot order (motion.h) and the
// step in bands (parallel_motion.h): what a step reads once, the general path of a grain off the
// fast path, the mixing move, and the tables of the fast path.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "world/options.h"
#include "world/world.h"

namespace grainbox::motion {

// Offsets of the mixing move by its draw 0 ... 19; they do not depend on SideDirection.
// clang-format off
inline constexpr int8_t kMixDx[20] = {+1, +1, -1, -1, 0, +1, +1, +1, +1, +1,
                               -1, -1, -1, -1, -1, -1, -1, 0, +1, +1};
inline constexpr int8_t kMixDy[20] = {+1, +1, +1, +1, +1, 0, 0, 0, 0, 0,
                               0, 0, 0, 0, 0, -1, -1, -1, -1, -1};
// clang-format on

inline int32_t Clamp(int64_t value, int32_t high) {
  return static_cast<int32_t>(value < 0 ? 0 : (value > high ? high : value));
}

// Everything a step reads once, so the loop works on locals.
struct Step {
  World& world;
  ParticleHot* __restrict hot;
  const int32_t* __restrict colours;  // by cold index
  int32_t* __restrict cells;
  uint32_t* __restrict pixels;
  int32_t width;
  int32_t height;
  int32_t capacity;
  int32_t clampWidth;   // the client width: mixing targets are clamped to 0 ... clampWidth
  int32_t clampHeight;  // and 0 ... clampHeight, not to the visible or the grid's last cell
  uint32_t background;
  int32_t d;  // this step's SideDirection

  // A grain at (x, y) is on the fast path when its five candidates lie inside the grid and it is
  // above the floor: 1 <= x <= W - 2 and 0 <= y < rowLimit. Dead records (x = -1) are not.
  uint32_t innerColumns;  // W - 2, or 0 for a grid narrower than 3
  uint32_t rowLimit;      // min(H - 1, floor row), at least 0
  // With both clamps at 0 or more, a mixing target clamped to them lies inside the grid when it
  // is at most (mixColumn, mixRow). A negative clamp puts every target outside, where it meets a
  // barrier: such mixing moves draw and do nothing.
  bool mixActs;
  int32_t mixColumn;  // min(clampWidth, W - 1), at least 0
  int32_t mixRow;     // min(clampHeight, H - 1), at least 0
  // Grains on or below floorRow (the client height less 181) leave the playfield, unless the
  // window is minimised (floorOn false).
  bool floorOn;
  int64_t floorRow;

  std::size_t Index(int32_t x, int32_t y) const {
    return static_cast<std::size_t>(x) +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  }
  bool Fast(int32_t x, int32_t y) const {
    return static_cast<uint32_t>(x) - 1u < innerColumns && static_cast<uint32_t>(y) < rowLimit;
  }
  // The mixing move of the grain in slot i at (x, y), all five neighbours taken; any position.
  void Mix(int32_t i, int32_t x, int32_t y, int draw) {
    const int32_t tx = Clamp(int64_t{x} + kMixDx[draw], clampWidth);
    const int32_t ty = Clamp(int64_t{y} + kMixDy[draw], clampHeight);
    // Only a grain whose cell still names it may trade cells: a grain whose cell a spout has
    // cleared, and which another grain has taken since, would otherwise hand out a cell state
    // it does not own, leaving a cell that names a record lying elsewhere.
    if (world.CellAt(x, y) != i) return;
    const int32_t s = world.CellAt(tx, ty);
    if (s >= 1 && s <= capacity) {
      std::swap(hot[i], hot[s]);
    } else if (s == CellEmpty) {
      hot[i].x = static_cast<int16_t>(tx);
      hot[i].y = static_cast<int16_t>(ty);
    } else {
      return;
    }
    const std::size_t from = Index(x, y);
    const std::size_t to = Index(tx, ty);
    std::swap(pixels[from], pixels[to]);
    std::swap(cells[from], cells[to]);
  }

  // What became of a grain off the fast path.
  enum class Outcome { Dead, Moved, Stuck };
  struct Visited {
    Outcome outcome;
    int32_t x;  // where a stuck grain lies
    int32_t y;
  };

  // A grain off the fast path: dead, on or below the floor, at the grid's edge, or naming a cell
  // off the grid (a far one among them). A stuck grain has found no empty candidate; with
  // mixing, its mixing move follows. A grain the floor removed counts as moved: it was live.
  Visited Slow(int32_t i) {
    ParticleHot& grain = hot[i];
    // A far record is read and killed through the table, and never moves.
    const bool far = grain.x == kFarX;
    const ParticlePosition at =
        far ? world.ParticleTable.Position(i) : ParticlePosition{grain.x, grain.y};
    const int32_t x = at.x;
    if (x == kDeadX) return {Outcome::Dead, x, at.y};
    const int32_t y = at.y;
    if (floorOn && y >= floorRow) {
      if (far) {
        world.ParticleTable.Kill(i);
      } else {
        grain.x = kDeadX;
      }
      world.ClearCell(x, y, background);
      return {Outcome::Moved, x, y};
    }
    // Outside cells block, so only a record on the grid or next to it can move, and its new
    // position fits the hot part. Wide arithmetic, since a record loaded from a file may hold
    // any coordinates.
    const int64_t x64 = x;
    const int64_t y64 = y;
    const int64_t candidates[5][2] = {
        {x64, y64 + 1}, {x64 - d, y64}, {x64 + d, y64}, {x64 - d, y64 + 1}, {x64 + d, y64 + 1}};
    for (const auto& c : candidates) {
      if (c[0] < 0 || c[0] >= width || c[1] < 0 || c[1] >= height) continue;
      const int32_t cx = static_cast<int32_t>(c[0]);
      const int32_t cy = static_cast<int32_t>(c[1]);
      const std::size_t target = Index(cx, cy);
      if (cells[target] != CellEmpty) continue;
      grain.x = static_cast<int16_t>(cx);
      grain.y = static_cast<int16_t>(cy);
      world.ClearCell(x, y, background);
      pixels[target] = static_cast<uint32_t>(colours[grain.cold]);
      cells[target] = i;
      return {Outcome::Moved, x, y};
    }
    return {Outcome::Stuck, x, y};
  }
};

// The Step of one motion step, with `d` the step's SideDirection (already negated).
Step MakeStep(World& world, const Options& options, ClientExtent extent, int32_t d);

// With mixing, almost every grain of a pile is stuck and draws, and the step is bound by the work
// per slot as much as by memory (a pile of 10,000 grains, all in the first two cache levels,
// takes three quarters of the time a slot that one of 1,000,000 takes). So the common case gets a
// path of its own with nothing to clamp: a grain whose five candidates and twenty mixing targets
// all lie inside the grid, above the floor and inside the clamps. It reads every move as one offset
// from a table, and the grains outside it (the grid's edges, the top row, grains below a narrowed
// client) take the general path.
struct Interior {
  uint32_t columns;  // x - 1 < columns: 1 <= x <= min(W - 2, mixColumn - 1)
  uint32_t rows;     // y - 1 < rows: 1 <= y <= min(rowLimit - 1, mixRow - 1)

  static Interior Of(const Step& step) {
    if (!step.mixActs) return {0, 0};
    const int64_t columns = std::min<int64_t>(step.width - 2, step.mixColumn - 1);
    const int64_t rows = std::min<int64_t>(int64_t{step.rowLimit} - 1, step.mixRow - 1);
    return {static_cast<uint32_t>(std::max<int64_t>(columns, 0)),
            static_cast<uint32_t>(std::max<int64_t>(rows, 0))};
  }
  bool Holds(int32_t x, int32_t y) const {
    return static_cast<uint32_t>(x) - 1u < columns && static_cast<uint32_t>(y) - 1u < rows;
  }
};

// The moves of an interior grain by the index ctz(empty candidates), or kStuck + draw for a
// mixing move: cell offset, and the change of its coordinates.
struct MoveTable {
  static constexpr int kStuck = 5;
  std::ptrdiff_t offset[kStuck + 20];
  int32_t dx[kStuck + 20];
  int32_t dy[kStuck + 20];

  MoveTable(int32_t d, std::ptrdiff_t width) {
    // The five candidates in order: below, side -d, side +d, diagonal -d, diagonal +d.
    const int32_t candidateDx[kStuck] = {0, -d, d, -d, d};
    const int32_t candidateDy[kStuck] = {1, 0, 0, 1, 1};
    for (int k = 0; k < kStuck + 20; ++k) {
      dx[k] = k < kStuck ? candidateDx[k] : kMixDx[k - kStuck];
      dy[k] = k < kStuck ? candidateDy[k] : kMixDy[k - kStuck];
      offset[k] = dx[k] + dy[k] * width;
    }
  }
};

// A hot record's 8 bytes as one word, to compare two records in one go.
inline uint64_t Bits(const ParticleHot& record) {
  uint64_t bits;
  std::memcpy(&bits, &record, sizeof bits);
  return bits;
}

// Which of the five candidates of a grain is the first empty one (0 ... 4, or MoveTable::kStuck
// for none), by the empty cells near it: bits 0 ... 2 the cells x - 1, x, x + 1 on the row
// below, bits 3 and 5 the cells x - 1 and x + 1 on its own row.
using FirstEmptyTable = std::array<int8_t, 64>;
constexpr FirstEmptyTable BuildFirstEmpty(int32_t d) {
  FirstEmptyTable table{};
  for (unsigned index = 0; index < table.size(); ++index) {
    const auto belowAt = [&](int32_t dx) { return (index >> (dx + 1)) & 1u; };
    const auto besideAt = [&](int32_t dx) { return (index >> (dx + 4)) & 1u; };
    const unsigned empty[MoveTable::kStuck] = {belowAt(0), besideAt(-d), besideAt(d), belowAt(-d),
                                               belowAt(d)};
    int first = MoveTable::kStuck;
    for (int k = MoveTable::kStuck - 1; k >= 0; --k) first = empty[k] != 0 ? k : first;
    table[index] = static_cast<int8_t>(first);
  }
  return table;
}
inline constexpr FirstEmptyTable kFirstEmptyRight = BuildFirstEmpty(+1);
inline constexpr FirstEmptyTable kFirstEmptyLeft = BuildFirstEmpty(-1);

class FirstEmpty {
 public:
  explicit FirstEmpty(int32_t d)
      : table_(d > 0 ? kFirstEmptyRight.data() : kFirstEmptyLeft.data()) {}

  // own, below: bit n set when cell x - 2 + n of that row is empty. The first cell and the
  // grain's own are not candidates and do not count.
  int Of(unsigned own, unsigned below) const {
    return table_[((below >> 1) & 7u) | ((own & 0b1010u) << 2)];
  }

 private:
  const int8_t* table_;
};

// The move of a grain without mixing on the fast path (Step::Fast holds at its position): into
// the first empty one of its five candidates, tested in order, or none. Without mixing, piles stay
// and falling grains move, so the tests in order are well predicted, and the writes need not wait
// for the cells read (an outcome chosen by arithmetic measured twice as slow on a falling block).
// A grain that stays writes nothing. Made once before a loop, so that the grids' addresses stay
// in registers (read through the Step at every move, they were reloaded after every write, and a
// falling block took 10-20 % longer).
class Settler {
 public:
  explicit Settler(const Step& step)
      : hot_(step.hot),
        colours_(step.colours),
        cells_(step.cells),
        pixels_(step.pixels),
        width_(step.width),
        d_(step.d),
        background_(step.background) {}

  // Slot i, whose record reads `grain`. Inlined by force: it is the body of both steps' loops.
  [[gnu::always_inline]] void Move(std::size_t here, int32_t i, ParticleHot grain) const {
    ParticleHot* __restrict const hot = hot_;
    int32_t* __restrict const cells = cells_;
    uint32_t* __restrict const pixels = pixels_;
    const std::ptrdiff_t width = width_;
    const int32_t d = d_;
    const int32_t* c = cells + here;
    std::ptrdiff_t offset;
    int32_t dx = 0;
    int32_t dy = 1;
    if (c[width] == CellEmpty) {
      offset = width;
    } else if (c[-d] == CellEmpty) {
      offset = -d;
      dx = -d;
      dy = 0;
    } else if (c[d] == CellEmpty) {
      offset = d;
      dx = d;
      dy = 0;
    } else if (c[width - d] == CellEmpty) {
      offset = width - d;
      dx = -d;
    } else if (c[width + d] == CellEmpty) {
      offset = width + d;
      dx = d;
    } else {
      return;
    }
    const std::size_t target = here + static_cast<std::size_t>(offset);
    hot[i].x = static_cast<int16_t>(grain.x + dx);
    hot[i].y = static_cast<int16_t>(grain.y + dy);
    pixels[here] = background_;
    cells[here] = CellEmpty;
    pixels[target] = static_cast<uint32_t>(colours_[grain.cold]);
    cells[target] = i;
  }

 private:
  ParticleHot* hot_;
  const int32_t* colours_;
  int32_t* cells_;
  uint32_t* pixels_;
  std::ptrdiff_t width_;
  int32_t d_;
  uint32_t background_;
};

// The empty cells among the four at `cell` ... `cell` + 3, as bits 0 ... 3.
[[gnu::always_inline]] inline unsigned EmptyOfFour(const int32_t* cell) {
#if defined(__SSE2__)
  const __m128i states = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell));
  const __m128i empty = _mm_cmpeq_epi32(states, _mm_set1_epi32(CellEmpty));
  return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(empty)));
#else
  unsigned bits = 0;
  for (int n = 0; n < 4; ++n) bits |= (cell[n] == CellEmpty ? 1u : 0u) << n;
  return bits;
#endif
}

}  // namespace grainbox::motion
