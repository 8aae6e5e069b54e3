// The banded motion step: sorting the records into bands, and moving the bands in two phases.
#include "world/parallel_motion.h"

#include <algorithm>
#include <cstddef>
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

// The band list of a slot that is not visited: a dead record.
constexpr uint16_t kNoList = UINT16_MAX;

// How far ahead of its visit a record is requested, and how far ahead the record of the grain
// its mixing move would meet is (from the draw it will take and the cell state there).
constexpr std::size_t kRecordAhead = 32;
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

// The bands of a grid of `height` rows, and the list a record belongs to.
struct Bands {
  explicit Bands(int32_t height)
      : count(std::max<int32_t>((height + kMotionBandRows - 1) / kMotionBandRows, 1)),
        lastRow(std::max(height - 1, 0)) {}

  int32_t count;    // bands of rows; list `count` holds the far records
  int32_t lastRow;  // rows below the grid belong to the band of this one

  int32_t Lists() const { return count + 1; }
  int32_t Of(int32_t y) const { return std::clamp(y, 0, lastRow) / kMotionBandRows; }
};

}  // namespace

struct MotionThreads::Buffers {
  struct PerThread {
    std::vector<uint16_t> list;   // the list of each slot of the chunk being sorted
    std::vector<int32_t> counts;  // records of each list in that chunk
    std::vector<int32_t> slots;   // the band being moved: its slots in visiting order
    std::vector<int8_t> draws;    // and the draw of each visit
  };
  std::vector<int32_t> order;   // slots by chunk, by list within the chunk, in slot order
  std::vector<int32_t> starts;  // chunk c's list b: order[starts[c * (lists + 1) + b] ...]
  std::vector<int32_t> live;    // live records of each chunk
  std::vector<PerThread> threads;
};

MotionThreads::MotionThreads(int threads)
    : pool_(threads), buffers_(std::make_unique<Buffers>()) {
  buffers_->threads.resize(static_cast<std::size_t>(pool_.Threads()));
}

MotionThreads::~MotionThreads() = default;

namespace {

// One band's visits. The rules are MoveParticles', taken from motion_rules.h; the interior path
// is the same arithmetic as there, with every visit's draw known ahead.
template <bool kMixing>
void MoveBand(Step& step, int32_t band, const Bands& bands, const int32_t* slots,
              const int8_t* draws, std::size_t count) {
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
  const int32_t d = step.d;
  // The rows of the band; those above and below the grid belong to the first and the last.
  const int32_t top = band == 0 ? INT32_MIN : band * kMotionBandRows;
  const int32_t bottom = band == bands.count - 1 ? INT32_MAX : (band + 1) * kMotionBandRows - 1;
  const auto index = [width](int32_t x, int32_t y) {
    return static_cast<std::size_t>(x) +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  };

  for (std::size_t p = 0; p < count; ++p) {
    if (p + kRecordAhead < count) __builtin_prefetch(hot + slots[p + kRecordAhead]);
    if (kMixing && p + kPartnerAhead < count) {
      const ParticleHot ahead = hot[slots[p + kPartnerAhead]];
      if (interior.Holds(ahead.x, ahead.y)) {
        const std::size_t at = index(ahead.x, ahead.y) +
                               static_cast<std::size_t>(
                                   moves.offset[MoveTable::kStuck + draws[p + kPartnerAhead]]);
        const int32_t s = cells[at];
        if (static_cast<uint32_t>(s) - 1u < capacity) __builtin_prefetch(hot + s, 1);
      }
    }
    const int32_t i = slots[p];
    const ParticleHot grain = hot[i];
    const int32_t x = grain.x;
    const int32_t y = grain.y;
    // A record an exchange has taken out of the band has had its share of this step.
    if (x == kDeadX || y < top || y > bottom) continue;

    if constexpr (kMixing) {
      if (!interior.Holds(x, y)) {
        const Step::Visited visited = step.Slow(i);
        if (visited.outcome == Step::Outcome::Stuck) step.Mix(i, visited.x, visited.y, draws[p]);
        continue;
      }
      // As in MoveParticles: the outcome is chosen by arithmetic, "nothing happens" being an
      // exchange of the grain's cell and record with themselves.
      const std::size_t here = index(x, y);
      const int32_t* c = cells + here;
      const int k = firstEmpty.Of(EmptyOfFour(c - 2), EmptyOfFour(c + width - 2));
      const bool settles = k < MoveTable::kStuck;
      const int move = settles ? k : MoveTable::kStuck + draws[p];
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
      uint32_t arriving = herePixel;
      if (settles) arriving = static_cast<uint32_t>(colours[grain.cold]);
      pixels[here] = settles ? background : targetPixel;
      cells[here] = settles ? CellEmpty : targetState;
      pixels[target] = arriving;
      cells[target] = settles ? i : own;
    } else {
      if (!step.Fast(x, y)) {
        step.Slow(i);
        continue;
      }
      const std::size_t here = index(x, y);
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
        continue;
      }
      const std::size_t target = here + static_cast<std::size_t>(offset);
      hot[i].x = static_cast<int16_t>(x + dx);
      hot[i].y = static_cast<int16_t>(y + dy);
      pixels[here] = background;
      cells[here] = CellEmpty;
      pixels[target] = static_cast<uint32_t>(colours[grain.cold]);
      cells[target] = i;
    }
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
    const ParticleHot* hot = step.hot;
    const ParticleTable& table = world.ParticleTable;
    const int32_t first = chunk * kChunkSlots + 1;
    const int32_t last = std::min(count, first + kChunkSlots - 1);
    const int32_t lists = bands.Lists();
    own.counts.assign(static_cast<std::size_t>(lists), 0);
    own.list.resize(static_cast<std::size_t>(kChunkSlots));
    int32_t live = 0;
    for (int32_t i = first; i <= last; ++i) {
      const ParticleHot grain = hot[i];
      uint16_t list = kNoList;
      if (grain.x == kFarX) {
        if (table.IsLive(i)) list = static_cast<uint16_t>(bands.count);
      } else if (grain.x != kDeadX) {
        list = static_cast<uint16_t>(bands.Of(grain.y));
      }
      own.list[static_cast<std::size_t>(i - first)] = list;
      if (list == kNoList) continue;
      ++live;
      ++own.counts[list];
    }
    buffers.live[static_cast<std::size_t>(chunk)] = live;
    // The chunk's lists in order, from the chunk's first place in the order array.
    int32_t* starts = buffers.starts.data() +
                      static_cast<std::size_t>(chunk) * static_cast<std::size_t>(lists + 1);
    int32_t at = first - 1;
    for (int32_t list = 0; list < lists; ++list) {
      starts[list] = at;
      const int32_t n = own.counts[static_cast<std::size_t>(list)];
      own.counts[static_cast<std::size_t>(list)] = at;  // now the next place of the list
      at += n;
    }
    starts[lists] = at;
    int32_t* order = buffers.order.data();
    for (int32_t i = first; i <= last; ++i) {
      const uint16_t list = own.list[static_cast<std::size_t>(i - first)];
      if (list == kNoList) continue;
      order[own.counts[list]++] = i;
    }
  }

  // Gathers the band's slots from every chunk and moves them, with the band's own draws.
  void MoveOneBand(int32_t band, MotionThreads::Buffers::PerThread& own) {
    own.slots.clear();
    for (int32_t chunk = 0; chunk < chunks; ++chunk) {
      const int32_t* order = buffers.order.data();
      own.slots.insert(own.slots.end(), order + Start(chunk, band), order + Start(chunk, band + 1));
    }
    const std::size_t n = own.slots.size();
    if (n == 0) return;
    Step local = step;
    if (mixing) {
      own.draws.resize(n);
      Random draws(BandSeed(key, band));
      for (std::size_t p = 0; p < n; ++p) own.draws[p] = static_cast<int8_t>(draws.Draw20());
      MoveBand<true>(local, band, bands, own.slots.data(), own.draws.data(), n);
    } else {
      MoveBand<false>(local, band, bands, own.slots.data(), nullptr, n);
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
  for (int32_t parity = 0; parity < 2; ++parity) {
    const int32_t phaseBands = (bandCount - parity + 1) / 2;
    const auto moveBand = [&](int n, int thread) {
      banded.MoveOneBand(parity + 2 * n, buffers.threads[static_cast<std::size_t>(thread)]);
    };
    if (extent.minimised) {
      // Every mixing target is the cell (0, 0), which only one band may touch at a time.
      for (int n = 0; n < phaseBands; ++n) moveBand(n, 0);
    } else {
      pool.Run(phaseBands, moveBand);
    }
  }
}

}  // namespace grainbox
