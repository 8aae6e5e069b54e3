// The motion step.
#include "world/motion.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace grainbox {
namespace {

// Offsets of the mixing move by its draw 0 ... 19; they do not depend on SideDirection.
// clang-format off
constexpr int8_t kMixDx[20] = {+1, +1, -1, -1, 0, +1, +1, +1, +1, +1,
                               -1, -1, -1, -1, -1, -1, -1, 0, +1, +1};
constexpr int8_t kMixDy[20] = {+1, +1, +1, +1, +1, 0, 0, 0, 0, 0,
                               0, 0, 0, 0, 0, -1, -1, -1, -1, -1};
// clang-format on

int32_t Clamp(int64_t value, int32_t high) {
  return static_cast<int32_t>(value < 0 ? 0 : (value > high ? high : value));
}

// The draws of a step's mixing moves, made ahead in chunks so that the loop takes one without a
// branch, and so that the forecast below can read the draws still to come. Finish leaves the
// generator exactly as if the step had drawn its numbers one by one: each chunk keeps the state
// it was drawn from, and the chunk in use is drawn again up to the last number taken.
class DrawQueue {
 public:
  explicit DrawQueue(Random& random) : random_(random) {}

  // The next draw; it counts as made only if `take`.
  int Take(bool take) {
    const int draw = ring_[made_ % kRing];
    made_ += take ? 1 : 0;
    return draw;
  }
  // The draw `ahead` places after the next one (ahead < kAhead).
  int Peek(uint64_t ahead) const { return ring_[(made_ + ahead) % kRing]; }
  // Keeps at least kAhead draws in store; called before the first draw and once per slot.
  void TopUp() {
    if (generated_ - made_ < kAhead) Refill();
  }
  void Finish() {
    if (made_ == generated_) return;  // the generator already stands after the last draw taken
    random_ = chunkStart_[(made_ / kChunk) % kChunks];
    for (uint64_t n = made_ % kChunk; n > 0; --n) random_.Draw20();
  }

  static constexpr uint64_t kAhead = 64;

 private:
  static constexpr uint64_t kChunk = 64;
  static constexpr uint64_t kChunks = 4;
  static constexpr uint64_t kRing = kChunk * kChunks;

  // Draws whole chunks until 3 * kChunk draws are in store. The oldest chunk still in use is at
  // most 3 chunks behind the newest, so 4 chunk starts are enough to go back to it.
  void Refill() {
    while (generated_ - made_ < kRing - kChunk) {
      chunkStart_[(generated_ / kChunk) % kChunks] = random_;
      for (uint64_t n = 0; n < kChunk; ++n, ++generated_)
        ring_[generated_ % kRing] = static_cast<int8_t>(random_.Draw20());
    }
  }

  Random& random_;
  uint64_t made_ = 0;       // draws the step has taken
  uint64_t generated_ = 0;  // draws made into the ring
  Random chunkStart_[kChunks]{Random(0), Random(0), Random(0), Random(0)};
  int8_t ring_[kRing] = {};
};

// Everything a step reads once, so the loop works on locals.
struct Step {
  World& world;
  ParticleHot* __restrict hot;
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
  // With both clamps at 0 or more, the mixing target of a fast-path grain lies inside the grid
  // and is min(x + dx, mixColumn), min(max(y + dy, 0), mixRow). A negative clamp puts every
  // target outside, where it meets a barrier: such mixing moves draw and do nothing.
  bool mixActs;
  int32_t mixColumn;  // min(clampWidth, W - 1), at least 0
  int32_t mixRow;     // min(clampHeight, H - 1), at least 0

  std::size_t Index(int32_t x, int32_t y) const {
    return static_cast<std::size_t>(x) +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  }
  bool Fast(int32_t x, int32_t y) const {
    return static_cast<uint32_t>(x) - 1u < innerColumns && static_cast<uint32_t>(y) < rowLimit;
  }
  // The mixing target of a fast-path grain for `draw`.
  int32_t MixX(int32_t x, int draw) const { return std::min(x + kMixDx[draw], mixColumn); }
  int32_t MixY(int32_t y, int draw) const {
    return std::min(std::max(y + kMixDy[draw], 0), mixRow);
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
      hot[i].x = tx;
      hot[i].y = ty;
    } else {
      return;
    }
    const std::size_t from = Index(x, y);
    const std::size_t to = Index(tx, ty);
    std::swap(pixels[from], pixels[to]);
    std::swap(cells[from], cells[to]);
  }

  // A grain off the fast path: dead, on or below the floor, at the grid's edge, or naming a cell
  // off the grid. Returns whether the record is live.
  template <bool kMixing>
  bool Slow(int32_t i, DrawQueue* draws, bool floorOn, int64_t floorRow) {
    ParticleHot& grain = hot[i];
    const int32_t x = grain.x;
    if (x == kDeadX) return false;
    const int32_t y = grain.y;
    if (floorOn && y >= floorRow) {
      grain.x = kDeadX;
      world.ClearCell(x, y, background);
      return true;
    }
    // Outside cells block. Wide arithmetic, since a record loaded from a file may hold any
    // coordinates.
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
      grain.x = cx;
      grain.y = cy;
      world.ClearCell(x, y, background);
      pixels[target] = static_cast<uint32_t>(grain.colour);
      cells[target] = i;
      return true;
    }
    if constexpr (kMixing) Mix(i, x, y, draws->Take(true));
    return true;
  }
};

// Once slot order no longer follows position (a pile that has mixed for a while), every grain's
// cells lie at a random place of the grids, and waiting for them dominated the step. So with
// mixing, what a grain will touch is requested in stages ahead of its visit, each using what the
// one before brought in:
// - kCellsAhead slots on: its own cell and the one below in the cell grid (the five candidates
//   lie on those lines), the one above (where a quarter of the mixing targets lie, read by the
//   partner stage; aged pile 11-19 % faster, young pile the same within the noise), and its own
//   pixel.
// - kTargetAhead slots on: the draw it will use if it is stuck (the draws still to come are in the
//   queue, and each grain in between on the fast path is taken to use one), and from it the
//   mixing target, whose pixel is requested. Testing whether the grains really look stuck made
//   the forecast wait for their cells, and measured slower on the aged pile; where grains flow,
//   the forecast goes wrong, but there few grains mix.
// - kPartnerAhead slots on: the target cell's state, and the record of the grain it names, which
//   an exchange rewrites (in a random slot far from the one being visited).
// A wrong forecast costs useless requests; the real draws and tests are made as always. Other
// distances (48/24/12, 64/32/16, 40/20/8) measured the same within the noise.
// The helpers that make the requests are inlined by force: GCC takes a function whose only
// effects are prefetches for one without effects, and drops the calls to it.
constexpr int32_t kCellsAhead = 40;
constexpr int32_t kTargetAhead = 16;
constexpr int32_t kPartnerAhead = 16;
static_assert(kTargetAhead < static_cast<int32_t>(DrawQueue::kAhead));

// Without mixing nothing is requested: there, slot order mostly follows position (falling
// grains, settled piles, passes over dead slots), the processor's own prefetching keeps up, and
// the requests measured 20-50 % slower.
[[gnu::always_inline]] inline void PrefetchCells(const Step& step, const ParticleHot& grain) {
  const bool fast = step.Fast(grain.x, grain.y);
  const std::size_t here = fast ? step.Index(grain.x, grain.y) : 0;
  const auto row = static_cast<std::size_t>(step.width);
  const std::size_t below = fast ? here + row : 0;
  const std::size_t above = fast && grain.y > 0 ? here - row : 0;
  __builtin_prefetch(step.cells + here);
  __builtin_prefetch(step.cells + below);
  __builtin_prefetch(step.cells + above);
  __builtin_prefetch(step.pixels + here);
}

// The forecast of the slots between the stages: which are taken to draw, so that the target stage
// knows how many draws lie before the slot it predicts, and each one's predicted target cell.
class Forecast {
 public:
  Forecast() { std::fill(std::begin(target_), std::end(target_), kNone); }

  // Slot j's target stage.
  [[gnu::always_inline]] void Target(const Step& step, const DrawQueue& draws, int32_t j) {
    const ParticleHot grain = step.hot[j];
    const uint32_t at = static_cast<uint32_t>(j) % kRing;
    if (!step.Fast(grain.x, grain.y)) {
      target_[at] = kNone;
      return;
    }
    const int draw = draws.Peek(pending_);
    flagged_[at] = 1;
    ++pending_;
    const std::size_t target = step.Index(step.MixX(grain.x, draw), step.MixY(grain.y, draw));
    target_[at] = static_cast<uint32_t>(target);
    __builtin_prefetch(step.pixels + target);
  }
  // Slot j's partner stage.
  [[gnu::always_inline]] void Partner(const Step& step, int32_t j) const {
    const uint32_t target = target_[static_cast<uint32_t>(j) % kRing];
    if (target == kNone) return;
    const int32_t s = step.cells[target];
    const bool slot = static_cast<uint32_t>(s) - 1u < static_cast<uint32_t>(step.capacity);
    __builtin_prefetch(step.hot + (slot ? s : j), 1);
  }
  // Slot i is visited now.
  void Visit(int32_t i) {
    const uint32_t at = static_cast<uint32_t>(i) % kRing;
    pending_ -= flagged_[at];
    flagged_[at] = 0;
    target_[at] = kNone;
  }

 private:
  static constexpr uint32_t kRing = 64;  // more than kTargetAhead slots ahead never happen
  static_assert(kTargetAhead < static_cast<int32_t>(kRing));
  static constexpr uint32_t kNone = UINT32_MAX;
  uint64_t pending_ = 0;  // slots taken to draw, forecast but not visited yet
  uint8_t flagged_[kRing] = {};
  uint32_t target_[kRing];
};

template <bool kMixing>
int32_t MoveAll(Step& step, Random& random, bool floorOn, int64_t floorRow) {
  ParticleHot* __restrict const hot = step.hot;
  int32_t* __restrict const cells = step.cells;
  uint32_t* __restrict const pixels = step.pixels;
  const int32_t d = step.d;
  const std::ptrdiff_t width = step.width;
  // The five candidates in order: below, side -d, side +d, diagonal -d, diagonal +d; a sixth
  // entry for "none of them".
  const int32_t candidateDx[6] = {0, -d, d, -d, d, 0};
  const int32_t candidateDy[6] = {1, 0, 0, 1, 1, 0};
  const uint32_t background = step.background;

  // Particles appended later in the cycle wait for the next step.
  const int32_t count = step.world.ParticleCount;
  int32_t live = 0;
  DrawQueue* draws = nullptr;
  DrawQueue queue(random);
  if constexpr (kMixing) draws = &queue;
  Forecast forecast;
  if constexpr (kMixing) {
    queue.TopUp();
    for (int32_t j = 1; j <= std::min(count, kTargetAhead); ++j) forecast.Target(step, queue, j);
  }
  for (int32_t i = 1; i <= count; ++i) {
    if constexpr (kMixing) {
      if (i + kCellsAhead <= count) PrefetchCells(step, hot[i + kCellsAhead]);
      queue.TopUp();
      if (i + kTargetAhead <= count) forecast.Target(step, queue, i + kTargetAhead);
      if (i + kPartnerAhead <= count) forecast.Partner(step, i + kPartnerAhead);
      forecast.Visit(i);
    }
    const ParticleHot grain = hot[i];
    const int32_t x = grain.x;
    const int32_t y = grain.y;
    if (!step.Fast(x, y)) {
      live += step.Slow<kMixing>(i, draws, floorOn, floorRow) ? 1 : 0;
      continue;
    }
    ++live;
    const std::size_t here = step.Index(x, y);
    const int32_t* c = cells + here;
    if constexpr (!kMixing) {
      // Without mixing, piles stay and falling grains move, so the tests in order are well
      // predicted, and the writes need not wait for the cells read (an outcome chosen by
      // arithmetic measured twice as slow on a falling block). A grain that stays writes nothing.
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
        continue;
      }
      const std::size_t target = here + static_cast<std::size_t>(offset);
      hot[i].x = x + dx;
      hot[i].y = y + dy;
      pixels[here] = background;
      cells[here] = CellEmpty;
      pixels[target] = static_cast<uint32_t>(grain.colour);
      cells[target] = i;
    } else {
      // With mixing the outcome turns on the random draw, so it is chosen by arithmetic: a move
      // into an empty candidate, an exchange with the mixing target, or nothing, which is done
      // as an exchange of the grain's cell and record with themselves.
      const unsigned empty = (c[width] == CellEmpty ? 1u : 0u) | (c[-d] == CellEmpty ? 2u : 0u) |
                             (c[d] == CellEmpty ? 4u : 0u) | (c[width - d] == CellEmpty ? 8u : 0u) |
                             (c[width + d] == CellEmpty ? 16u : 0u) | 32u;
      const int k = __builtin_ctz(empty);
      const bool moves = k < 5;
      const int draw = queue.Take(!moves);
      const int32_t tx = moves ? x + candidateDx[k] : step.MixX(x, draw);
      const int32_t ty = moves ? y + candidateDy[k] : step.MixY(y, draw);
      const std::size_t mixTarget = step.Index(tx, ty);
      const int32_t own = c[0];
      const int32_t other = cells[mixTarget];
      const bool otherSlot =
          static_cast<uint32_t>(other) - 1u < static_cast<uint32_t>(step.capacity);
      const bool exchanges =
          !moves && step.mixActs && own == i && (otherSlot || other == CellEmpty);
      const bool acts = moves || exchanges;
      const std::size_t target = acts ? mixTarget : here;
      const int32_t targetState = acts ? other : own;
      const int32_t partner = exchanges && otherSlot ? other : i;
      const bool repositions = acts && !(exchanges && otherSlot);

      const ParticleHot partnerRecord = hot[partner];
      const uint32_t herePixel = pixels[here];
      const uint32_t targetPixel = pixels[target];
      hot[partner] = grain;
      ParticleHot mine = partnerRecord;
      mine.x = repositions ? tx : mine.x;
      mine.y = repositions ? ty : mine.y;
      hot[i] = mine;
      pixels[here] = moves ? background : targetPixel;
      cells[here] = moves ? CellEmpty : targetState;
      pixels[target] = moves ? static_cast<uint32_t>(grain.colour) : herePixel;
      cells[target] = moves ? i : own;
    }
  }
  if constexpr (kMixing) queue.Finish();
  return live;
}

}  // namespace

void MoveParticles(World& world, const Options& options, Random& random, ClientExtent extent) {
  const int32_t clientWidth = extent.minimised ? 0 : extent.width;
  const int32_t clientHeight = extent.minimised ? 0 : extent.height;
  const int32_t d = world.SideDirection = -world.SideDirection;
  const bool floorOn = !extent.minimised;
  const int64_t floorRow = static_cast<int64_t>(clientHeight) - 1 - PlayfieldTop;
  const int32_t width = world.Width();
  const int32_t height = world.Height();
  int64_t rowLimit = std::max(height - 1, 0);
  if (floorOn) rowLimit = std::clamp<int64_t>(floorRow, 0, rowLimit);
  Step step{world,
            world.ParticleTable.Hot(),
            world.CellGrid.data(),
            world.PixelGrid.Pixels(),
            width,
            height,
            world.ParticleTable.Capacity(),
            clientWidth,
            clientHeight,
            static_cast<uint32_t>(options.BGRBGColor),
            d,
            static_cast<uint32_t>(std::max(width - 2, 0)),
            static_cast<uint32_t>(rowLimit),
            clientWidth >= 0 && clientHeight >= 0,
            std::clamp(clientWidth, 0, std::max(width - 1, 0)),
            std::clamp(clientHeight, 0, std::max(height - 1, 0))};
  world.LiveCount = options.AllowMixing != 0 ? MoveAll<true>(step, random, floorOn, floorRow)
                                             : MoveAll<false>(step, random, floorOn, floorRow);
}

}  // namespace grainbox
