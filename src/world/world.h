// The world: the playfield's two grids, the particle, stream and barrier tables, and the cell
// operations that every writer of the grids shares.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "world/huge_pages.h"
#include "world/options.h"
#include "world/particle_table.h"
#include "world/pixel_buffer.h"
#include "world/records.h"

namespace grainbox {

// Cell states. Numbers of 1 and more name the particle in slot n.
inline constexpr int32_t CellEmpty = -2;
inline constexpr int32_t CellImported = -1;
inline constexpr int32_t CellBarrier = 0;

// Main-window client row of the playfield's row 0; the band above holds the toolbars.
inline constexpr int32_t PlayfieldTop = 180;

enum ParticleKind : int32_t {
  KindSand,
  KindOil,
  KindWater,
  KindSeed,
  KindFire,
  KindSalt,
  KindLaser,
  KindCloud,
  KindVirus,
};
inline constexpr int kKindCount = 9;

// How much of the playfield the main window shows: its client size, 0 x 0 while minimised.
// Operations that depend on it take it as an argument and never keep it.
struct ClientExtent {
  int32_t width = 0;
  int32_t height = 0;
  bool minimised = false;
};

// The state of every cell, x + y * W, in huge pages where the system grants them.
using CellStates = std::vector<int32_t, HugePageAllocator<int32_t>>;

// One running game's world. Invariant kept by every operation: 0 <= ParticleCount <= capacity,
// and a cell whose state n lies in 1 ... capacity has n <= ParticleCount and is the cell named by
// the x and y of record n, which is live; so no two cells name one slot. The converse need not
// hold: a live record may name a cell whose state is no longer its slot (spouts clear their row),
// and such a record goes on moving from the position it holds. ValidateWorld checks all of it.
struct World {
  // An empty world on a W x H playfield with a zeroed particle table of `capacity`; the cells
  // are not yet cleared (ClearPlayfield does that). A side above kMaxWorldSide is taken as that.
  World(int32_t width, int32_t height, int32_t capacity);

  int32_t Width() const { return PixelGrid.Width(); }
  int32_t Height() const { return PixelGrid.Height(); }
  bool Inside(int32_t x, int32_t y) const {
    return static_cast<uint32_t>(x) < static_cast<uint32_t>(Width()) &&
           static_cast<uint32_t>(y) < static_cast<uint32_t>(Height());
  }
  std::size_t Index(int32_t x, int32_t y) const {
    return static_cast<std::size_t>(x) +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(Width());
  }

  // A cell outside the grid reads as CellBarrier.
  int32_t CellAt(int32_t x, int32_t y) const {
    return Inside(x, y) ? CellGrid[Index(x, y)] : CellBarrier;
  }
  uint32_t PixelAt(int32_t x, int32_t y) const {
    return Inside(x, y) ? PixelGrid.Pixels()[Index(x, y)] : 0;
  }
  // Writes outside the grid are dropped.
  void SetCell(int32_t x, int32_t y, int32_t state) {
    if (Inside(x, y)) CellGrid[Index(x, y)] = state;
  }
  void SetPixel(int32_t x, int32_t y, uint32_t pixel) {
    if (Inside(x, y)) PixelGrid.Pixels()[Index(x, y)] = pixel;
  }

  // pixel := background, state := CellEmpty.
  void ClearCell(int32_t x, int32_t y, uint32_t background) {
    if (!Inside(x, y)) return;
    const std::size_t i = Index(x, y);
    PixelGrid.Pixels()[i] = background;
    CellGrid[i] = CellEmpty;
  }
  // Marks the particle in the cell dead. Changes neither the cell's pixel nor its state; a
  // state above the capacity names no record and is left alone.
  void KillOccupant(int32_t x, int32_t y) {
    const int32_t state = CellAt(x, y);
    if (state >= 1 && state <= ParticleTable.Capacity()) ParticleTable.Kill(state);
  }

  PixelBuffer PixelGrid;  // the pixel of every cell, laid over the playfield's image
  CellStates CellGrid;    // the state of every cell, x + y * W
  grainbox::ParticleTable ParticleTable;
  std::vector<Stream> StreamTable{Stream{}};  // slot 0 holds nothing
  std::vector<BarrierRect> BarrierTable{BarrierRect{}};
  int32_t ParticleCount = 0;  // last used slot; 0 <= ParticleCount <= capacity
  int32_t LiveCount = 0;      // live records met by the latest motion step
  int32_t SideDirection = 1;  // negated at the start of every motion step
  std::array<uint32_t, kKindCount> KindColourTable{};
};

// A colour reference (0x00BBGGRR) as a pixel value (0x00RRGGBB), and back: the red and blue
// bytes trade places and the top byte is cleared.
constexpr uint32_t PixelFromColourRef(uint32_t ref) {
  return ((ref & 0xFFu) << 16) | (ref & 0xFF00u) | ((ref >> 16) & 0xFFu);
}

// The first violation of the invariant above, in words (naming the cell and the slot), or nothing
// when the world keeps it. Also checks that both grids hold W x H cells, W and H being the
// playfield's width and height.
[[nodiscard]] std::optional<std::string> ValidateWorld(const World& world);

// Brings a world read from outside, a game file, to the invariant. A cell that names a slot it
// does not hold (a dead record, a slot above ParticleCount, a record lying elsewhere, or a second
// cell naming the same slot) is cleared to empty on `background`, as a spout clears a cell; the
// records are not touched. A ParticleCount outside 0 ... capacity is brought into that range.
// Returns the number of cells cleared; a world that keeps the invariant is left exactly as it is.
int64_t RepairWorld(World& world, uint32_t background);

// In builds that check the invariant (Debug and sanitizer builds, GRAINBOX_CHECK_WORLD), stops
// the program with the operation's name and the violation when the world no longer keeps it; in
// other builds it does nothing. The world operations call it before they return.
void CheckWorld(const World& world, const char* operation);

// KindColourTable from the nine colour settings.
void BuildKindTables(World& world, const Options& options);

// The recolouring pass of a new background: every pixel equal to `oldPixel` becomes `newPixel`,
// whatever its cell holds; the cell grid is not touched.
void RecolourPixels(World& world, uint32_t oldPixel, uint32_t newPixel);

}  // namespace grainbox
