// The banded motion step: sorting the records into bands, and moving the bands in two phases.
#include "world/parallel_motion.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <deque>
#include <thread>
#include <vector>

#include "world/motion_rules.h"

namespace grainbox {
namespace {

using namespace motion;

// Records are sorted into bands a chunk of slots at a time, each chunk on its own: chunk c holds
// slots c * kChunkSlots + 1 ... (c + 1) * kChunkSlots, and its records, sorted by band, take the
// same places of the order array. A band's records are then its part of every chunk, in chunk
// order, so in slot order. A chunk's records (128 KB) stay in the second cache level between the
// count and the placing.
constexpr int32_t kChunkSlots = 16384;

// The parts a chunk is sorted in side by side.
constexpr int32_t kQuarters = 4;

// The band list of a slot that is not visited: a dead record.
constexpr uint16_t kNoList = UINT16_MAX;

// How far ahead of its visit a record is requested; its cells (its own row and the ones above and
// below) and pixel; and the record of the grain its mixing move would meet (from the draw it will
// take and the cell state there). A band's grids are in no cache when it starts.
constexpr std::size_t kRecordAhead = 48;
constexpr std::size_t kCellsAhead = 32;
constexpr std::size_t kPartnerAhead = 16;

// splitmix64's finaliser: every bit of the result depends on every bit of z.
uint64_t Scramble(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The seed of band b's generator in the step whose number drawn from the game's generator is
// `key`.
uint64_t BandSeed(uint64_t key, int32_t band) {
  return Scramble(key ^ Scramble(static_cast<uint64_t>(band) + 0x9E3779B97F4A7C15ull));
}

constexpr int kBandShift = std::countr_zero(static_cast<uint32_t>(kMotionBandRows));
static_assert(kMotionBandRows == 1 << kBandShift);

// n draws 0 ... 19, uniform, from the generator seeded with `seed`: each byte of its numbers
// below 240 (12 x 20) gives one, byte % 20; the others are passed over. Eight bytes a number
// make it a fraction of the cost of one number a draw.
void FillDraws(uint64_t seed, int8_t* draws, std::size_t n) {
  Random random(seed);
  std::size_t made = 0;
  while (made < n) {
    uint64_t bits = random.Next();
    for (int byte = 0; byte < 8 && made < n; ++byte, bits >>= 8) {
      const auto value = static_cast<uint32_t>(bits & 0xFFu);
      draws[made] = static_cast<int8_t>(value % 20u);
      made += value < 240u ? 1 : 0;
    }
  }
}

// The bands of a grid of `height` rows, and the list a record belongs to.
struct Bands {
  explicit Bands(int32_t height)
      : count(std::max<int32_t>((height + kMotionBandRows - 1) / kMotionBandRows, 1)),
        lastRow(std::max(height - 1, 0)) {}

  int32_t count;    // bands of rows; list `count` holds the far records
  int32_t lastRow;  // rows below the grid belong to the band of this one

  int32_t Lists() const { return count + 1; }
  int32_t Of(int32_t y) const { return std::clamp(y, 0, lastRow) >> kBandShift; }
};

// A visit put off until the band below has moved: the record as it was then, and its draw.
struct Deferred {
  int32_t slot;
  int32_t draw;
  ParticleHot grain;
};

}  // namespace

struct MotionThreads::Buffers {
  struct PerThread {
    std::vector<uint16_t> list;     // the list of each slot of the chunk being sorted
    std::vector<int32_t> counts;    // records of each list in that chunk
    std::vector<int32_t> slots;     // the band being moved: its slots in visiting order
    std::vector<int8_t> draws;      // and the draw of each visit
    std::vector<int32_t> deferTop;  // by column, INT32_MAX between bands
  };
  std::vector<int32_t> order;   // slots by chunk, by list within the chunk, in slot order
  std::vector<int32_t> starts;  // chunk c's list b: order[starts[c * (lists + 1) + b] ...]
  std::vector<int32_t> live;    // live records of each chunk
  std::vector<std::vector<Deferred>> deferred;  // visits put off, by band
  std::deque<std::atomic<int>> done;            // phases each band has ended
  std::vector<PerThread> threads;
};

MotionThreads::MotionThreads(int threads) : pool_(threads), buffers_(std::make_unique<Buffers>()) {
  buffers_->threads.resize(static_cast<std::size_t>(pool_.Threads()));
}

MotionThreads::~MotionThreads() = default;

namespace {

// The visits of one band. The rules are MoveParticles', taken from motion_rules.h; the interior
// path is the same arithmetic as there, with the visit's draw known ahead.
template <bool kMixing>
class BandMover {
 public:
  BandMover(Step& step, int32_t band, const Bands& bands)
      : step_(step),
        interior_(Interior::Of(step)),
        moves_(step.d, step.width),
        firstEmpty_(step.d),
        settler_(step),
        top_(band == 0 ? INT32_MIN : band * kMotionBandRows),
        bottom_(band == bands.count - 1 ? INT32_MAX : (band + 1) * kMotionBandRows - 1) {}

  int32_t Top() const { return top_; }
  int32_t Bottom() const { return bottom_; }
  std::size_t Index(int32_t x, int32_t y) const {
    return static_cast<std::size_t>(x) +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(step_.width);
  }

  // The cells and the pixel of a grain are asked for ahead. Inlined by force, as below.
  [[gnu::always_inline]] void RequestCells(ParticleHot grain) const {
    if (!interior_.Holds(grain.x, grain.y)) return;
    const std::size_t here = Index(grain.x, grain.y);
    const auto row = static_cast<std::size_t>(step_.width);
    __builtin_prefetch(step_.cells + here);
    __builtin_prefetch(step_.cells + here + row);
    __builtin_prefetch(step_.cells + here - row);
    __builtin_prefetch(step_.pixels + here);
  }

  // The record the mixing move of a grain at (x, y) with `draw` would meet is asked for ahead,
  // with the target's pixel.
  // Inlined by force: GCC takes a call whose only effects are prefetches for one without effects,
  // and drops it.
  [[gnu::always_inline]] void RequestPartner(ParticleHot grain, int draw) const {
    if (!kMixing || !interior_.Holds(grain.x, grain.y)) return;
    const std::size_t at =
        Index(grain.x, grain.y) + static_cast<std::size_t>(moves_.offset[MoveTable::kStuck + draw]);
    __builtin_prefetch(step_.pixels + at);
    const int32_t s = step_.cells[at];
    if (static_cast<uint32_t>(s) - 1u < static_cast<uint32_t>(step_.capacity)) {
      __builtin_prefetch(step_.hot + s, 1);
    }
  }

  // Slot i, live, whose record reads `grain`.
  [[gnu::always_inline]] void Visit(int32_t i, ParticleHot grain, int draw) {
    ParticleHot* __restrict const hot = step_.hot;
    int32_t* __restrict const cells = step_.cells;
    uint32_t* __restrict const pixels = step_.pixels;
    const std::ptrdiff_t width = step_.width;
    const int32_t x = grain.x;
    const int32_t y = grain.y;
    if constexpr (kMixing) {
      if (!interior_.Holds(x, y)) {
        const Step::Visited visited = step_.Slow(i);
        if (visited.outcome == Step::Outcome::Stuck) step_.Mix(i, visited.x, visited.y, draw);
        return;
      }
      // As in MoveParticles: the outcome is chosen by arithmetic, "nothing happens" being an
      // exchange of the grain's cell and record with themselves.
      const std::size_t here = Index(x, y);
      const int32_t* c = cells + here;
      const int k = firstEmpty_.Of(EmptyOfFour(c - 2), EmptyOfFour(c + width - 2));
      const bool settles = k < MoveTable::kStuck;
      const int move = settles ? k : MoveTable::kStuck + draw;
      const std::size_t mixTarget = here + static_cast<std::size_t>(moves_.offset[move]);
      const int32_t own = c[0];
      const int32_t other = cells[mixTarget];
      const bool otherSlot =
          static_cast<uint32_t>(other) - 1u < static_cast<uint32_t>(step_.capacity);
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
      mine.x = static_cast<int16_t>(repositions ? x + moves_.dx[move] : mine.x);
      mine.y = static_cast<int16_t>(repositions ? y + moves_.dy[move] : mine.y);
      hot[i] = mine;
      uint32_t arriving = herePixel;
      if (settles) arriving = static_cast<uint32_t>(step_.colours[grain.cold]);
      pixels[here] = settles ? step_.background : targetPixel;
      cells[here] = settles ? CellEmpty : targetState;
      pixels[target] = arriving;
      cells[target] = settles ? i : own;
    } else {
      (void)draw;
      if (!step_.Fast(x, y)) {
        step_.Slow(i);
        return;
      }
      settler_.Move(Index(x, y), i, grain);
    }
  }

 private:
  Step& step_;
  const Interior interior_;
  const MoveTable moves_;
  const FirstEmpty firstEmpty_;
  const Settler settler_;
  const int32_t top_;
  const int32_t bottom_;
};

// Whether the cell (x, y), y the first row of a band, holds a grain that may leave it this step by
// falling: the cell below it is empty, or the floor takes it. A grain in a pile does neither, and
// a visit waiting for it would only change the pile's order.
inline bool BelowMayFall(const Step& step, int32_t x, int32_t y) {
  const int32_t state = step.world.CellAt(x, y);
  if (static_cast<uint32_t>(state) - 1u >= static_cast<uint32_t>(step.capacity)) return false;
  if (step.floorOn && y >= step.floorRow) return true;
  return step.world.CellAt(x, y + 1) == CellEmpty;
}

// The band's visits in order. With `deferTop` (a band moved before the band below it), a grain
// whose cell below holds a grain of that band, not moved yet, is put off into `deferred`, and so
// is a grain whose cell below holds a grain put off: in the step in slot order a falling column
// numbered from below moves as a whole, and without this it would stall at every such band edge
// and its grains slide aside. deferTop[x] is the highest row put off in column x.
template <bool kMixing>
void MoveBand(BandMover<kMixing>& mover, const Step& step, const int32_t* slots,
              const int8_t* draws, std::size_t count, int32_t* deferTop,
              std::vector<Deferred>& deferred) {
  const ParticleHot* const hot = step.hot;
  const int32_t top = mover.Top();
  const int32_t bottom = mover.Bottom();
  const auto width = static_cast<uint32_t>(step.width);
  for (std::size_t p = 0; p < count; ++p) {
    if (p + kRecordAhead < count) __builtin_prefetch(hot + slots[p + kRecordAhead]);
    if (kMixing && p + kCellsAhead < count) mover.RequestCells(hot[slots[p + kCellsAhead]]);
    if (kMixing && p + kPartnerAhead < count) {
      mover.RequestPartner(hot[slots[p + kPartnerAhead]], draws[p + kPartnerAhead]);
    }
    const int32_t i = slots[p];
    const ParticleHot grain = hot[i];
    const int32_t x = grain.x;
    const int32_t y = grain.y;
    // A record an exchange has taken out of the band has had its share of this step.
    if (x == kDeadX || y < top || y > bottom) continue;
    const int draw = kMixing ? draws[p] : 0;
    if (deferTop != nullptr && static_cast<uint32_t>(x) < width && y >= 0) {
      const bool waits = y + 1 == deferTop[x] || (y == bottom && BelowMayFall(step, x, y + 1));
      if (waits) {
        deferTop[x] = y;
        deferred.push_back({i, draw, grain});
        continue;
      }
    }
    mover.Visit(i, grain, draw);
  }
  if (deferTop == nullptr) return;
  for (const Deferred& put : deferred) deferTop[put.grain.x] = INT32_MAX;
}

// The visits put off, in the order they were put off (a grain's cell below first). A record that
// has changed since (an exchange of a neighbour took it) has had its share of this step.
template <bool kMixing>
void MoveDeferred(BandMover<kMixing>& mover, const Step& step,
                  const std::vector<Deferred>& deferred) {
  for (const Deferred& put : deferred) {
    const ParticleHot grain = step.hot[put.slot];
    if (Bits(grain) != Bits(put.grain)) continue;
    mover.Visit(put.slot, grain, put.draw);
  }
}

// The step's shared state while it runs.
struct BandedStep {
  World& world;
  Step step;
  Bands bands;
  bool mixing;
  uint64_t key;
  int32_t count;   // ParticleCount at the start: the slots visited
  int32_t chunks;  // chunks of kChunkSlots slots over 1 ... count
  MotionThreads::Buffers& buffers;

  std::size_t Start(int32_t chunk, int32_t list) const {
    return static_cast<std::size_t>(buffers.starts[static_cast<std::size_t>(chunk) *
                                                       static_cast<std::size_t>(bands.Lists() + 1) +
                                                   static_cast<std::size_t>(list)]);
  }

  // Sorts the slots of one chunk into their lists and counts its live records.
  void SortChunk(int32_t chunk, MotionThreads::Buffers::PerThread& own) {
    const ParticleHot* __restrict hot = step.hot;
    const int32_t first = chunk * kChunkSlots + 1;
    const int32_t last = std::min(count, first + kChunkSlots - 1);
    const int32_t lists = bands.Lists();
    const auto stride = static_cast<std::size_t>(lists);
    // The chunk is sorted as kQuarters parts side by side, each with counts and places of its
    // own: neighbouring slots mostly go to one list, and with one count a list each slot waited
    // for the one before. A list's records of part q follow those of part q - 1, so each list
    // still holds its slots in order.
    own.counts.assign(stride * kQuarters, 0);
    own.list.resize(static_cast<std::size_t>(kChunkSlots));
    int32_t* __restrict counts = own.counts.data();
    uint16_t* __restrict list = own.list.data() - first;  // by slot
    const auto far = static_cast<uint16_t>(bands.count);
    const int32_t slots = last - first + 1;
    const int32_t part = (slots + kQuarters - 1) / kQuarters;
    const auto listOf = [&](int32_t i) {
      const ParticleHot grain = hot[i];
      uint16_t to = static_cast<uint16_t>(bands.Of(grain.y));
      if (grain.x == kDeadX) to = kNoList;
      if (grain.x == kFarX) [[unlikely]] {
        to = world.ParticleTable.IsLive(i) ? far : kNoList;
      }
      return to;
    };
    int32_t dead = 0;
    for (int32_t j = 0; j < part; ++j) {
      for (int32_t q = 0; q < kQuarters; ++q) {
        const int32_t i = first + q * part + j;
        if (i > last) break;
        const uint16_t to = listOf(i);
        list[i] = to;
        if (to == kNoList) {
          ++dead;
        } else {
          ++counts[static_cast<std::size_t>(q) * stride + to];
        }
      }
    }
    buffers.live[static_cast<std::size_t>(chunk)] = slots - dead;
    // The chunk's lists in order, from the chunk's first place in the order array; within each,
    // the parts in order. The counts become the next place of each part's list.
    int32_t* starts = buffers.starts.data() +
                      static_cast<std::size_t>(chunk) * static_cast<std::size_t>(lists + 1);
    int32_t at = first - 1;
    for (int32_t n = 0; n < lists; ++n) {
      starts[n] = at;
      for (int32_t q = 0; q < kQuarters; ++q) {
        int32_t& c = counts[static_cast<std::size_t>(q) * stride + static_cast<std::size_t>(n)];
        const int32_t size = c;
        c = at;
        at += size;
      }
    }
    starts[lists] = at;
    int32_t* __restrict order = buffers.order.data();
    for (int32_t j = 0; j < part; ++j) {
      for (int32_t q = 0; q < kQuarters; ++q) {
        const int32_t i = first + q * part + j;
        if (i > last) break;
        const uint16_t to = list[i];
        if (to == kNoList) continue;
        order[counts[static_cast<std::size_t>(q) * stride + to]++] = i;
      }
    }
  }

  // Gathers the band's slots from every chunk and moves them, with the band's own draws. An even
  // band above another puts off the visits that wait for the band below.
  void MoveOneBand(int32_t band, MotionThreads::Buffers::PerThread& own) {
    own.slots.clear();
    for (int32_t chunk = 0; chunk < chunks; ++chunk) {
      const int32_t* order = buffers.order.data();
      own.slots.insert(own.slots.end(), order + Start(chunk, band), order + Start(chunk, band + 1));
    }
    std::vector<Deferred>& deferred = buffers.deferred[static_cast<std::size_t>(band)];
    deferred.clear();
    const std::size_t n = own.slots.size();
    if (n == 0) return;
    int32_t* deferTop = nullptr;
    if (band % 2 == 0 && band < bands.count - 1) {
      if (own.deferTop.size() != static_cast<std::size_t>(step.width)) {
        own.deferTop.assign(static_cast<std::size_t>(step.width), INT32_MAX);
      }
      deferTop = own.deferTop.data();
    }
    Step local = step;
    if (mixing) {
      own.draws.resize(n);
      FillDraws(BandSeed(key, band), own.draws.data(), n);
      BandMover<true> mover(local, band, bands);
      MoveBand(mover, local, own.slots.data(), own.draws.data(), n, deferTop, deferred);
    } else {
      BandMover<false> mover(local, band, bands);
      MoveBand(mover, local, own.slots.data(), nullptr, n, deferTop, deferred);
    }
  }

  // The visits an even band put off, once the odd bands have moved.
  void MoveDeferredOfBand(int32_t band) {
    const std::vector<Deferred>& deferred = buffers.deferred[static_cast<std::size_t>(band)];
    if (deferred.empty()) return;
    Step local = step;
    if (mixing) {
      BandMover<true> mover(local, band, bands);
      MoveDeferred(mover, local, deferred);
    } else {
      BandMover<false> mover(local, band, bands);
      MoveDeferred(mover, local, deferred);
    }
  }

  // Records far off the grid never move; the floor may remove them. They are read through the
  // table's map of far positions, which only one thread may change.
  void MoveFarRecords() {
    const int32_t far = bands.count;
    for (int32_t chunk = 0; chunk < chunks; ++chunk) {
      for (std::size_t at = Start(chunk, far); at < Start(chunk, far + 1); ++at) {
        step.Slow(buffers.order[at]);
      }
    }
  }
};

}  // namespace

void MoveParticlesParallel(World& world, const Options& options, Random& random,
                           ClientExtent extent, MotionThreads& threads) {
  const int32_t d = world.SideDirection = -world.SideDirection;
  MotionThreads::Buffers& buffers = *threads.buffers_;
  const int32_t count = std::clamp(world.ParticleCount, 0, world.ParticleTable.Capacity());
  const int32_t chunks = (count + kChunkSlots - 1) / kChunkSlots;
  BandedStep banded{world,
                    MakeStep(world, options, extent, d),
                    Bands(world.Height()),
                    options.AllowMixing != 0,
                    random.Next(),
                    count,
                    chunks,
                    buffers};
  const int32_t lists = banded.bands.Lists();
  if (buffers.order.size() < static_cast<std::size_t>(count)) {
    buffers.order.resize(static_cast<std::size_t>(count));
  }
  buffers.starts.resize(static_cast<std::size_t>(chunks) * static_cast<std::size_t>(lists + 1));
  buffers.live.resize(static_cast<std::size_t>(chunks));

  ThreadPool& pool = threads.pool_;
  pool.Run(chunks, [&](int chunk, int thread) {
    banded.SortChunk(chunk, buffers.threads[static_cast<std::size_t>(thread)]);
  });
  int32_t live = 0;
  for (int32_t chunk = 0; chunk < chunks; ++chunk) live += buffers.live[std::size_t(chunk)];
  world.LiveCount = live;

  banded.MoveFarRecords();
  const int32_t bandCount = banded.bands.count;
  if (buffers.deferred.size() < static_cast<std::size_t>(bandCount)) {
    buffers.deferred.resize(static_cast<std::size_t>(bandCount));
  }
  // Three phases: the even bands, the odd bands, and the visits the even bands put off. A band of
  // a phase touches its own rows and the one on either side, so it needs only its two neighbours
  // to have ended the phase before; the tasks are handed out phase after phase, and each waits
  // for those two alone, so a thread that has no band left in a phase starts on the next.
  const int32_t evenBands = (bandCount + 1) / 2;
  const int32_t oddBands = bandCount / 2;
  const int tasks = 2 * evenBands + oddBands;
  buffers.done.resize(std::max(buffers.done.size(), static_cast<std::size_t>(bandCount)));
  for (int32_t band = 0; band < bandCount; ++band) {
    buffers.done[static_cast<std::size_t>(band)].store(0, std::memory_order_relaxed);
  }
  // The phases band b has ended: 1 after its first, 2 after the put-off visits of an even band.
  const auto waitFor = [&](int32_t band, int phases) {
    if (band < 0 || band >= bandCount) return;
    std::atomic<int>& done = buffers.done[static_cast<std::size_t>(band)];
    while (done.load(std::memory_order_acquire) < phases) std::this_thread::yield();
  };
  const auto finish = [&](int32_t band) {
    buffers.done[static_cast<std::size_t>(band)].fetch_add(1, std::memory_order_release);
  };
  const auto task = [&](int n, int thread) {
    MotionThreads::Buffers::PerThread& own = buffers.threads[static_cast<std::size_t>(thread)];
    if (n < evenBands) {
      banded.MoveOneBand(2 * n, own);
      finish(2 * n);
    } else if (n < evenBands + oddBands) {
      const int32_t band = 2 * (n - evenBands) + 1;
      waitFor(band - 1, 1);
      waitFor(band + 1, 1);
      banded.MoveOneBand(band, own);
      finish(band);
    } else {
      const int32_t band = 2 * (n - evenBands - oddBands);
      waitFor(band - 1, 1);
      waitFor(band + 1, 1);
      banded.MoveDeferredOfBand(band);
    }
  };
  if (extent.minimised) {
    // Every mixing target is the cell (0, 0), which only one band may touch at a time.
    for (int n = 0; n < tasks; ++n) task(n, 0);
  } else {
    pool.Run(tasks, task);
  }
}

}  // namespace grainbox
