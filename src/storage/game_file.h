// Game files: one whole world as a flat little-endian image, with no magic number, no version and
// no padding. Layout (every integer a signed 32-bit little-endian word):
//
//   offset  size           content
//   0       4              particle capacity: the particle table's upper index
//   4       4              C: ParticleCount, the last used slot
//   8       4              W: grid width in cells
//   12      4              H: grid height in cells
//   16      4              B: upper index of the barrier table
//   20      4              S: upper index of the stream table
//   24      44 * (B + 1)   barrier records 0 ... B
//   follows 48 * (S + 1)   stream records 0 ... S
//   follows 56 * (C + 1)   particle records 0 ... C
//   follows 4 * W * H      pixel grid, x + y * W
//   follows 4 * W * H      cell grid, x + y * W
//
// so a file is exactly GameFileLength(header) bytes. Records are the bytes of BarrierRect,
// Stream and Particle, reserved words included, and slot 0 of each table is stored like the
// others. Files written by older versions may carry stale bytes after their content (they were
// rewritten in place without being shortened); those bytes are never read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "storage/file_io.h"
#include "world/options.h"
#include "world/records.h"
#include "world/world.h"

namespace grainbox {

struct GameFileHeader {
  int32_t capacity;
  int32_t count;
  int32_t width;
  int32_t height;
  int32_t barriers;
  int32_t streams;
};

inline constexpr std::size_t kGameHeaderBytes = 24;
inline constexpr std::size_t kCapacityOffset = 0;
inline constexpr std::size_t kCountOffset = 4;
inline constexpr std::size_t kWidthOffset = 8;
inline constexpr std::size_t kHeightOffset = 12;
inline constexpr std::size_t kBarriersOffset = 16;
inline constexpr std::size_t kStreamsOffset = 20;
inline constexpr std::size_t kBarrierRecordBytes = 44;
inline constexpr std::size_t kStreamRecordBytes = 48;
inline constexpr std::size_t kParticleRecordBytes = 56;

static_assert(sizeof(GameFileHeader) == kGameHeaderBytes);
static_assert(offsetof(GameFileHeader, capacity) == kCapacityOffset);
static_assert(offsetof(GameFileHeader, count) == kCountOffset);
static_assert(offsetof(GameFileHeader, width) == kWidthOffset);
static_assert(offsetof(GameFileHeader, height) == kHeightOffset);
static_assert(offsetof(GameFileHeader, barriers) == kBarriersOffset);
static_assert(offsetof(GameFileHeader, streams) == kStreamsOffset);
static_assert(sizeof(BarrierRect) == kBarrierRecordBytes);
static_assert(sizeof(Stream) == kStreamRecordBytes);
static_assert(sizeof(Particle) == kParticleRecordBytes);

// The largest grid a file may hold: beyond any real virtual screen, so that a damaged header
// cannot make the loader reserve memory for a grid no machine shows.
inline constexpr int32_t kMaxGridSide = 32768;
inline constexpr int64_t kMaxGridCells = int64_t{1} << 28;

// The byte length of a file with this header: 24 + 44(B+1) + 48(S+1) + 56(C+1) + 8WH. Exact
// for every header whose values are not negative.
uint64_t GameFileLength(const GameFileHeader& header);

// Why a file with this header and `fileBytes` bytes cannot be loaded into a world whose grid is
// gridWidth x gridHeight (the grid decides the capacity ceiling), or nothing when it can. A file
// longer than its header announces is fine.
[[nodiscard]] std::optional<std::string> CheckGameFile(const GameFileHeader& header,
                                                       uint64_t fileBytes, int32_t gridWidth,
                                                       int32_t gridHeight);

// The header at the start of `source`, or nothing when the source is shorter than a header.
[[nodiscard]] std::optional<GameFileHeader> ReadGameHeader(ByteSource& source);

enum class LoadStatus {
  NoFile,   // nothing at the path: nothing changed
  Invalid,  // the file was not loaded (reason says why): nothing changed
  Loaded,
};

struct [[nodiscard]] LoadResult {
  LoadStatus status = LoadStatus::NoFile;
  std::string reason;         // for Invalid
  int64_t repairedCells = 0;  // for Loaded: cells that RepairWorld cleared
};

// Writes the world to `path` in the format above, through a temporary file in the same folder
// that replaces the old file only once it is complete and on the disk. The header's capacity is
// the particle table's upper index, which "PMax" follows. Changes nothing in memory; on failure
// (the reason in the result) the old file is untouched.
WriteResult SaveGame(const std::filesystem::path& path, const World& world);

// The same bytes into a sink.
[[nodiscard]] bool WriteGame(ByteSink& sink, const World& world);

// Replaces the world by the game in the file at `path`, or changes nothing: the whole file is
// checked and read before anything of the world changes. On success "PMax" becomes the file's
// capacity, ParticleCount its C, and the tables are the file's, the particle table with slots
// 0 ... capacity (those above C zero). A file saved with another W x H is cropped or padded to
// the world's grids: cells outside are dropped, missing cells are empty on the background
// "BGRBGColor", and every live particle whose position falls outside the grids is killed. The
// pixel grid stays in its buffer (its address does not change).
// A file can pass every check and still hold cells that name a slot which is not their grain: a
// damaged file, or one saved by a version whose mixing move could hand a cell to the wrong record.
// RepairWorld clears such cells to empty on "BGRBGColor", and the result counts them. Clearing,
// rather than making a new record for the cell, needs no free slot and keeps every record as the
// file stored it; a consistent file loads unchanged, so saving it again gives back its bytes.
LoadResult LoadGame(const std::filesystem::path& path, World& world, Options& options);

// The same from a source holding a game file from its first byte.
LoadResult ReadGame(ByteSource& source, World& world, Options& options);

}  // namespace grainbox
