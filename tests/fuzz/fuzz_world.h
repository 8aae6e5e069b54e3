// How the game-file fuzz target and its seeds agree on the world a file is loaded into.
#pragma once

#include <cstdint>

#include "storage/game_file.h"

namespace grainbox::fuzzing {

// The grid of the world that a fuzzed file replaces: an odd capacity loads into a fixed 16 x 12
// world (mostly the crop and pad path), an even one into a world of the file's own grid when
// that is small (the path of equal sizes). The capacity takes part in no length, so one bit of
// it switches a valid file between the two paths.
inline void FuzzGrid(const GameFileHeader& header, int32_t& width, int32_t& height) {
  width = 16;
  height = 12;
  if (header.capacity % 2 == 0 && header.width >= 1 && header.width <= 64 && header.height >= 1 &&
      header.height <= 64) {
    width = header.width;
    height = header.height;
  }
}

// Capacities above this are checked but not loaded: a large table costs time and shows nothing
// that a small one does not.
inline constexpr int32_t kFuzzCapacityLimit = 4096;

}  // namespace grainbox::fuzzing
