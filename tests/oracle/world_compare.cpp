// Conversion of a World into the literal one, and the comparison of the two.
#include "oracle/world_compare.h"

#include <cstring>
#include <sstream>
#include <string>

namespace grainbox::testing {
namespace {

// Shows a record as its raw 32-bit words, so a difference in a word that has no named field is
// visible too. A 56-byte Particle gives 14 words, and the count is taken from the size, so the
// same code prints a Stream.
std::string Words(const void* bytes, std::size_t size) {
  const auto* words = static_cast<const int32_t*>(bytes);
  std::ostringstream text;
  text << "{";
  for (std::size_t i = 0; i < size / sizeof(int32_t); ++i) text << (i ? " " : "") << words[i];
  text << "}";
  return text.str();
}

// Undoes the x + y * width layout of the grids: index 37 at width 16 is cell (5, 2).
std::string Cell(std::size_t index, int32_t width) {
  // A width of 0 or less becomes 1, since the remainder and the division below need a nonzero
  // divisor.
  const auto w = static_cast<std::size_t>(width > 0 ? width : 1);
  return "cell (" + std::to_string(index % w) + ", " + std::to_string(index / w) + ")";
}

}  // namespace

// Copies the state into separate storage, so the literal world can be stepped without touching the
// source. The tally is not filled from the world and starts at zero.
LiteralWorld ToLiteral(const World& world) {
  LiteralWorld literal;
  literal.width = world.Width();
  literal.height = world.Height();
  const uint32_t* pixels = world.PixelGrid.Pixels();
  literal.pixels.assign(pixels, pixels + world.PixelGrid.PixelCount());
  literal.cells.assign(world.CellGrid.begin(), world.CellGrid.end());
  const int32_t capacity = world.ParticleTable.Capacity();
  // One element more than the capacity, for slot 0: a capacity of 200 needs 201 elements, from
  // which LiteralWorld::Capacity() gets 200 again.
  literal.table.resize(static_cast<std::size_t>(capacity) + 1);
  for (int32_t slot = 0; slot <= capacity; ++slot) {
    literal.table[static_cast<std::size_t>(slot)] = world.ParticleTable.Read(slot);
  }
  literal.streams = world.StreamTable;
  literal.ParticleCount = world.ParticleCount;
  literal.LiveCount = world.LiveCount;
  literal.SideDirection = world.SideDirection;
  return literal;
}

::testing::AssertionResult SameWorld(const World& core, const LiteralWorld& literal) {
  // The first difference found is the one returned, so sizes and counters come before the contents
  // that depend on them.
  if (core.Width() != literal.width || core.Height() != literal.height) {
    return ::testing::AssertionFailure()
           << "grid is " << core.Width() << " x " << core.Height() << ", literal " << literal.width
           << " x " << literal.height;
  }
  // The loops below run to the literal's sizes and index the core with the same i, so unequal
  // storage has to be ruled out first.
  if (core.PixelGrid.PixelCount() != literal.pixels.size() ||
      core.CellGrid.size() != literal.cells.size()) {
    return ::testing::AssertionFailure() << "grid storage sizes differ";
  }
  if (core.ParticleCount != literal.ParticleCount) {
    return ::testing::AssertionFailure()
           << "ParticleCount " << core.ParticleCount << ", literal " << literal.ParticleCount;
  }
  if (core.LiveCount != literal.LiveCount) {
    return ::testing::AssertionFailure()
           << "LiveCount " << core.LiveCount << ", literal " << literal.LiveCount;
  }
  // The sign decides which side the next step tries first, so worlds with equal grids would still
  // drift apart if it differed.
  if (core.SideDirection != literal.SideDirection) {
    return ::testing::AssertionFailure()
           << "SideDirection " << core.SideDirection << ", literal " << literal.SideDirection;
  }
  for (std::size_t i = 0; i < literal.cells.size(); ++i) {
    if (core.CellGrid[i] != literal.cells[i]) {
      return ::testing::AssertionFailure() << Cell(i, literal.width) << " holds state "
                                           << core.CellGrid[i] << ", literal " << literal.cells[i];
    }
  }
  const uint32_t* pixels = core.PixelGrid.Pixels();
  for (std::size_t i = 0; i < literal.pixels.size(); ++i) {
    if (pixels[i] != literal.pixels[i]) {
      return ::testing::AssertionFailure()
             << Cell(i, literal.width) << " shows pixel 0x" << std::hex << pixels[i]
             << ", literal 0x" << literal.pixels[i];
    }
  }
  if (core.StreamTable.size() != literal.streams.size()) {
    return ::testing::AssertionFailure() << "stream table has " << core.StreamTable.size()
                                         << " slots, literal " << literal.streams.size();
  }
  // Starts at slot 0, so the unused entry has to match as well.
  for (std::size_t i = 0; i < literal.streams.size(); ++i) {
    if (std::memcmp(&core.StreamTable[i], &literal.streams[i], sizeof(Stream)) != 0) {
      return ::testing::AssertionFailure()
             << "stream " << i << " is " << Words(&core.StreamTable[i], sizeof(Stream))
             << ", literal " << Words(&literal.streams[i], sizeof(Stream));
    }
  }
  // Must precede the record loop, which reads the core's table up to the literal's capacity.
  if (core.ParticleTable.Capacity() != literal.Capacity()) {
    return ::testing::AssertionFailure()
           << "capacity " << core.ParticleTable.Capacity() << ", literal " << literal.Capacity();
  }
  // Runs to the capacity, not to ParticleCount: dead records and leftovers behind the last used
  // slot must match too. With capacity 40 and 3 particles, 41 records are compared.
  for (int32_t slot = 0; slot <= literal.Capacity(); ++slot) {
    const Particle record = core.ParticleTable.Read(slot);
    const Particle& expected = literal.table[static_cast<std::size_t>(slot)];
    if (std::memcmp(&record, &expected, sizeof(Particle)) != 0) {
      return ::testing::AssertionFailure()
             << "record " << slot << " is " << Words(&record, sizeof(Particle)) << ", literal "
             << Words(&expected, sizeof(Particle));
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace grainbox::testing
