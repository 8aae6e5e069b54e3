// The particle table's split storage and its reading and writing as whole records.
#include "world/particle_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace grainbox {
namespace {

std::size_t SlotCount(int32_t capacity) {
  return static_cast<std::size_t>(std::max(capacity, 0)) + 1;
}

}  // namespace

int32_t CapacityCeiling(int32_t width, int32_t height) {
  constexpr int64_t kDefault = 1000000;
  const int64_t cells = static_cast<int64_t>(std::max(width, 0)) * std::max(height, 0);
  return static_cast<int32_t>(std::min<int64_t>(std::max(kDefault, 2 * cells), INT32_MAX));
}

ParticleTable::ParticleTable(int32_t capacity)
    : hot_(SlotCount(capacity)), cold_(SlotCount(capacity)) {
  for (std::size_t i = 0; i < hot_.size(); ++i) hot_[i] = {0, 0, 0, static_cast<uint32_t>(i)};
}

Particle ParticleTable::Read(int32_t slot) const {
  const ParticleHot& hot = hot_[Slot(slot)];
  const ParticleCold& cold = cold_[hot.cold];
  Particle record;
  record.x = hot.x;
  record.y = hot.y;
  record.colour = hot.colour;
  std::memcpy(record.reserved0, cold.reserved0, sizeof record.reserved0);
  record.kind = cold.kind;
  std::memcpy(record.reserved1, cold.reserved1, sizeof record.reserved1);
  return record;
}

void ParticleTable::Write(int32_t slot, const Particle& record) {
  ParticleHot& hot = hot_[Slot(slot)];
  ParticleCold& cold = cold_[hot.cold];
  hot.x = record.x;
  hot.y = record.y;
  hot.colour = record.colour;
  std::memcpy(cold.reserved0, record.reserved0, sizeof cold.reserved0);
  cold.kind = record.kind;
  std::memcpy(cold.reserved1, record.reserved1, sizeof cold.reserved1);
}

void ParticleTable::CopyRecord(int32_t from, int32_t to) {
  if (from == to) return;
  const ParticleHot& source = hot_[Slot(from)];
  ParticleHot& target = hot_[Slot(to)];
  target.x = source.x;
  target.y = source.y;
  target.colour = source.colour;
  cold_[target.cold] = cold_[source.cold];
}

void ParticleTable::Resize(int32_t capacity) {
  const std::size_t slots = SlotCount(capacity);
  if (slots >= hot_.size()) {
    const std::size_t old = hot_.size();
    hot_.resize(slots);
    cold_.resize(slots, ParticleCold{});
    for (std::size_t i = old; i < slots; ++i) hot_[i] = {0, 0, 0, static_cast<uint32_t>(i)};
    return;
  }
  // Shrinking: the remaining slots may own cold words beyond the new end, so rebuild both parts
  // with each slot owning the cold words of its own index.
  std::vector<ParticleHot, HugePageAllocator<ParticleHot>> hot(slots);
  std::vector<ParticleCold> cold(slots);
  for (std::size_t i = 0; i < slots; ++i) {
    hot[i] = hot_[i];
    cold[i] = cold_[hot_[i].cold];
    hot[i].cold = static_cast<uint32_t>(i);
  }
  hot_ = std::move(hot);
  cold_ = std::move(cold);
}

}  // namespace grainbox
