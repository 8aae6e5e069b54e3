// The particle table: slots 0 ... capacity of 56-byte Particle records, held in memory split into
// a small hot part that the motion step touches and a cold part it never reads.
#pragma once

#include <cstdint>
#include <vector>

#include "world/huge_pages.h"
#include "world/records.h"

namespace grainbox {

// What the motion step reads and writes of a record: 16 bytes, so that the mixing exchange
// moves four words instead of fourteen and a cache line holds four records.
struct ParticleHot {
  int32_t x;
  int32_t y;
  int32_t colour;
  uint32_t cold;  // index of the record's cold words; travels with the record
};
static_assert(sizeof(ParticleHot) == 16);

// The words of a record that only emission (kind), file transfer and diagnostics need.
struct ParticleCold {
  int32_t reserved0[3];
  int32_t kind;
  int32_t reserved1[7];
};
static_assert(sizeof(ParticleCold) == 44);

// Why not a plain array of Particle: the mixing exchange trades whole records between two
// random slots, and moving 2 x 56 bytes at random places of a 56 MB table dominated the step.
// Here the exchange swaps the hot parts only; the cold index goes along, so each slot still reads
// out as exactly the 56 bytes it would hold as one record. Cold indices always form a
// permutation of the slots, so no two slots share cold words.
// The largest capacity the program accepts from a setting, a game file or the user, for a W x H
// playfield: twice the number of cells (each live grain needs a cell; dead records between
// compactions may come on top), but never less than the default of 1,000,000. Bounds what a
// hand-edited number can make the program allocate.
int32_t CapacityCeiling(int32_t width, int32_t height);

class ParticleTable {
 public:
  // Slots 0 ... capacity, all zero; a capacity below 0 is taken as 0 (slot 0 always exists).
  explicit ParticleTable(int32_t capacity = 0);

  int32_t Capacity() const { return static_cast<int32_t>(hot_.size()) - 1; }

  Particle Read(int32_t slot) const;
  void Write(int32_t slot, const Particle& record);

  bool IsLive(int32_t slot) const { return hot_[Slot(slot)].x != kDeadX; }
  void Kill(int32_t slot) { hot_[Slot(slot)].x = kDeadX; }

  // A new grain: position, colour and kind; the reserved words stay as they are.
  void Emit(int32_t slot, int32_t x, int32_t y, int32_t colour, int32_t kind) {
    ParticleHot& hot = hot_[Slot(slot)];
    hot.x = x;
    hot.y = y;
    hot.colour = colour;
    cold_[hot.cold].kind = kind;
  }

  // Copies the whole record `from` into slot `to`; slot `from` keeps its copy.
  void CopyRecord(int32_t from, int32_t to);

  // Slots 0 ... capacity, keeping the records of the slots that remain; new slots are zero.
  void Resize(int32_t capacity);

  ParticleHot* Hot() { return hot_.data(); }
  const ParticleHot* Hot() const { return hot_.data(); }
  const ParticleCold& Cold(int32_t slot) const { return cold_[hot_[Slot(slot)].cold]; }

  // Memory held by the table, for the budget check.
  std::size_t SizeInBytes() const {
    return hot_.capacity() * sizeof(ParticleHot) + cold_.capacity() * sizeof(ParticleCold);
  }

 private:
  static std::size_t Slot(int32_t slot) { return static_cast<std::size_t>(slot); }

  std::vector<ParticleHot, HugePageAllocator<ParticleHot>> hot_;
  std::vector<ParticleCold> cold_;
};

}  // namespace grainbox
