// The world's construction, its invariant, its kind colours and the recolouring pass.
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace grainbox {
namespace {

// Why the cell at `index` breaks the invariant, or nullptr when it keeps it.
const char* CellFault(const World& world, std::size_t index) {
  const int32_t n = world.CellGrid[index];
  const int32_t capacity = world.ParticleTable.Capacity();
  // Values outside 1 ... capacity name no slot, so they can't break the rule. This test also keeps
  // the table lookups below within range.
  if (n < 1 || n > capacity) return nullptr;
  if (n > world.ParticleCount) return "a slot above ParticleCount";
  if (!world.ParticleTable.IsLive(n)) return "a dead record";
  const ParticlePosition at = world.ParticleTable.Position(n);
  // A record has one position, so when two cells name the same slot, at most one of them passes.
  if (world.Inside(at.x, at.y) && world.Index(at.x, at.y) == index) return nullptr;
  return "a record lying elsewhere";
}

}  // namespace

World::World(int32_t width, int32_t height, int32_t capacity)
    : PixelGrid(std::min(width, kMaxWorldSide), std::min(height, kMaxWorldSide)),
      CellGrid(PixelGrid.PixelCount(), CellEmpty),
      ParticleTable(capacity) {}

// Reports the first violation only, checking the count, then the grid sizes, then the cells. The
// size check has to precede the cell loop, which indexes CellGrid up to `cells`.
std::optional<std::string> ValidateWorld(const World& world) {
  // The texts are built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on chains of +.
  std::string text;
  const auto add = [&text](std::string_view piece) { text.append(piece); };
  const auto addNumber = [&text](int64_t number) { text.append(std::to_string(number)); };
  const int32_t capacity = world.ParticleTable.Capacity();
  if (world.ParticleCount < 0 || world.ParticleCount > capacity) {
    add("ParticleCount ");
    addNumber(world.ParticleCount);
    add(" outside 0 ... ");
    addNumber(capacity);
    return text;
  }
  const std::size_t cells =
      static_cast<std::size_t>(world.Width()) * static_cast<std::size_t>(world.Height());
  if (world.CellGrid.size() != cells || world.PixelGrid.PixelCount() != cells) {
    add("the grids do not hold ");
    addNumber(world.Width());
    add(" x ");
    addNumber(world.Height());
    add(" cells");
    return text;
  }
  for (std::size_t i = 0; i < cells; ++i) {
    const char* fault = CellFault(world, i);
    if (fault == nullptr) continue;
    const auto width = static_cast<std::size_t>(world.Width());
    const int32_t n = world.CellGrid[i];
    // Valid for any faulty cell, because CellFault only objects to values within 1 ... capacity.
    const ParticlePosition record = world.ParticleTable.Position(n);
    add("cell (");
    // Cells run row after row: with a width of 100, index 250 is cell (50, 2).
    addNumber(static_cast<int64_t>(i % width));
    add(", ");
    addNumber(static_cast<int64_t>(i / width));
    add(") names slot ");
    addNumber(n);
    add(", ");
    add(fault);
    // Completes the fault text with the count it exceeds, or with the place where a live record
    // really lies; a dead record gets no position.
    if (n > world.ParticleCount) {
      add(" ");
      addNumber(world.ParticleCount);
    } else if (world.ParticleTable.IsLive(n)) {
      add(" at (");
      addNumber(record.x);
      add(", ");
      addNumber(record.y);
      add(")");
    }
    return text;
  }
  return std::nullopt;
}

int64_t RepairWorld(World& world, uint32_t background) {
  // Comes first because CellFault compares slots with the count. A count of -5 becomes 0, and then
  // each cell that names a slot is cleared.
  world.ParticleCount = std::clamp(world.ParticleCount, 0, world.ParticleTable.Capacity());
  const std::size_t cells = std::min(world.CellGrid.size(), world.PixelGrid.PixelCount());
  uint32_t* pixels = world.PixelGrid.Pixels();
  int64_t repaired = 0;
  for (std::size_t i = 0; i < cells; ++i) {
    if (CellFault(world, i) == nullptr) continue;
    // Only the cell and its pixel change; the record stays in the table. Clearing one cell can't
    // alter the verdict on another, as CellFault looks at a single cell and its record.
    world.CellGrid[i] = CellEmpty;
    pixels[i] = background;
    ++repaired;
  }
  return repaired;
}

void CheckWorld([[maybe_unused]] const World& world, [[maybe_unused]] const char* operation) {
#ifdef GRAINBOX_CHECK_WORLD
  // Scans the whole grid after an operation, so it is compiled in only when GRAINBOX_CHECK_WORLD
  // is defined; otherwise the function does nothing.
  if (const auto violation = ValidateWorld(world)) {
    std::fprintf(stderr, "grainbox: the world's invariant is broken after %s: %s\n", operation,
                 violation->c_str());
    std::abort();
  }
#endif
}

void BuildKindTables(World& world, const Options& options) {
  // The position in this list is the kind number, so the order has to match ParticleKind.
  const int32_t refs[kKindCount] = {options.SandColor,  options.OilColor,   options.WaterColor,
                                    options.SeedColor,  options.FireColor,  options.SaltColor,
                                    options.LaserColor, options.CloudColor, options.VirusColor};
  for (int k = 0; k < kKindCount; ++k) {
    world.KindColourTable[static_cast<std::size_t>(k)] =
        PixelFromColourRef(static_cast<uint32_t>(refs[k]));
  }
}

void RecolourPixels(World& world, uint32_t oldPixel, uint32_t newPixel) {
  uint32_t* pixels = world.PixelGrid.Pixels();
  // Matches by pixel value alone, so a grain that happens to have the old colour is repainted too,
  // while its record keeps its colour.
  std::replace(pixels, pixels + world.PixelGrid.PixelCount(), oldPixel, newPixel);
}

}  // namespace grainbox
