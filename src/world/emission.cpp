// Emission from the spouts, compaction, and the operations that empty or rebuild the table.
#include "world/emission.h"

#include <algorithm>

namespace grainbox {
namespace {

// True when the state names a slot the table holds.
bool NamesSlot(int32_t state, int32_t capacity) {
  return state >= 1 && state <= capacity;
}

}  // namespace

void AddParticles(World& world, const Options& options, Random& random) {
  const uint32_t background = static_cast<uint32_t>(options.BGRBGColor);
  const int32_t width = world.Width();
  const int32_t height = world.Height();
  for (std::size_t s = 1; s < world.StreamTable.size(); ++s) {
    const Stream stream = world.StreamTable[s];
    // Cells off the grid never emit and take no writes, so they draw no coin either: a stream
    // from a damaged file may span the whole 32-bit range.
    if (stream.y < 0 || stream.y >= height) continue;
    const int32_t first = std::max(stream.x1, 0);
    const int32_t last = std::min(stream.x2, width - 1);
    const bool belowInside = stream.y + 1 < height;
    for (int32_t x = first; x <= last; ++x) {
      const std::size_t cell = world.Index(x, stream.y);
      const bool emit = random.Coin() == 1 && world.CellGrid[cell] == CellEmpty && belowInside &&
                        world.CellGrid[cell + static_cast<std::size_t>(width)] == CellEmpty;
      if (!emit) {
        world.PixelGrid.Pixels()[cell] = background;
        world.CellGrid[cell] = CellEmpty;
        continue;
      }
      if (world.ParticleTable.Capacity() <= world.ParticleCount) CompactParticles(world);
      // Every record is live and the table is at its capacity: the grain is skipped, and the
      // cell, empty as tested, stays as it is.
      if (world.ParticleTable.Capacity() <= world.ParticleCount) continue;
      const int32_t k = ++world.ParticleCount;
      world.ParticleTable.Emit(k, x, stream.y, stream.colour, stream.kind);
      world.PixelGrid.Pixels()[cell] = static_cast<uint32_t>(stream.colour);
      world.CellGrid[cell] = k;
    }
  }
  CheckWorld(world, "AddParticles");
}

void CompactParticles(World& world) {
  ParticleTable& table = world.ParticleTable;
  const int32_t count = std::min(world.ParticleCount, table.Capacity());
  int32_t k = 0;
  for (int32_t i = 1; i <= count; ++i) {
    if (!table.IsLive(i)) continue;
    ++k;
    table.CopyRecord(i, k);
    // Rewriting the cell from the record also gives back colours traded by mixing.
    const ParticlePosition at = table.Position(k);
    world.SetPixel(at.x, at.y, static_cast<uint32_t>(table.Colour(k)));
    world.SetCell(at.x, at.y, k);
  }
  world.ParticleCount = k;
  CheckWorld(world, "CompactParticles");
}

void RemoveAllParticles(World& world, const Options& options) {
  const uint32_t background = static_cast<uint32_t>(options.BGRBGColor);
  const int32_t capacity = world.ParticleTable.Capacity();
  world.ParticleCount = 0;
  uint32_t* pixels = world.PixelGrid.Pixels();
  for (std::size_t i = 0; i < world.CellGrid.size(); ++i) {
    const int32_t state = world.CellGrid[i];
    if (state < 1) continue;
    if (state <= capacity) world.ParticleTable.Kill(state);
    pixels[i] = background;
    world.CellGrid[i] = CellEmpty;
  }
  CheckWorld(world, "RemoveAllParticles");
}

void ClearPlayfield(World& world, const Options& options) {
  world.BarrierTable.assign(1, BarrierRect{});
  world.StreamTable.assign(1, Stream{});
  const int32_t capacity =
      std::clamp(options.PMax, 0, CapacityCeiling(world.Width(), world.Height()));
  world.ParticleTable = ParticleTable(capacity);
  world.ParticleCount = 0;
  std::fill(world.CellGrid.begin(), world.CellGrid.end(), CellEmpty);
  uint32_t* pixels = world.PixelGrid.Pixels();
  std::fill(pixels, pixels + world.PixelGrid.PixelCount(),
            static_cast<uint32_t>(options.BGRBGColor));
  CheckWorld(world, "ClearPlayfield");
}

void ResizeParticleTable(World& world, const Options& options, int32_t capacity) {
  capacity = std::clamp(capacity, 0, CapacityCeiling(world.Width(), world.Height()));
  const int32_t old = world.ParticleTable.Capacity();
  world.ParticleTable.Resize(capacity);
  world.ParticleCount = std::min(world.ParticleCount, capacity);
  if (capacity <= old) {
    CheckWorld(world, "ResizeParticleTable");
    return;
  }
  // Grains cut off by an earlier, smaller capacity left cells naming slots the table did not
  // hold. Those slots exist again now, zeroed, so such a cell would name a record that is not
  // its grain: it is cleared instead.
  uint32_t* pixels = world.PixelGrid.Pixels();
  for (std::size_t i = 0; i < world.CellGrid.size(); ++i) {
    const int32_t state = world.CellGrid[i];
    if (state > old && NamesSlot(state, capacity)) {
      world.CellGrid[i] = CellEmpty;
      pixels[i] = static_cast<uint32_t>(options.BGRBGColor);
    }
  }
  CheckWorld(world, "ResizeParticleTable");
}

}  // namespace grainbox
