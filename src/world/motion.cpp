// The motion step.
#include "world/motion.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "world/motion_rules.h"

namespace grainbox {
namespace {

using namespace motion;

// The draws of a step's mixing moves, made ahead in chunks so that the loop takes one without a
// branch, and so that the forecast below can read the draws still to come. The step counts the
// draws it has taken itself (`made`), so that the count stays in a register. Finish leaves the
// generator exactly as if the step had drawn its numbers one by one: each chunk keeps the state
// it was drawn from, and the chunk in use is drawn again up to the last number taken.
class DrawQueue {
 public:
  explicit DrawQueue(Random& random) : random_(random) {}

  // The step's draw number n; made <= n < made + kAhead since the latest TopUp(made).
  int At(uint64_t n) const { return ring_[n % kRing]; }
  // Keeps at least kAhead draws after the `made` taken in store; called before the first draw
  // and once per block.
  void TopUp(uint64_t made) {
    if (generated_ - made < kAhead) Refill(made);
  }
  [[gnu::always_inline]] void Finish(uint64_t made) {
    if (made == generated_) return;  // the generator already stands after the last draw taken
    random_ = chunkStart_[(made / kChunk) % kChunks];
    for (uint64_t n = made % kChunk; n > 0; --n) random_.Draw20();
  }

  static constexpr uint64_t kAhead = 128;

 private:
  static constexpr uint64_t kChunk = 64;
  static constexpr uint64_t kChunks = 4;
  static constexpr uint64_t kRing = kChunk * kChunks;

  // Draws whole chunks until 3 * kChunk draws are in store. The oldest chunk still in use is at
  // most 3 chunks behind the newest, so 4 chunk starts are enough to go back to it.
  [[gnu::always_inline]] void Refill(uint64_t made) {
    while (generated_ - made < kRing - kChunk) {
      chunkStart_[(generated_ / kChunk) % kChunks] = random_;
      for (uint64_t n = 0; n < kChunk; ++n, ++generated_)
        ring_[generated_ % kRing] = static_cast<int8_t>(random_.Draw20());
    }
  }

  Random& random_;
  uint64_t generated_ = 0;  // draws made into the ring
  Random chunkStart_[kChunks]{Random(0), Random(0), Random(0), Random(0)};
  int8_t ring_[kRing] = {};
};

// Without mixing, each grain on the fast path takes the Settler's move (see there). Nothing is
// requested ahead: slot order mostly follows position here (falling grains, settled piles, passes
// over dead slots), the processor's own prefetching keeps up, and requests measured 20-50 %
// slower.
int32_t MoveAllSettling(Step& step) {
  const ParticleHot* __restrict const hot = step.hot;
  const Settler settler(step);
  // Particles appended later in the cycle wait for the next step.
  const int32_t count = step.world.ParticleCount;
  int32_t live = 0;
  for (int32_t i = 1; i <= count; ++i) {
    const ParticleHot grain = hot[i];
    const int32_t x = grain.x;
    const int32_t y = grain.y;
    if (!step.Fast(x, y)) {
      // Dead records are passed over here: a table that has lost most of its grains is mostly
      // dead records, and the call cost a table of them twice as long as the whole pass.
      if (x == kDeadX) continue;
      live += step.Slow(i).outcome != Step::Outcome::Dead ? 1 : 0;
      continue;
    }
    ++live;
    settler.Move(step.Index(x, y), i, grain);
  }
  return live;
}

// Once slot order no longer follows position (a pile that has mixed for a while), every grain's
// cells lie at a random place of the grids, and waiting for them dominated the step. So what a
// grain will touch is requested in stages ahead of its visit, each using what the one before
// brought in:
// - kCellsAhead slots on: its own cell and the one below in the cell grid (the five candidates
//   lie on those lines), the one above (where a quarter of the mixing targets lie; aged pile
//   11-19 % faster, young pile the same within the noise), and its own pixel. Its cell index is
//   kept for the next stage.
// - kTargetAhead slots on: the draw it will use if it is stuck (the draws still to come are in the
//   queue, and each interior grain in between is taken to use one), and from it the mixing
//   target, whose pixel is requested; then the target cell's state, and the record of the grain it
//   names, which an exchange rewrites (in a random slot far from the one being visited). Testing
//   whether the grains really look stuck made the forecast wait for their cells, and measured
//   slower on the aged pile; where grains flow, the forecast goes wrong, but there few grains mix.
// A wrong forecast costs useless requests; the real draws and tests are made as always. Other
// distances (48/24/12, 64/32/16, 40/20/8) measured the same within the noise.
// The requests are made in helpers inlined by force: GCC takes a function whose only effects are
// prefetches for one without effects, and drops the calls to it.
constexpr int32_t kCellsAhead = 40;
constexpr int32_t kTargetAhead = 16;
// The queue is topped up once per block of slots, not once per slot.
constexpr int32_t kBlock = 64;
static_assert(kBlock + kTargetAhead < static_cast<int32_t>(DrawQueue::kAhead));

int32_t MoveAllMixing(Step& step, Random& random) {
  // Everything the loop uses is a local, so that no store to the grids or the table makes the
  // compiler read it again.
  ParticleHot* __restrict const hot = step.hot;
  const int32_t* __restrict const colours = step.colours;
  int32_t* __restrict const cells = step.cells;
  uint32_t* __restrict const pixels = step.pixels;
  const std::ptrdiff_t width = step.width;
  const uint32_t capacity = static_cast<uint32_t>(step.capacity);
  const uint32_t background = step.background;
  const Interior interior = Interior::Of(step);
  const MoveTable moves(step.d, width);
  const FirstEmpty firstEmpty(step.d);
  const auto index = [width](int32_t x, int32_t y) {
    return static_cast<std::size_t>(x) +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  };

  // The forecast of the slots between the stages, in rings by slot.
  constexpr uint32_t kRing = 64;
  static_assert(kCellsAhead < static_cast<int32_t>(kRing));
  constexpr uint32_t kNone = UINT32_MAX;
  const auto ring = [](int32_t j) { return static_cast<uint32_t>(j) % kRing; };
  // Each slot's record as its cells stage saw it, and the cell index it found for it (kNone
  // outside the interior): when the record is the same at the visit, which it almost always is,
  // the visit takes the index from here.
  uint64_t forecastRecord[kRing] = {};
  uint32_t forecastCell[kRing];
  uint32_t drawing[kRing] = {};  // 1 for a slot taken to draw, until it is visited
  std::fill(std::begin(forecastCell), std::end(forecastCell), kNone);
  uint64_t pending = 0;  // slots taken to draw, forecast but not visited yet
  uint64_t made = 0;     // draws taken

  const auto cellsStage = [&](int32_t j) __attribute__((always_inline)) {
    const ParticleHot grain = hot[j];
    const bool inside = interior.Holds(grain.x, grain.y);
    const std::size_t here = inside ? index(grain.x, grain.y) : 0;
    const auto row = static_cast<std::size_t>(inside ? width : 0);
    __builtin_prefetch(cells + here);
    __builtin_prefetch(cells + here + row);
    __builtin_prefetch(cells + here - row);
    __builtin_prefetch(pixels + here);
    forecastRecord[ring(j)] = Bits(grain);
    forecastCell[ring(j)] = inside ? static_cast<uint32_t>(here) : kNone;
  };
  DrawQueue queue(random);
  const auto targetStage = [&](int32_t j) __attribute__((always_inline)) {
    const uint32_t here = forecastCell[ring(j)];
    if (here == kNone) return;
    const int draw = queue.At(made + pending);
    drawing[ring(j)] = 1;
    ++pending;
    const std::size_t target =
        here + static_cast<std::size_t>(moves.offset[MoveTable::kStuck + draw]);
    __builtin_prefetch(pixels + target);
    const int32_t s = cells[target];
    const bool slot = static_cast<uint32_t>(s) - 1u < capacity;
    __builtin_prefetch(hot + (slot ? s : j), 1);
  };
  int32_t dead = 0;
  const auto visit = [&](int32_t i) __attribute__((always_inline)) {
    pending -= drawing[ring(i)];
    drawing[ring(i)] = 0;

    const ParticleHot grain = hot[i];
    const int32_t x = grain.x;
    const int32_t y = grain.y;
    std::size_t here = forecastCell[ring(i)];
    if (Bits(grain) != forecastRecord[ring(i)] || here == kNone) {
      if (!interior.Holds(x, y)) {
        if (x == kDeadX) {
          ++dead;
          return;
        }
        const Step::Visited visited = step.Slow(i);
        dead += visited.outcome == Step::Outcome::Dead ? 1 : 0;
        if (visited.outcome == Step::Outcome::Stuck)
          step.Mix(i, visited.x, visited.y, queue.At(made++));
        return;
      }
      here = index(x, y);
    }
    // The outcome turns on the random draw, so it is chosen by arithmetic: a move into an empty
    // candidate, an exchange with the mixing target, or nothing, which is done as an exchange of
    // the grain's cell and record with themselves.
    const int32_t* c = cells + here;
    const int k = firstEmpty.Of(EmptyOfFour(c - 2), EmptyOfFour(c + width - 2));
    const bool settles = k < MoveTable::kStuck;
    const int draw = queue.At(made);
    made += settles ? 0 : 1;
    const int move = settles ? k : MoveTable::kStuck + draw;
    const std::size_t mixTarget = here + static_cast<std::size_t>(moves.offset[move]);
    const int32_t own = c[0];
    const int32_t other = cells[mixTarget];
    const bool otherSlot = static_cast<uint32_t>(other) - 1u < capacity;
    const bool exchanges = !settles && own == i && (otherSlot || other == CellEmpty);
    const bool acts = settles || exchanges;
    const std::size_t target = acts ? mixTarget : here;
    const int32_t targetState = acts ? other : own;
    const int32_t partner = exchanges && otherSlot ? other : i;
    const bool repositions = acts && !(exchanges && otherSlot);

    const ParticleHot partnerRecord = hot[partner];
    const uint32_t herePixel = pixels[here];
    const uint32_t targetPixel = pixels[target];
    hot[partner] = grain;
    ParticleHot mine = partnerRecord;
    mine.x = static_cast<int16_t>(repositions ? x + moves.dx[move] : mine.x);
    mine.y = static_cast<int16_t>(repositions ? y + moves.dy[move] : mine.y);
    hot[i] = mine;
    // The colour is read only when the grain moves into an empty cell: in a pile that is rare,
    // and the colours lie in slot order only until the first exchange.
    uint32_t arriving = herePixel;
    if (settles) arriving = static_cast<uint32_t>(colours[grain.cold]);
    pixels[here] = settles ? background : targetPixel;
    cells[here] = settles ? CellEmpty : targetState;
    pixels[target] = arriving;
    cells[target] = settles ? i : own;
  };

  // Particles appended later in the cycle wait for the next step.
  const int32_t count = step.world.ParticleCount;
  queue.TopUp(made);
  for (int32_t j = 1; j <= std::min(count, kCellsAhead); ++j) cellsStage(j);
  for (int32_t j = 1; j <= std::min(count, kTargetAhead); ++j) targetStage(j);
  for (int32_t i = 1; i <= count;) {
    queue.TopUp(made);
    const int32_t last = std::min(count, i + (kBlock - 1));
    if (last + kCellsAhead <= count) {
      for (; i <= last; ++i) {
        cellsStage(i + kCellsAhead);
        targetStage(i + kTargetAhead);
        visit(i);
      }
    } else {
      for (; i <= last; ++i) {
        if (i + kCellsAhead <= count) cellsStage(i + kCellsAhead);
        if (i + kTargetAhead <= count) targetStage(i + kTargetAhead);
        visit(i);
      }
    }
  }
  queue.Finish(made);
  return std::max(count, 0) - dead;
}

}  // namespace

namespace motion {

Step MakeStep(World& world, const Options& options, ClientExtent extent, int32_t d) {
  const int32_t clientWidth = extent.minimised ? 0 : extent.width;
  const int32_t clientHeight = extent.minimised ? 0 : extent.height;
  const bool floorOn = !extent.minimised;
  const int64_t floorRow = static_cast<int64_t>(clientHeight) - 1 - PlayfieldTop;
  const int32_t width = world.Width();
  const int32_t height = world.Height();
  int64_t rowLimit = std::max(height - 1, 0);
  if (floorOn) rowLimit = std::clamp<int64_t>(floorRow, 0, rowLimit);
  return Step{world,
              world.ParticleTable.Hot(),
              world.ParticleTable.Colours(),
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
              std::clamp(clientHeight, 0, std::max(height - 1, 0)),
              floorOn,
              floorRow};
}

}  // namespace motion

void MoveParticles(World& world, const Options& options, Random& random, ClientExtent extent) {
  const int32_t d = world.SideDirection = -world.SideDirection;
  Step step = MakeStep(world, options, extent, d);
  world.LiveCount = options.AllowMixing != 0 ? MoveAllMixing(step, random) : MoveAllSettling(step);
}

}  // namespace grainbox
