// Small hand-built worlds for the core's tests.
#pragma once

#include <string>
#include <vector>

#include "world/options.h"
#include "world/world.h"

namespace grainbox::testing {

inline constexpr uint32_t kGrainColour = 0x123456;

// An empty W x H world with every cell cleared on the options' background.
inline World EmptyWorld(int32_t width, int32_t height, int32_t capacity, const Options& options) {
  World world(width, height, capacity);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) world.ClearCell(x, y, uint32_t(options.BGRBGColor));
  }
  return world;
}

// Appends a live grain at (x, y) in the next slot and returns the slot.
inline int32_t PlaceGrain(World& world, int32_t x, int32_t y, uint32_t colour = kGrainColour,
                          int32_t kind = KindSand) {
  const int32_t slot = ++world.ParticleCount;
  world.ParticleTable.Emit(slot, x, y, int32_t(colour), kind);
  world.SetCell(x, y, slot);
  world.SetPixel(x, y, colour);
  return slot;
}

inline void PlaceBarrier(World& world, int32_t x, int32_t y, uint32_t pixel = 255) {
  world.SetCell(x, y, CellBarrier);
  world.SetPixel(x, y, pixel);
}

// The grid as text, one line per row: '.' empty, '#' barrier, 'i' imported, 'o' a particle.
inline std::string Picture(const World& world) {
  std::string text;
  for (int32_t y = 0; y < world.Height(); ++y) {
    for (int32_t x = 0; x < world.Width(); ++x) {
      const int32_t state = world.CellAt(x, y);
      text += state == CellEmpty      ? '.'
              : state == CellBarrier  ? '#'
              : state == CellImported ? 'i'
                                      : 'o';
    }
    text += '\n';
  }
  return text;
}

// Builds a world from rows of '.', '#', 'i' and digits 1-9 (a grain in that slot).
inline World WorldFromPicture(const std::vector<std::string>& rows, int32_t capacity,
                              const Options& options) {
  const int32_t height = int32_t(rows.size());
  const int32_t width = int32_t(rows.front().size());
  World world = EmptyWorld(width, height, capacity, options);
  std::vector<bool> seen(10, false);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const char c = rows[std::size_t(y)][std::size_t(x)];
      if (c == '#') PlaceBarrier(world, x, y);
      if (c == 'i') {
        world.SetCell(x, y, CellImported);
        world.SetPixel(x, y, 0xABCDEF);
      }
      if (c >= '1' && c <= '9') {
        const int32_t slot = c - '0';
        world.ParticleTable.Emit(slot, x, y, int32_t(kGrainColour + uint32_t(slot)), KindSand);
        world.SetCell(x, y, slot);
        world.SetPixel(x, y, kGrainColour + uint32_t(slot));
        if (slot > world.ParticleCount) world.ParticleCount = slot;
        seen[std::size_t(slot)] = true;
      }
    }
  }
  for (int32_t slot = 1; slot <= world.ParticleCount; ++slot) {
    if (!seen[std::size_t(slot)]) world.ParticleTable.Kill(slot);
  }
  return world;
}

}  // namespace grainbox::testing
