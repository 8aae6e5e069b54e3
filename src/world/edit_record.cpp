// Recording an edit's changed cells, and putting them back.
#include "world/edit_record.h"

#include <algorithm>

namespace grainbox {
namespace {

// Only states from 1 to the table's capacity name a slot. Anything else must not be used to read
// or kill a particle.
bool IsGrainState(int32_t state, int32_t capacity) {
  return state >= 1 && state <= capacity;
}

// One changed cell while the record is open. A grain is an index into Capture::grains, or -1.
struct CellChange {
  uint32_t index;
  uint32_t beforePixel;
  int32_t beforeState;
  int32_t beforeGrain;
  uint32_t afterPixel;
  int32_t afterState;
  int32_t afterGrain;
};

// Hands out slots for grains that come back: first those above ParticleCount, then the dead
// ones below it, as they are found.
class FreeSlots {
 public:
  explicit FreeSlots(World& world) : world_(world) {}

  // A free slot, counted in ParticleCount; 0 when there is none.
  int32_t Take() {
    // Raising ParticleCount is tried first because it needs no search. The scan below starts only
    // when the count has reached the capacity.
    if (world_.ParticleCount < world_.ParticleTable.Capacity()) return ++world_.ParticleCount;
    while (next_ <= world_.ParticleCount) {
      // next_ never moves back, so one pass over the table serves all calls together and the scan
      // hands out no slot twice.
      const int32_t slot = next_++;
      if (!world_.ParticleTable.IsLive(slot)) return slot;
    }
    return 0;
  }

 private:
  World& world_;
  int32_t next_ = 1;
};

}  // namespace

// Its existence marks the record as open: the change methods work only while capture_ is set, and
// Undo and Redo only once Close has released it.
struct EditRecord::Capture {
  std::vector<Stream> streams;
  std::vector<BarrierRect> barriers;
  // The area of the change under way and its cells as they were.
  CellRect area;
  std::vector<uint32_t> pixels;
  std::vector<int32_t> states;
  // Changes from every BeginChange and EndChange pair pile up here in order, so a cell can appear
  // more than once until Close merges them.
  std::vector<CellChange> changes;
  std::vector<Particle> grains;
  int32_t changeCount = 0;
};

EditRecord::EditRecord(const World& world, EditKind kind, uint32_t background)
    : kind_(kind), background_(background), capture_(std::make_unique<Capture>()) {
  capture_->streams = world.StreamTable;
  capture_->barriers = world.BarrierTable;
  // The copy must be made now, as the edit is about to overwrite the world. Close takes the
  // matching "after" copy.
  if (ReplacesWorld(kind)) before_.world.emplace(world);
}

// The move operations and the destructor are defined here, where Capture is a complete type,
// because the unique_ptr must be able to delete it.
EditRecord::EditRecord(EditRecord&&) noexcept = default;
EditRecord& EditRecord::operator=(EditRecord&&) noexcept = default;
EditRecord::~EditRecord() = default;

void EditRecord::BeginChange(const World& world, CellRect area) {
  if (capture_ == nullptr) return;
  area.left = std::max(area.left, 0);
  area.top = std::max(area.top, 0);
  area.right = std::min(area.right, world.Width() - 1);
  area.bottom = std::min(area.bottom, world.Height() - 1);
  Capture& capture = *capture_;
  // The cut area is stored and the old copies are cleared before the empty-area return, so
  // EndChange finds nothing to compare for an area outside the grid.
  capture.area = area;
  capture.pixels.clear();
  capture.states.clear();
  if (area.Empty()) return;
  const auto cells =
      static_cast<std::size_t>(area.Width()) * static_cast<std::size_t>(area.Height());
  capture.pixels.reserve(cells);
  capture.states.reserve(cells);
  const uint32_t* pixels = world.PixelGrid.Pixels();
  for (int32_t y = area.top; y <= area.bottom; ++y) {
    const std::size_t row = world.Index(area.left, y);
    const auto width = static_cast<std::size_t>(area.Width());
    // Whole rows are copied from top to bottom, the same order in which EndChange advances k
    // through the copies.
    capture.pixels.insert(capture.pixels.end(), pixels + row, pixels + row + width);
    capture.states.insert(capture.states.end(),
                          world.CellGrid.begin() + static_cast<std::ptrdiff_t>(row),
                          world.CellGrid.begin() + static_cast<std::ptrdiff_t>(row + width));
  }
}

void EditRecord::EndChange(const World& world) {
  if (capture_ == nullptr) return;
  Capture& capture = *capture_;
  const CellRect area = capture.area;
  // The copies are cleared at the end of each change, so an EndChange without its own BeginChange
  // stops here.
  if (area.Empty() || capture.states.empty()) return;
  ++capture.changeCount;
  const int32_t capacity = world.ParticleTable.Capacity();
  const uint32_t* pixels = world.PixelGrid.Pixels();
  // Stores a copy of the grain's record and returns its position. An index stays valid when the
  // vector grows, which a pointer would not.
  const auto grainOf = [&](int32_t state) -> int32_t {
    if (!IsGrainState(state, capacity)) return -1;
    capture.grains.push_back(world.ParticleTable.Read(state));
    return static_cast<int32_t>(capture.grains.size()) - 1;
  };
  std::size_t k = 0;
  for (int32_t y = area.top; y <= area.bottom; ++y) {
    for (int32_t x = area.left; x <= area.right; ++x, ++k) {
      const std::size_t i = world.Index(x, y);
      const int32_t state = world.CellGrid[i];
      // The pixel is compared as well as the state, so a cell that was only repainted is also
      // recorded.
      if (state == capture.states[k] && pixels[i] == capture.pixels[k]) continue;
      CellChange change{
          static_cast<uint32_t>(i), capture.pixels[k], capture.states[k], -1, pixels[i], state, -1};
      change.beforeGrain = grainOf(change.beforeState);
      change.afterGrain = grainOf(change.afterState);
      capture.changes.push_back(change);
    }
  }
  capture.pixels.clear();
  capture.states.clear();
  capture.area = CellRect{};
}

bool EditRecord::Close(const World& world) {
  if (capture_ == nullptr) return false;
  // Moving the capture out closes the record at once and frees the working data on return. A
  // second Close returns false.
  std::unique_ptr<Capture> capture = std::move(capture_);
  // Grain records are packed against this table, and Apply must unpack them with the same one,
  // even if the world's colours have changed since.
  kindColours_ = world.KindColourTable;
  // A replaced world is kept whole, so no cells are packed and the edit always counts as a change.
  if (ReplacesWorld(kind_)) {
    after_.world.emplace(world);
    return true;
  }
  bool changed = false;
  if (capture->streams != world.StreamTable) {
    before_.streams = std::move(capture->streams);
    after_.streams = world.StreamTable;
    changed = true;
  }
  if (capture->barriers != world.BarrierTable) {
    before_.barriers = std::move(capture->barriers);
    after_.barriers = world.BarrierTable;
    changed = true;
  }

  std::vector<CellChange>& changes = capture->changes;
  // A single change was walked row by row, so its indices already ascend without repeats. Several
  // changes must be sorted, as the distances below need ascending order. The sort must be stable,
  // or the first "before" and the last "after" could be mixed up.
  if (capture->changeCount > 1) {
    // A cell met again keeps its first "before" and its last "after".
    std::stable_sort(changes.begin(), changes.end(),
                     [](const CellChange& a, const CellChange& b) { return a.index < b.index; });
    // Merges in place: kept never passes i, so no unread entry is overwritten. A cell that goes
    // from empty to barrier and then from barrier to empty becomes one entry from empty to empty,
    // which the next loop can drop.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < changes.size(); ++i) {
      if (kept > 0 && changes[kept - 1].index == changes[i].index) {
        CellChange& first = changes[kept - 1];
        first.afterPixel = changes[i].afterPixel;
        first.afterState = changes[i].afterState;
        first.afterGrain = changes[i].afterGrain;
      } else {
        changes[kept++] = changes[i];
      }
    }
    changes.resize(kept);
  }
  uint32_t previous = 0;
  for (const CellChange& change : changes) {
    // Changed back within the edit: nothing to put back.
    if (change.beforeState == change.afterState && change.beforePixel == change.afterPixel)
      continue;
    // Cells at 10, 14 and 30 are stored as 10, 4 and 16. Skipped cells do not move previous, so
    // Apply's running sum lands on the right index.
    cells_.Add(change.index - previous);
    previous = change.index;
    ++cellCount_;
    const auto add = [&](Side& side, uint32_t pixel, int32_t state, int32_t grain) {
      // Each kept cell adds exactly one flag, one state and one pixel to each side, while records
      // get an entry only for grains. Apply reads in this same pattern, so a missing entry would
      // shift every later cell.
      side.grains.Add(grain >= 0 ? 1u : 0u);
      if (grain < 0) {
        side.states.Add(ZigZag(state));
        side.pixels.Add(pixel);
        return;
      }
      side.states.Add(0);  // the slot is not kept: a grain that comes back takes a free one
      Particle record = capture->grains[static_cast<std::size_t>(grain)];
      // A grain shown in its own colour gives 0 here. Apply repeats the exclusive or with the
      // unpacked colour to get the pixel back.
      side.pixels.Add(pixel ^ static_cast<uint32_t>(record.colour));
      // The position is blanked because Apply derives it from the cell's index.
      record.x = 0;
      record.y = 0;
      side.records.Add(record, kindColours_);
    };
    add(before_, change.beforePixel, change.beforeState, change.beforeGrain);
    add(after_, change.afterPixel, change.afterState, change.afterGrain);
  }
  cells_.Finish();
  cells_.Shrink();
  for (Side* side : {&before_, &after_}) {
    for (PackedWords* words : {&side->pixels, &side->states, &side->grains}) {
      words->Finish();
      words->Shrink();
    }
    side->records.Finish();
  }
  // An edit whose cells all returned to their old content, with both tables unchanged, counts as
  // no change.
  return changed || cellCount_ > 0;
}

void EditRecord::Undo(World& world, uint32_t background) const {
  Apply(world, before_, background);
}
void EditRecord::Redo(World& world, uint32_t background) const {
  Apply(world, after_, background);
}

void EditRecord::Apply(World& world, const Side& side, uint32_t background) const {
  if (capture_ != nullptr) return;  // still open
  if (side.world) {
    side.world->Restore(world);
    return;
  }
  // A table is present only if the edit changed it; otherwise the world's current table stays.
  if (side.streams) world.StreamTable = *side.streams;
  if (side.barriers) world.BarrierTable = *side.barriers;

  const std::size_t cellCount = world.CellGrid.size();
  const auto width = static_cast<std::size_t>(world.Width());
  ParticleTable& table = world.ParticleTable;
  uint32_t* pixels = world.PixelGrid.Pixels();
  FreeSlots free(world);
  // Fresh readers start at the front each time, so a record can be undone and redone repeatedly
  // without being altered.
  PackedWords::Reader cells(cells_);
  PackedWords::Reader pixelReader(side.pixels);
  PackedWords::Reader states(side.states);
  PackedWords::Reader grains(side.grains);
  ParticleColumns::Reader records(side.records, kindColours_);
  std::size_t i = 0;
  for (std::size_t n = 0; n < cellCount_; ++n) {
    i += cells.Next();
    const uint32_t pixel = pixelReader.Next();
    const int32_t state = UnZigZag(states.Next());
    const bool grain = grains.Next() != 0;
    // Everything stored for this cell is read before any of the exits below, since skipping a read
    // would misalign the cells that follow.
    Particle record = grain ? records.Next() : Particle{};
    // Indices only grow, so once one lies beyond the grid, the rest do too.
    if (i >= cellCount) break;
    int32_t& cell = world.CellGrid[i];
    const int32_t capacity = table.Capacity();
    const bool occupied = IsGrainState(cell, capacity);
    if (grain) {
      if (occupied) continue;  // another grain is here now: the old one stays gone
      const int32_t slot = free.Take();
      // The table is full, so the cell must not keep its old content or name a slot that was never
      // granted.
      if (slot == 0) {
        cell = CellEmpty;
        pixels[i] = background;
        continue;
      }
      // The index counts row by row: with width 100, index 1234 is column 34 of row 12.
      record.x = static_cast<int32_t>(i % width);
      record.y = static_cast<int32_t>(i / width);
      table.Write(slot, record);
      cell = slot;
      pixels[i] = pixel ^ static_cast<uint32_t>(record.colour);
      continue;
    }
    // The cell still holds the slot number here; once it is overwritten the grain could no longer
    // be found through it.
    if (occupied) table.Kill(cell);
    // A state from a file that lies above the capacity it was read with may name a slot now.
    cell = IsGrainState(state, capacity) ? CellEmpty : state;
    // Only an empty cell follows the new background. A barrier that happens to have the old
    // background's colour keeps its stored pixel.
    pixels[i] = cell == CellEmpty && pixel == background_ ? background : pixel;
  }
  CheckWorld(world, "ApplyEditRecord");
}

std::size_t EditRecord::Side::SizeInBytes() const {
  // Vectors are counted by capacity, not size, because the reserved memory is what they really
  // hold.
  std::size_t bytes =
      pixels.SizeInBytes() + states.SizeInBytes() + grains.SizeInBytes() + records.SizeInBytes();
  if (streams) bytes += streams->capacity() * sizeof(Stream);
  if (barriers) bytes += barriers->capacity() * sizeof(BarrierRect);
  if (world) bytes += world->SizeInBytes();
  return bytes;
}

std::size_t EditRecord::SizeInBytes() const {
  // sizeof(*this) already covers the fixed part of both sides, so their SizeInBytes adds only what
  // they hold beyond it.
  std::size_t bytes = sizeof(*this) + cells_.SizeInBytes() + before_.SizeInBytes() +
                      after_.SizeInBytes() + fileNameBefore.capacity() + fileNameAfter.capacity();
  if (capture_ != nullptr) {
    bytes += capture_->changes.capacity() * sizeof(CellChange) +
             capture_->grains.capacity() * sizeof(Particle);
  }
  return bytes;
}

}  // namespace grainbox
