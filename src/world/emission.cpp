// Emission from the spouts, compaction, and the operations that empty or rebuild the table.
#include "world/emission.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace grainbox {
namespace {

// True when the state names a slot the table holds.
bool NamesSlot(int32_t state, int32_t capacity) {
  return state >= 1 && state <= capacity;
}

// Whether a compaction asked for inside one emission pass would change anything, once a first
// one in the same pass has run.
//
// Right after a compaction every record 1 ... ParticleCount is live, and the cell of each record
// on the grid holds the last of the live records lying there and shows its colour. No other cell
// names a slot: by the world's invariant a cell naming a slot lies where that record lies, so the
// compaction wrote it. Until the next compaction of the pass only two things write cells:
// - an emission into an empty cell writes record k, the cell := k and its pixel together, with k
//   above every slot in use: the cell holds the last record lying there again;
// - a clear. Of a cell whose state names no slot, it touches no record's cell (a record's cell
//   names a slot, or was cleared from one before). Of a cell whose state names a slot, it orphans
//   that record: the next compaction would write the cell and its pixel back.
// Nothing kills a record, so the next compaction copies no record and leaves ParticleCount, at
// the capacity, as it is. It is therefore a no-op exactly when every cell that a clear took from a
// slot since the last compaction has been emitted into since. Those cells are kept in a short
// list; once more are orphaned than it holds, the compaction simply runs. Only the exactness leans
// on the invariant: in a world that broke it, a clear of a cell naming a slot whose record lies
// elsewhere would make a compaction run for nothing, never leave out one that changes something.
class CompactionSkip {
 public:
  explicit CompactionSkip(int32_t capacity) : capacity_(capacity) {}

  bool Needed() const { return !compacted_ || lost_ || orphans_ > 0; }
  void Compacted() {
    compacted_ = true;
    lost_ = false;
    orphans_ = 0;
  }
  // Before `cell`, whose state is `state`, is cleared.
  void Clearing(std::size_t cell, int32_t state) {
    if (!compacted_ || !NamesSlot(state, capacity_)) return;
    if (orphans_ == kOrphanCells) {
      lost_ = true;
      return;
    }
    orphaned_[orphans_++] = cell;
  }
  void Emitted(std::size_t cell) {
    for (int n = 0; n < orphans_; ++n) {
      if (orphaned_[n] != cell) continue;
      orphaned_[n] = orphaned_[--orphans_];
      return;
    }
  }

 private:
  static constexpr int kOrphanCells = 16;
  int32_t capacity_;
  bool compacted_ = false;  // a compaction has run in this pass
  bool lost_ = false;       // more cells were orphaned than the list holds
  int orphans_ = 0;
  std::size_t orphaned_[kOrphanCells];
};

// Off the grid, SIZE_MAX. A far record lies off the grid, and its x, kFarX, is no column.
struct CellOf {
  uint32_t width;
  uint32_t height;
  std::size_t operator()(const ParticleHot& grain) const {
    const auto x = static_cast<uint32_t>(int32_t{grain.x});
    const auto y = static_cast<uint32_t>(int32_t{grain.y});
    if (x >= width || y >= height) return SIZE_MAX;
    return x + static_cast<std::size_t>(y) * width;
  }
};

// The cells lie wherever the records lie, in random order once a pile has mixed, so each one is
// requested kRewriteAhead slots before it is written, with the record's colour.
constexpr int32_t kRewriteAhead = 128;

// Walks slots first ... end - 1 in order, requesting each one's cell ahead, and calls
// rewrite(i, cell) for every record on the grid; stops at the first dead slot and returns it,
// or `end`.
template <typename Rewrite>
int32_t WalkLiveRun(const World& world, int32_t first, int32_t end, Rewrite rewrite) {
  const ParticleTable& table = world.ParticleTable;
  const ParticleHot* __restrict const hot = table.Hot();
  const int32_t* __restrict const colours = table.Colours();
  const int32_t* const cells = world.CellGrid.data();
  const uint32_t* const pixels = world.PixelGrid.Pixels();
  const CellOf cellOf{static_cast<uint32_t>(world.Width()), static_cast<uint32_t>(world.Height())};
  const auto request = [&](int32_t j) __attribute__((always_inline)) {
    const ParticleHot grain = hot[j];
    const std::size_t cell = cellOf(grain);
    const std::size_t at = cell == SIZE_MAX ? 0 : cell;
    __builtin_prefetch(cells + at, 1);
    __builtin_prefetch(pixels + at, 1);
    __builtin_prefetch(colours + grain.cold);
  };
  for (int32_t j = first; j < std::min(end, first + kRewriteAhead); ++j) request(j);
  for (int32_t i = first; i < end; ++i) {
    if (i + kRewriteAhead < end) request(i + kRewriteAhead);
    const ParticleHot grain = hot[i];
    if (grain.x == kDeadX) return i;
    const std::size_t cell = cellOf(grain);
    if (cell == SIZE_MAX) {
      if (grain.x == kFarX && !table.IsLive(i)) return i;
      continue;
    }
    rewrite(i, cell, static_cast<uint32_t>(colours[grain.cold]));
  }
  return end;
}

// The compaction of slots 1 ... end - 1 while they are all live: each record keeps its slot, so
// of the general pass only the writes of its cell and pixel remain, in slot order (a later record
// lying on the same cell wins, as there). Returns the first slot found dead, or `end`.
int32_t RewriteLiveRun(World& world, int32_t end) {
  int32_t* __restrict const cells = world.CellGrid.data();
  uint32_t* __restrict const pixels = world.PixelGrid.Pixels();
  return WalkLiveRun(world, 1, end, [&](int32_t i, std::size_t cell, uint32_t colour) {
    cells[cell] = i;
    pixels[cell] = colour;
  });
}

// The same on the pool's threads, with the same result. The run is cut into parts of slots in
// order, walked side by side. A record whose cell already names it (almost every one: by the
// world's invariant every cell naming a slot lies under that record) needs only its pixel: no
// other record's pixel write reaches that cell in this phase, since a cell names one slot, and
// the phase writes no cell. The others, the exceptions (a record whose cell a spout cleared, or
// another record took since), are kept by each part and written after, one thread, in slot order:
// an exception j writes its cell and pixel unless the cell names a slot k > j of the run that
// lies there, which the slot-order pass would have written after j. Parts beyond the first dead
// slot write pixels the general pass writes again after them (every live record there gets its
// cell and pixel rewritten), so only their exceptions are dropped.
int32_t RewriteLiveRunParallel(World& world, int32_t end, ThreadPool& pool) {
  const int parts = std::max(1, pool.Threads() * 4);
  const int32_t slots = std::max(end - 1, 0);
  const int32_t perPart = (slots + parts - 1) / parts;
  std::vector<std::vector<int32_t>> exceptions(static_cast<std::size_t>(parts));
  std::vector<int32_t> stops(static_cast<std::size_t>(parts), end);
  const int32_t* const cells = world.CellGrid.data();
  uint32_t* const pixels = world.PixelGrid.Pixels();
  pool.Run(parts, [&](int part, int) {
    const int32_t first = 1 + std::min(slots, part * perPart);
    const int32_t last = 1 + std::min(slots, (part + 1) * perPart);
    std::vector<int32_t>& own = exceptions[static_cast<std::size_t>(part)];
    const int32_t stop =
        WalkLiveRun(world, first, last, [&](int32_t i, std::size_t cell, uint32_t colour) {
          if (cells[cell] == i) {
            pixels[cell] = colour;
          } else {
            own.push_back(i);
          }
        });
    if (stop < last) stops[static_cast<std::size_t>(part)] = stop;
  });
  const int32_t stop = *std::min_element(stops.begin(), stops.end());
  const ParticleTable& table = world.ParticleTable;
  const ParticleHot* const hot = table.Hot();
  const int32_t* const colours = table.Colours();
  int32_t* const writable = world.CellGrid.data();
  const CellOf cellOf{static_cast<uint32_t>(world.Width()), static_cast<uint32_t>(world.Height())};
  for (const std::vector<int32_t>& own : exceptions) {
    for (const int32_t j : own) {
      if (j >= stop) break;
      const std::size_t cell = cellOf(hot[j]);
      const int32_t named = writable[cell];
      if (named > j && named < end && cellOf(hot[named]) == cell) continue;
      writable[cell] = j;
      pixels[cell] = static_cast<uint32_t>(colours[hot[j].cold]);
    }
  }
  return stop;
}

// The compaction of a table whose records 1 ... count are all live and each lie on a cell that
// names them, in cell order on the pool's threads. Then every record keeps its slot and its cell,
// and the compaction's only writes are the pixels of those cells, from the records' colours; no
// record shares its cell with another (a cell names one slot), so the order of the writes does
// not matter. Cell order reads the grids in order, where slot order reaches them at random.
//
// The pass proves its own condition: it counts the cells that name a record 1 ... count lying
// there. Each record is counted at most once, at its own cell, and a dead or far record never,
// so the count reaches `count` exactly when every record is live, on the grid and named by its
// cell. Otherwise it returns false, having written only pixels that the compaction writes anyway
// (the compaction reads no pixel), and the caller runs the compaction in slot order.
class CellOrderRepaint {
 public:
  CellOrderRepaint(World& world, int32_t count, ThreadPool& pool)
      : world_(world), count_(count), pool_(pool) {}

  bool Run() {
    // A sparse grid is cheaper in slot order: its cells outnumber its records many times.
    if (int64_t{count_} * 8 < static_cast<int64_t>(world_.CellGrid.size())) return false;
    const int parts = std::max(1, pool_.Threads() * 4);
    std::atomic<int64_t> anchored{0};
    const int32_t height = world_.Height();
    pool_.Run(parts, [&](int part, int) {
      const int32_t top = static_cast<int32_t>(int64_t{height} * part / parts);
      const int32_t bottom = static_cast<int32_t>(int64_t{height} * (part + 1) / parts);
      anchored.fetch_add(RepaintRows(top, bottom), std::memory_order_relaxed);
    });
    return anchored.load() == count_;
  }

 private:
  // Rows top ... bottom - 1: each cell naming a record 1 ... count that lies there shows the
  // record's colour. Returns the number of such cells. The record of a cell is requested
  // 2 * kAhead cells before it is read, and its colour kAhead cells before.
  int64_t RepaintRows(int32_t top, int32_t bottom) const {
    static constexpr std::size_t kAhead = 64;
    const ParticleHot* __restrict const hot = world_.ParticleTable.Hot();
    const int32_t* __restrict const colours = world_.ParticleTable.Colours();
    const int32_t* __restrict const cells = world_.CellGrid.data();
    uint32_t* __restrict const pixels = world_.PixelGrid.Pixels();
    const auto width = static_cast<std::size_t>(world_.Width());
    const std::size_t first = static_cast<std::size_t>(top) * width;
    const std::size_t end = static_cast<std::size_t>(bottom) * width;
    const auto count = static_cast<uint32_t>(count_);
    const CellOf cellOf{static_cast<uint32_t>(width), static_cast<uint32_t>(world_.Height())};
    const auto slotOf = [&](std::size_t c) {
      const int32_t s = cells[c];
      return static_cast<uint32_t>(s) - 1u < count ? s : 0;
    };
    int64_t anchored = 0;
    for (std::size_t c = first; c < end; ++c) {
      if (c + 2 * kAhead < end) {
        if (const int32_t s = slotOf(c + 2 * kAhead); s != 0) __builtin_prefetch(hot + s);
      }
      if (c + kAhead < end) {
        if (const int32_t s = slotOf(c + kAhead); s != 0) __builtin_prefetch(colours + hot[s].cold);
      }
      const int32_t s = slotOf(c);
      if (s == 0) continue;
      const ParticleHot grain = hot[s];
      if (cellOf(grain) != c) continue;
      pixels[c] = static_cast<uint32_t>(colours[grain.cold]);
      ++anchored;
    }
    return anchored;
  }

  World& world_;
  int32_t count_;
  ThreadPool& pool_;
};

}  // namespace

void AddParticles(World& world, const Options& options, Random& random,
                  CompactionObserver* observer, ThreadPool* pool) {
  const uint32_t background = static_cast<uint32_t>(options.BGRBGColor);
  const int32_t width = world.Width();
  const int32_t height = world.Height();
  CompactionSkip skip(world.ParticleTable.Capacity());
  for (std::size_t s = 1; s < world.StreamTable.size(); ++s) {
    const Stream stream = world.StreamTable[s];
    // Cells off the grid never emit and take no writes, so they draw no coin either: a stream
    // from a damaged file may span the whole 32-bit range.
    if (stream.y < 0 || stream.y >= height) continue;
    const int32_t first = std::max(stream.x1, 0);
    const int32_t last = std::min(stream.x2, width - 1);
    const bool belowInside = stream.y + 1 < height;
    for (int32_t x = first; x <= last; ++x) {
      const std::size_t cell = world.Index(x, stream.y);
      const bool emit = random.Coin() == 1 && world.CellGrid[cell] == CellEmpty && belowInside &&
                        world.CellGrid[cell + static_cast<std::size_t>(width)] == CellEmpty;
      if (!emit) {
        skip.Clearing(cell, world.CellGrid[cell]);
        world.PixelGrid.Pixels()[cell] = background;
        world.CellGrid[cell] = CellEmpty;
        continue;
      }
      if (world.ParticleTable.Capacity() <= world.ParticleCount) {
        if (skip.Needed()) {
          CompactParticles(world, pool);
          skip.Compacted();
        } else if (observer != nullptr) {
          observer->Skipped(world);
        }
      }
      // Every record is live and the table is at its capacity: the grain is skipped, and the
      // cell, empty as tested, stays as it is.
      if (world.ParticleTable.Capacity() <= world.ParticleCount) continue;
      const int32_t k = ++world.ParticleCount;
      world.ParticleTable.Emit(k, x, stream.y, stream.colour, stream.kind);
      world.PixelGrid.Pixels()[cell] = static_cast<uint32_t>(stream.colour);
      world.CellGrid[cell] = k;
      skip.Emitted(cell);
    }
  }
  CheckWorld(world, "AddParticles");
}

void CompactParticles(World& world, ThreadPool* pool) {
  ParticleTable& table = world.ParticleTable;
  const int32_t count = std::min(world.ParticleCount, table.Capacity());
  // The last step's count of live records says whether the records are likely all live: a
  // hint only, since the pass checks its condition itself (and a record the floor took in that
  // step was counted live).
  if (pool != nullptr && pool->Threads() > 1 && count > 0 && world.LiveCount >= count &&
      CellOrderRepaint(world, count, *pool).Run()) {
    world.ParticleCount = count;
    CheckWorld(world, "CompactParticles");
    return;
  }
  int32_t i = pool != nullptr && pool->Threads() > 1
                  ? RewriteLiveRunParallel(world, count + 1, *pool)
                  : RewriteLiveRun(world, count + 1);
  int32_t k = i - 1;
  for (; i <= count; ++i) {
    if (!table.IsLive(i)) continue;
    ++k;
    table.CopyRecord(i, k);
    // Rewriting the cell from the record also gives back colours traded by mixing.
    const ParticlePosition at = table.Position(k);
    world.SetPixel(at.x, at.y, static_cast<uint32_t>(table.Colour(k)));
    world.SetCell(at.x, at.y, k);
  }
  world.ParticleCount = k;
  CheckWorld(world, "CompactParticles");
}

void RemoveAllParticles(World& world, const Options& options) {
  const uint32_t background = static_cast<uint32_t>(options.BGRBGColor);
  const int32_t capacity = world.ParticleTable.Capacity();
  world.ParticleCount = 0;
  uint32_t* pixels = world.PixelGrid.Pixels();
  for (std::size_t i = 0; i < world.CellGrid.size(); ++i) {
    const int32_t state = world.CellGrid[i];
    if (state < 1) continue;
    if (state <= capacity) world.ParticleTable.Kill(state);
    pixels[i] = background;
    world.CellGrid[i] = CellEmpty;
  }
  CheckWorld(world, "RemoveAllParticles");
}

void ClearPlayfield(World& world, const Options& options) {
  world.BarrierTable.assign(1, BarrierRect{});
  world.StreamTable.assign(1, Stream{});
  const int32_t capacity =
      std::clamp(options.PMax, 0, CapacityCeiling(world.Width(), world.Height()));
  world.ParticleTable = ParticleTable(capacity);
  world.ParticleCount = 0;
  std::fill(world.CellGrid.begin(), world.CellGrid.end(), CellEmpty);
  uint32_t* pixels = world.PixelGrid.Pixels();
  std::fill(pixels, pixels + world.PixelGrid.PixelCount(),
            static_cast<uint32_t>(options.BGRBGColor));
  CheckWorld(world, "ClearPlayfield");
}

void ResizeParticleTable(World& world, const Options& options, int32_t capacity) {
  capacity = std::clamp(capacity, 0, CapacityCeiling(world.Width(), world.Height()));
  const int32_t old = world.ParticleTable.Capacity();
  world.ParticleTable.Resize(capacity);
  world.ParticleCount = std::min(world.ParticleCount, capacity);
  if (capacity <= old) {
    CheckWorld(world, "ResizeParticleTable");
    return;
  }
  // Grains cut off by an earlier, smaller capacity left cells naming slots the table did not
  // hold. Those slots exist again now, zeroed, so such a cell would name a record that is not
  // its grain: it is cleared instead.
  uint32_t* pixels = world.PixelGrid.Pixels();
  for (std::size_t i = 0; i < world.CellGrid.size(); ++i) {
    const int32_t state = world.CellGrid[i];
    if (state > old && NamesSlot(state, capacity)) {
      world.CellGrid[i] = CellEmpty;
      pixels[i] = static_cast<uint32_t>(options.BGRBGColor);
    }
  }
  CheckWorld(world, "ResizeParticleTable");
}

}  // namespace grainbox
