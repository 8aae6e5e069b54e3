// Packing a whole world and putting it back.
#include "world/world_snapshot.h"

namespace grainbox {
namespace {

// Packs a world into sequences of words and unpacks it again. The constructor walks the grid once,
// then the records 0 ... capacity, and Restore reads the sequences back in the order they were
// added, because a reader only steps forward. What can be worked out again is left out: a grain's
// cell loses its slot, and pixels and colours become differences. Restore therefore goes from
// records to cells to pixels, each stage needing the one before it.
uint32_t KindColourOf(const std::array<uint32_t, kKindCount>& kindColours, int32_t kind) {
  return kind >= 0 && kind < kKindCount ? kindColours[static_cast<std::size_t>(kind)] : 0;
}

// With a capacity of 10, states 1 and 10 name records, while 0, -1, -2 and 11 do not and are
// packed as they are.
bool IsGrainState(int32_t state, int32_t capacity) {
  return state >= 1 && state <= capacity;
}

}  // namespace

void ParticleColumns::Add(const Particle& record,
                          const std::array<uint32_t, kKindCount>& kindColours) {
  x_.Add(ZigZag(record.x));
  y_.Add(ZigZag(record.y));
  // A record of its kind's own colour packs as 0. A kind outside the table is combined with 0, so
  // its colour is kept whole.
  colour_.Add(static_cast<uint32_t>(record.colour) ^ KindColourOf(kindColours, record.kind));
  kind_.Add(ZigZag(record.kind));
  for (std::size_t i = 0; i < 3; ++i) reserved_[i].Add(static_cast<uint32_t>(record.reserved0[i]));
  // The seven words of reserved1 take columns 3 ... 9, after the three of reserved0; Reader::Next
  // uses the same offset.
  for (std::size_t i = 0; i < 7; ++i) {
    reserved_[3 + i].Add(static_cast<uint32_t>(record.reserved1[i]));
  }
}

void ParticleColumns::Finish() {
  for (PackedWords* words : {&x_, &y_, &colour_, &kind_}) {
    words->Finish();
    words->Shrink();
  }
  for (PackedWords& words : reserved_) {
    words.Finish();
    words.Shrink();
  }
}

std::size_t ParticleColumns::SizeInBytes() const {
  std::size_t bytes =
      x_.SizeInBytes() + y_.SizeInBytes() + colour_.SizeInBytes() + kind_.SizeInBytes();
  for (const PackedWords& words : reserved_) bytes += words.SizeInBytes();
  return bytes;
}

// The reader keeps a reference to `kindColours`, so the array must outlive it. Restore passes the
// snapshot's own copy, the one the colours were packed against.
ParticleColumns::Reader::Reader(const ParticleColumns& columns,
                                const std::array<uint32_t, kKindCount>& kindColours)
    : kindColours_(kindColours),
      x_(columns.x_),
      y_(columns.y_),
      colour_(columns.colour_),
      kind_(columns.kind_) {
  reserved_.reserve(columns.reserved_.size());
  for (const PackedWords& words : columns.reserved_) reserved_.emplace_back(words);
}

Particle ParticleColumns::Reader::Next() {
  Particle record;
  record.x = UnZigZag(x_.Next());
  record.y = UnZigZag(y_.Next());
  const uint32_t colour = colour_.Next();
  // The kind must be known before the colour can be undone, as it selects the table entry to
  // combine with.
  record.kind = UnZigZag(kind_.Next());
  record.colour = static_cast<int32_t>(colour ^ KindColourOf(kindColours_, record.kind));
  for (std::size_t i = 0; i < 3; ++i)
    record.reserved0[i] = static_cast<int32_t>(reserved_[i].Next());
  for (std::size_t i = 0; i < 7; ++i) {
    record.reserved1[i] = static_cast<int32_t>(reserved_[3 + i].Next());
  }
  return record;
}

// The world must keep its invariant: a grain's slot is not stored and can be found again only
// through the position in its record.
WorldSnapshot::WorldSnapshot(const World& world)
    : width_(world.Width()),
      height_(world.Height()),
      capacity_(world.ParticleTable.Capacity()),
      particleCount_(world.ParticleCount),
      liveCount_(world.LiveCount),
      sideDirection_(world.SideDirection),
      kindColours_(world.KindColourTable),
      streams_(world.StreamTable),
      barriers_(world.BarrierTable) {
  const ParticleTable& table = world.ParticleTable;
  // Which records a cell names: by the invariant exactly those whose own cell holds their slot.
  std::vector<bool> placed(static_cast<std::size_t>(capacity_) + 1, false);
  const uint32_t* pixels = world.PixelGrid.Pixels();
  for (std::size_t i = 0; i < world.CellGrid.size(); ++i) {
    const int32_t state = world.CellGrid[i];
    if (IsGrainState(state, capacity_)) {
      placed[static_cast<std::size_t>(state)] = true;
      // Every grain gets the same word, so neighbouring cells with slots 7, 8 and 9 pack as three
      // equal values.
      cells_.Add(ZigZag(1));
      pixels_.Add(pixels[i] ^ static_cast<uint32_t>(table.Colour(state)));
    } else {
      cells_.Add(ZigZag(state));
      pixels_.Add(pixels[i]);
    }
  }
  for (int32_t slot = 0; slot <= capacity_; ++slot) {
    Particle record = table.Read(slot);
    if (slot >= 1 && slot <= particleCount_) {
      placed_.Add(placed[static_cast<std::size_t>(slot)] ? 1u : 0u);
    }
    if (world.Inside(record.x, record.y)) {
      // The 1 added leaves 0 free to mean off the grid. On a grid 64 wide, (5, 2) has index 133
      // and is stored as 134; Restore gets back 133 % 64 = 5 and 133 / 64 = 2.
      position_.Add(static_cast<uint32_t>(world.Index(record.x, record.y)) + 1u);
    } else {
      position_.Add(0);
      farX_.Add(ZigZag(record.x));
      farY_.Add(ZigZag(record.y));
    }
    // The position is already held elsewhere, so the record's own x and y columns become all
    // zeros.
    record.x = 0;
    record.y = 0;
    records_.Add(record, kindColours_);
  }
  for (PackedWords* words : {&pixels_, &cells_, &placed_, &position_, &farX_, &farY_}) {
    words->Finish();
    words->Shrink();
  }
  records_.Finish();
}

bool WorldSnapshot::Restore(World& world) const {
  // The size is compared before anything is written, so a refused world is unchanged.
  if (world.Width() != width_ || world.Height() != height_) return false;
  if (world.ParticleTable.Capacity() != capacity_) world.ParticleTable = ParticleTable(capacity_);
  ParticleTable& table = world.ParticleTable;
  const auto width = static_cast<std::size_t>(width_);
  {
    ParticleColumns::Reader records(records_, kindColours_);
    PackedWords::Reader position(position_);
    PackedWords::Reader farX(farX_);
    PackedWords::Reader farY(farY_);
    for (int32_t slot = 0; slot <= capacity_; ++slot) {
      Particle record = records.Next();
      const uint32_t at = position.Next();
      // The far readers advance only for these records, just as the constructor added to them.
      if (at == 0) {
        record.x = UnZigZag(farX.Next());
        record.y = UnZigZag(farY.Next());
      } else {
        record.x = static_cast<int32_t>((at - 1) % width);
        record.y = static_cast<int32_t>((at - 1) / width);
      }
      table.Write(slot, record);
    }
  }
  world.ParticleCount = particleCount_;
  world.LiveCount = liveCount_;
  world.SideDirection = sideDirection_;
  world.StreamTable = streams_;
  world.BarrierTable = barriers_;

  PackedWords::Reader cells(cells_);
  // Grain cells hold the mark 1 for the moment; the loop below puts their slots in.
  for (int32_t& state : world.CellGrid) state = UnZigZag(cells.Next());
  PackedWords::Reader placed(placed_);
  for (int32_t slot = 1; slot <= particleCount_; ++slot) {
    // No cell named this record, so writing its slot would overwrite what the cell at its position
    // really held.
    if (placed.Next() == 0) continue;
    const ParticlePosition at = table.Position(slot);
    world.CellGrid[world.Index(at.x, at.y)] = slot;
  }
  PackedWords::Reader pixels(pixels_);
  uint32_t* out = world.PixelGrid.Pixels();
  for (std::size_t i = 0; i < world.CellGrid.size(); ++i) {
    const int32_t state = world.CellGrid[i];
    const uint32_t packed = pixels.Next();
    // The colour is looked up by slot, so this must follow the loop that replaced the marks.
    out[i] = IsGrainState(state, capacity_) ? packed ^ static_cast<uint32_t>(table.Colour(state))
                                            : packed;
  }
  CheckWorld(world, "RestoreSnapshot");
  return true;
}

std::size_t WorldSnapshot::SizeInBytes() const {
  // The two tables count by capacity, the memory they hold, not by the entries in use.
  return sizeof(*this) + streams_.capacity() * sizeof(Stream) +
         barriers_.capacity() * sizeof(BarrierRect) + pixels_.SizeInBytes() + cells_.SizeInBytes() +
         placed_.SizeInBytes() + position_.SizeInBytes() + farX_.SizeInBytes() +
         farY_.SizeInBytes() + records_.SizeInBytes();
}

}  // namespace grainbox
