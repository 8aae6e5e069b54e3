// The world's construction, its invariant, its kind colours and the recolouring pass.
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace grainbox {
namespace {

// Why the cell at `index` breaks the invariant, or nullptr when it keeps it.
const char* CellFault(const World& world, std::size_t index) {
  const int32_t n = world.CellGrid[index];
  const int32_t capacity = world.ParticleTable.Capacity();
  if (n < 1 || n > capacity) return nullptr;
  if (n > world.ParticleCount) return "a slot above ParticleCount";
  const ParticleHot& record = world.ParticleTable.Hot()[n];
  if (record.x == kDeadX) return "a dead record";
  if (world.Inside(record.x, record.y) && world.Index(record.x, record.y) == index) return nullptr;
  return "a record lying elsewhere";
}

}  // namespace

World::World(int32_t width, int32_t height, int32_t capacity)
    : PixelGrid(width, height),
      CellGrid(PixelGrid.PixelCount(), CellEmpty),
      ParticleTable(capacity) {}

std::optional<std::string> ValidateWorld(const World& world) {
  const int32_t capacity = world.ParticleTable.Capacity();
  if (world.ParticleCount < 0 || world.ParticleCount > capacity) {
    return "ParticleCount " + std::to_string(world.ParticleCount) + " outside 0 ... " +
           std::to_string(capacity);
  }
  const std::size_t cells =
      static_cast<std::size_t>(world.Width()) * static_cast<std::size_t>(world.Height());
  if (world.CellGrid.size() != cells || world.PixelGrid.PixelCount() != cells) {
    return "the grids do not hold " + std::to_string(world.Width()) + " x " +
           std::to_string(world.Height()) + " cells";
  }
  for (std::size_t i = 0; i < cells; ++i) {
    const char* fault = CellFault(world, i);
    if (fault == nullptr) continue;
    const auto width = static_cast<std::size_t>(world.Width());
    const int32_t n = world.CellGrid[i];
    std::string text = "cell (" + std::to_string(i % width) + ", " + std::to_string(i / width) +
                       ") names slot " + std::to_string(n) + ", " + fault;
    const ParticleHot& record = world.ParticleTable.Hot()[n];
    if (n <= world.ParticleCount && record.x != kDeadX) {
      text += " at (" + std::to_string(record.x) + ", " + std::to_string(record.y) + ")";
    } else if (n > world.ParticleCount) {
      text += " " + std::to_string(world.ParticleCount);
    }
    return text;
  }
  return std::nullopt;
}

int64_t RepairWorld(World& world, uint32_t background) {
  world.ParticleCount = std::clamp(world.ParticleCount, 0, world.ParticleTable.Capacity());
  const std::size_t cells = std::min(world.CellGrid.size(), world.PixelGrid.PixelCount());
  uint32_t* pixels = world.PixelGrid.Pixels();
  int64_t repaired = 0;
  for (std::size_t i = 0; i < cells; ++i) {
    if (CellFault(world, i) == nullptr) continue;
    world.CellGrid[i] = CellEmpty;
    pixels[i] = background;
    ++repaired;
  }
  return repaired;
}

void CheckWorld([[maybe_unused]] const World& world, [[maybe_unused]] const char* operation) {
#ifdef GRAINBOX_CHECK_WORLD
  if (const auto violation = ValidateWorld(world)) {
    std::fprintf(stderr, "grainbox: the world's invariant is broken after %s: %s\n", operation,
                 violation->c_str());
    std::abort();
  }
#endif
}

void BuildKindTables(World& world, const Options& options) {
  const int32_t refs[kKindCount] = {options.SandColor,  options.OilColor,   options.WaterColor,
                                    options.SeedColor,  options.FireColor,  options.SaltColor,
                                    options.LaserColor, options.CloudColor, options.VirusColor};
  for (int k = 0; k < kKindCount; ++k) {
    world.KindColourTable[static_cast<std::size_t>(k)] =
        PixelFromColourRef(static_cast<uint32_t>(refs[k]));
  }
}

void RecolorPixels(World& world, uint32_t oldPixel, uint32_t newPixel) {
  uint32_t* pixels = world.PixelGrid.Pixels();
  std::replace(pixels, pixels + world.PixelGrid.PixelCount(), oldPixel, newPixel);
}

}  // namespace grainbox
