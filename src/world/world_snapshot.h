// A whole world held packed in memory, and putting it back: what the undo history keeps for an
// edit that replaces everything (a restart, an opened game).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/packed_words.h"
#include "world/records.h"
#include "world/world.h"

namespace grainbox {

// The columns of particle records, one packed sequence per word. A colour is kept as its
// difference (exclusive or) from the colour of its kind in the table given, so the grains that
// a spout emitted, which is nearly all of them, cost nothing for their colour.
class ParticleColumns {
 public:
  void Add(const Particle& record, const std::array<uint32_t, kKindCount>& kindColours);
  void Finish();
  std::size_t SizeInBytes() const;
  std::size_t Count() const { return kind_.Count(); }

  class Reader {
   public:
    Reader(const ParticleColumns& columns, const std::array<uint32_t, kKindCount>& kindColours);
    Particle Next();

   private:
    const std::array<uint32_t, kKindCount>& kindColours_;
    PackedWords::Reader x_, y_, colour_, kind_;
    std::vector<PackedWords::Reader> reserved_;
  };

 private:
  PackedWords x_, y_, colour_, kind_;
  std::array<PackedWords, 10> reserved_;  // reserved0[3] then reserved1[7]
};

// Everything of a world but its kind colours (which follow the options): both grids, every
// record 0 ... capacity, the stream and barrier tables and the counters.
//
// A live grain's cell is written as a mark, not its slot, so a pile packs into runs; the slot
// comes back from the record, which holds the cell's position (the world's invariant). Likewise
// a grain's pixel is kept as its difference from the grain's colour. A record that lies on the
// grid is kept as its cell's index, which takes three bytes on a full-screen grid instead of four
// for the row and the column.
class WorldSnapshot {
 public:
  WorldSnapshot() = default;
  explicit WorldSnapshot(const World& world);

  // Puts the world back as it was taken; a world of another grid size is left alone (false).
  bool Restore(World& world) const;

  int32_t Capacity() const { return capacity_; }
  std::size_t SizeInBytes() const;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t capacity_ = 0;
  int32_t particleCount_ = 0;
  int32_t liveCount_ = 0;
  int32_t sideDirection_ = 1;
  std::array<uint32_t, kKindCount> kindColours_{};  // what the colours were packed against
  std::vector<Stream> streams_;
  std::vector<BarrierRect> barriers_;
  PackedWords pixels_;
  PackedWords cells_;        // ZigZag of the state; a grain's cell as kGrainMark
  PackedWords placed_;       // per record 1 ... ParticleCount: 1 when a cell names it, else 0
  PackedWords position_;     // per record: 1 + its cell's index when on the grid, else 0
  PackedWords farX_, farY_;  // for every record that position_ holds as 0, in order
  ParticleColumns records_;  // x and y left 0: they are in position_
};

}  // namespace grainbox
