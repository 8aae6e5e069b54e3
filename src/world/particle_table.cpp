// The particle table's split storage and its reading and writing as whole records.
#include "world/particle_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace grainbox {
namespace {

// Slot 0 exists besides the `capacity` usable slots, hence the extra one. The cast comes before
// the addition, so a capacity of INT32_MAX does not overflow 32 bits.
std::size_t SlotCount(int32_t capacity) {
  return static_cast<std::size_t>(std::max(capacity, 0)) + 1;
}

}  // namespace

int32_t CapacityCeiling(int32_t width, int32_t height) {
  constexpr int64_t kDefault = 1000000;
  // Widened before multiplying, since two large sides overflow 32 bits. 1920 x 1080 gives
  // 2,073,600 cells and a ceiling of 4,147,200; 500 x 400 would give 400,000, so the default of
  // 1,000,000 applies.
  const int64_t cells = static_cast<int64_t>(std::max(width, 0)) * std::max(height, 0);
  return static_cast<int32_t>(std::min<int64_t>(std::max(kDefault, 2 * cells), INT32_MAX));
}

ParticleTable::ParticleTable(int32_t capacity)
    : hot_(SlotCount(capacity)), colour_(SlotCount(capacity)), cold_(SlotCount(capacity)) {
  // Each slot starts out owning the cold words of its own index, the simplest permutation.
  for (std::size_t i = 0; i < hot_.size(); ++i) hot_[i] = {0, 0, static_cast<uint32_t>(i)};
}

void ParticleTable::SetPosition(int32_t slot, int32_t x, int32_t y) {
  ParticleHot& hot = hot_[Slot(slot)];
  // The x test is strict because INT16_MIN is kFarX itself: x = -32768 would fit in 16 bits but
  // has to be stored as far, while y = -32768 is an ordinary row.
  const bool fits = x > kFarX && x <= INT16_MAX && y >= INT16_MIN && y <= INT16_MAX;
  if (fits) {
    // Has to look at the old x before it is overwritten, as that alone tells whether `far_` holds
    // an entry to drop.
    if (hot.x == kFarX) far_.erase(hot.cold);
    hot.x = static_cast<int16_t>(x);
    hot.y = static_cast<int16_t>(y);
  } else {
    // Keyed by cold index, not by slot, so the entry still belongs to the record after the hot
    // parts of two slots are swapped.
    far_[hot.cold] = {x, y};
    hot.x = kFarX;
    hot.y = 0;
  }
}

Particle ParticleTable::Read(int32_t slot) const {
  const ParticleHot& hot = hot_[Slot(slot)];
  const ParticleCold& cold = cold_[hot.cold];
  Particle record;
  const ParticlePosition at = Position(slot);
  record.x = at.x;
  record.y = at.y;
  record.colour = colour_[hot.cold];
  std::memcpy(record.reserved0, cold.reserved0, sizeof record.reserved0);
  record.kind = cold.kind;
  std::memcpy(record.reserved1, cold.reserved1, sizeof record.reserved1);
  return record;
}

void ParticleTable::Write(int32_t slot, const Particle& record) {
  SetPosition(slot, record.x, record.y);
  const uint32_t index = hot_[Slot(slot)].cold;
  ParticleCold& cold = cold_[index];
  colour_[index] = record.colour;
  std::memcpy(cold.reserved0, record.reserved0, sizeof cold.reserved0);
  cold.kind = record.kind;
  std::memcpy(cold.reserved1, record.reserved1, sizeof cold.reserved1);
}

void ParticleTable::CopyRecord(int32_t from, int32_t to) {
  if (from == to) return;
  const ParticlePosition at = Position(from);
  // Slot `to` keeps its own cold index and only the contents behind it are replaced. Copying the
  // hot part whole would make both slots share one set of cold words and break the permutation.
  SetPosition(to, at.x, at.y);
  const uint32_t source = hot_[Slot(from)].cold;
  const uint32_t target = hot_[Slot(to)].cold;
  colour_[target] = colour_[source];
  cold_[target] = cold_[source];
}

void ParticleTable::Resize(int32_t capacity) {
  const std::size_t slots = SlotCount(capacity);
  if (slots >= hot_.size()) {
    const std::size_t old = hot_.size();
    hot_.resize(slots);
    colour_.resize(slots, 0);
    cold_.resize(slots, ParticleCold{});
    // The old slots own exactly the indices below `old`, so giving each new slot its own index
    // keeps the permutation. Growing from capacity 3 to 5 adds slots 4 and 5 with cold indices 4
    // and 5.
    for (std::size_t i = old; i < slots; ++i) hot_[i] = {0, 0, static_cast<uint32_t>(i)};
    return;
  }
  // Shrinking: the remaining slots may own cold words beyond the new end, so rebuild every part
  // with each slot owning the cold words of its own index.
  std::vector<ParticleHot, HugePageAllocator<ParticleHot>> hot(slots);
  std::vector<int32_t, HugePageAllocator<int32_t>> colour(slots);
  std::vector<ParticleCold> cold(slots);
  std::unordered_map<uint32_t, ParticlePosition> far;
  for (std::size_t i = 0; i < slots; ++i) {
    const uint32_t index = hot_[i].cold;
    hot[i] = hot_[i];
    colour[i] = colour_[index];
    cold[i] = cold_[index];
    // Far positions move to the new key along with the cold words; entries of slots that are cut
    // off are left behind with the old map.
    if (hot_[i].x == kFarX) far[static_cast<uint32_t>(i)] = far_.at(index);
    // Replaces the index copied with the hot part. If slot 2 owned cold index 7, its words now lie
    // at 2.
    hot[i].cold = static_cast<uint32_t>(i);
  }
  hot_ = std::move(hot);
  colour_ = std::move(colour);
  cold_ = std::move(cold);
  far_ = std::move(far);
}

}  // namespace grainbox
