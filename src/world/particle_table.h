// The particle table: slots 0 ... capacity of 56-byte Particle records, held in memory split into
// a small hot part that the motion step touches and a cold part it never reads.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "world/huge_pages.h"
#include "world/records.h"

namespace grainbox {

// What the motion step reads and writes of a record: 8 bytes, so that the mixing exchange moves
// one word and a cache line holds eight records. A grid is at most kMaxWorldSide cells wide and
// high, so a position on it, or next to it, fits in 16 bits. A record from a file may lie
// anywhere; one whose position does not fit is "far": it holds kFarX, and the table keeps its
// position aside. A far record lies so far off the grid that no move can bring it onto it.
struct ParticleHot {
  int16_t x;      // column; kDeadX marks a dead record, kFarX a far one
  int16_t y;      // row; 0 for a far record
  uint32_t cold;  // index of the record's colour and cold words; travels with the record
};
static_assert(sizeof(ParticleHot) == 8);

inline constexpr int32_t kMaxWorldSide = 32767;
inline constexpr int16_t kFarX = INT16_MIN;

// A record's exact position.
struct ParticlePosition {
  int32_t x;
  int32_t y;
};

// The words of a record that only emission (kind), file transfer and diagnostics need.
struct ParticleCold {
  int32_t reserved0[3];
  int32_t kind;
  int32_t reserved1[7];
};
static_assert(sizeof(ParticleCold) == 44);

// Why not a plain array of Particle: the mixing exchange trades whole records between two
// random slots, and moving 2 x 56 bytes at random places of a 56 MB table dominated the step.
// Here the exchange swaps the hot parts only. The cold index goes along, and with it the record's
// colour (in an array of its own, since the step reads it only when a grain moves into an empty
// cell) and its cold words, so each slot still reads out as exactly the 56 bytes it would hold as
// one record. Cold indices always form a permutation of the slots, so no two slots share them.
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

  bool IsLive(int32_t slot) const {
    const ParticleHot& hot = hot_[Slot(slot)];
    return hot.x == kFarX ? far_.at(hot.cold).x != kDeadX : hot.x != kDeadX;
  }
  // Marks the record dead; its row stays.
  void Kill(int32_t slot) {
    ParticleHot& hot = hot_[Slot(slot)];
    if (hot.x == kFarX) {
      SetPosition(slot, kDeadX, far_.at(hot.cold).y);
    } else {
      hot.x = kDeadX;
    }
  }

  ParticlePosition Position(int32_t slot) const {
    const ParticleHot& hot = hot_[Slot(slot)];
    return hot.x == kFarX ? far_.at(hot.cold) : ParticlePosition{hot.x, hot.y};
  }
  void SetPosition(int32_t slot, int32_t x, int32_t y);
  int32_t Colour(int32_t slot) const { return colour_[hot_[Slot(slot)].cold]; }

  // A new grain: position, colour and kind; the reserved words stay as they are.
  void Emit(int32_t slot, int32_t x, int32_t y, int32_t colour, int32_t kind) {
    SetPosition(slot, x, y);
    const uint32_t cold = hot_[Slot(slot)].cold;
    colour_[cold] = colour;
    cold_[cold].kind = kind;
  }

  // Copies the whole record `from` into slot `to`; slot `from` keeps its copy.
  void CopyRecord(int32_t from, int32_t to);

  // Slots 0 ... capacity, keeping the records of the slots that remain; new slots are zero.
  void Resize(int32_t capacity);

  // For the motion step: the hot parts by slot, and the colours by cold index.
  ParticleHot* Hot() { return hot_.data(); }
  const ParticleHot* Hot() const { return hot_.data(); }
  const int32_t* Colours() const { return colour_.data(); }
  const ParticleCold& Cold(int32_t slot) const { return cold_[hot_[Slot(slot)].cold]; }

  // Memory held by the table, for the budget check (far positions aside: only a file can bring
  // them, one per record at most).
  std::size_t SizeInBytes() const {
    return hot_.capacity() * sizeof(ParticleHot) + colour_.capacity() * sizeof(int32_t) +
           cold_.capacity() * sizeof(ParticleCold);
  }

 private:
  static std::size_t Slot(int32_t slot) { return static_cast<std::size_t>(slot); }

  std::vector<ParticleHot, HugePageAllocator<ParticleHot>> hot_;
  std::vector<int32_t, HugePageAllocator<int32_t>> colour_;  // by cold index
  std::vector<ParticleCold> cold_;
  std::unordered_map<uint32_t, ParticlePosition> far_;  // positions of far records, by cold index
};

}  // namespace grainbox
