// The fixed-layout records of the three tables. Their bytes are also the records of a game
// file, so every field, its order and the record sizes are fixed.
#pragma once

#include <cstdint>

namespace grainbox {

// Words 3-5 and 7-13 are reserved; the game writes 0 there but keeps whatever a file holds.
struct Particle {
  int32_t x = 0;       // column; -1 marks a dead record
  int32_t y = 0;       // row
  int32_t colour = 0;  // pixel value of the grain
  int32_t reserved0[3] = {};
  int32_t kind = 0;  // ParticleKind of the stream that emitted it
  int32_t reserved1[7] = {};

  friend bool operator==(const Particle&, const Particle&) = default;
};
static_assert(sizeof(Particle) == 56);

inline constexpr int32_t kDeadX = -1;

// A horizontal spout over the cells x1 ... x2 (both included) of row y.
struct Stream {
  int32_t x1 = 0;
  int32_t x2 = 0;
  int32_t y = 0;
  int32_t colour = 0;  // pixel value of the grains it emits
  int32_t kind = 0;    // ParticleKind of the grains it emits
  int32_t reserved[7] = {};

  friend bool operator==(const Stream&, const Stream&) = default;
};
static_assert(sizeof(Stream) == 48);

// The cells x1 ... x2 by y1 ... y2, ends included.
struct BarrierRect {
  int32_t x1 = 0;
  int32_t x2 = 0;
  int32_t y1 = 0;
  int32_t y2 = 0;
  int32_t reserved[7] = {};

  friend bool operator==(const BarrierRect&, const BarrierRect&) = default;
};
static_assert(sizeof(BarrierRect) == 44);

}  // namespace grainbox
