// Writing a world as a game file and reading one back, checked before it replaces anything.
#include "storage/game_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "world/particle_table.h"

namespace grainbox {
namespace {

// Every block of the format is a run of 32-bit words; on a little-endian host it is moved as it
// lies in memory, on any other the words are turned around on the way.
constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;

// Turns every word of a block around on a big-endian host; nothing to do on a little-endian one.
void FixByteOrder(void* data, std::size_t bytes) {
  if constexpr (!kLittleEndianHost) {
    auto* words = static_cast<unsigned char*>(data);
    for (std::size_t i = 0; i + 4 <= bytes; i += 4) {
      std::swap(words[i], words[i + 3]);
      std::swap(words[i + 1], words[i + 2]);
    }
  }
}

bool WriteWords(ByteSink& sink, const void* data, std::size_t bytes) {
  if constexpr (kLittleEndianHost) {
    return sink.Write(data, bytes);
  } else {
    constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
    std::vector<unsigned char> chunk(std::min(bytes, kChunkBytes));
    const auto* source = static_cast<const unsigned char*>(data);
    for (std::size_t done = 0; done < bytes;) {
      const std::size_t n = std::min(bytes - done, kChunkBytes);
      std::memcpy(chunk.data(), source + done, n);
      FixByteOrder(chunk.data(), n);
      if (!sink.Write(chunk.data(), n)) return false;
      done += n;
    }
    return true;
  }
}

bool ReadWords(ByteSource& source, void* data, std::size_t bytes) {
  if (!source.Read(data, bytes)) return false;
  FixByteOrder(data, bytes);
  return true;
}

// The particle table keeps its records split in memory, so they travel through a buffer of whole
// records: large enough that every transfer is a big block, small enough to stay in the cache.
constexpr int64_t kParticleChunk = 16384;

std::string Text(int64_t value) {
  return std::to_string(value);
}

std::string GridText(int64_t width, int64_t height) {
  return Text(width) + " x " + Text(height);
}

// Reads a W x H grid stored in a file whose grid is fileWidth x fileHeight into `cells`, which
// holds the world's W x H cells already set to their fill value: the common rows and columns are
// read, the rest of the file's grid is passed over.
template <typename Cell>
bool ReadGrid(ByteSource& source, Cell* cells, int32_t width, int32_t height, int32_t fileWidth,
              int32_t fileHeight) {
  const auto rowBytes = static_cast<std::size_t>(fileWidth) * sizeof(Cell);
  if (width == fileWidth && height == fileHeight) {
    return ReadWords(source, cells, rowBytes * static_cast<std::size_t>(height));
  }
  const int32_t keptColumns = std::min(width, fileWidth);
  const int32_t keptRows = std::min(height, fileHeight);
  const auto keptBytes = static_cast<std::size_t>(keptColumns) * sizeof(Cell);
  for (int32_t y = 0; y < keptRows; ++y) {
    if (!ReadWords(source, cells + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                   keptBytes) ||
        !source.Skip(rowBytes - keptBytes)) {
      return false;
    }
  }
  return source.Skip(rowBytes * static_cast<std::size_t>(fileHeight - keptRows));
}

}  // namespace

uint64_t GameFileLength(const GameFileHeader& header) {
  const auto records = [](int32_t upper) { return static_cast<uint64_t>(upper) + 1; };
  return kGameHeaderBytes + kBarrierRecordBytes * records(header.barriers) +
         kStreamRecordBytes * records(header.streams) +
         kParticleRecordBytes * records(header.count) +
         8 * static_cast<uint64_t>(header.width) * static_cast<uint64_t>(header.height);
}

std::optional<std::string> CheckGameFile(const GameFileHeader& header, uint64_t fileBytes,
                                         int32_t gridWidth, int32_t gridHeight) {
  if (header.capacity < 0) return "negative particle capacity " + Text(header.capacity);
  if (header.count < 0) return "negative particle count " + Text(header.count);
  if (header.count > header.capacity) {
    return "particle count " + Text(header.count) + " above the capacity " + Text(header.capacity);
  }
  const int32_t ceiling = CapacityCeiling(gridWidth, gridHeight);
  if (header.capacity > ceiling) {
    return "particle capacity " + Text(header.capacity) + " above the ceiling " + Text(ceiling);
  }
  if (header.width < 1 || header.height < 1) {
    return "grid " + GridText(header.width, header.height) + " has no cells";
  }
  if (header.width > kMaxGridSide || header.height > kMaxGridSide ||
      int64_t{header.width} * header.height > kMaxGridCells) {
    return "grid " + GridText(header.width, header.height) + " larger than any screen";
  }
  if (header.barriers < 0) return "negative barrier table size " + Text(header.barriers);
  if (header.streams < 0) return "negative stream table size " + Text(header.streams);
  const uint64_t length = GameFileLength(header);
  if (fileBytes < length) {
    return "file holds " + Text(static_cast<int64_t>(fileBytes)) + " bytes, its header announces " +
           Text(static_cast<int64_t>(length));
  }
  if (length > std::numeric_limits<std::size_t>::max()) return "file too large for this machine";
  return std::nullopt;
}

std::optional<GameFileHeader> ReadGameHeader(ByteSource& source) {
  GameFileHeader header;
  if (!ReadWords(source, &header, sizeof header)) return std::nullopt;
  return header;
}

bool WriteGame(ByteSink& sink, const World& world) {
  const ParticleTable& particles = world.ParticleTable;
  const int32_t capacity = particles.Capacity();
  const int32_t count = std::clamp(world.ParticleCount, 0, capacity);
  const int32_t width = world.Width();
  const int32_t height = world.Height();
  if (world.CellGrid.size() != world.PixelGrid.PixelCount()) return false;

  // An emptied table still holds its slot 0; a table of no slots is stored as that slot alone.
  const BarrierRect noBarrier{};
  const Stream noStream{};
  const std::span<const BarrierRect> barriers =
      world.BarrierTable.empty() ? std::span(&noBarrier, 1) : std::span(world.BarrierTable);
  const std::span<const Stream> streams =
      world.StreamTable.empty() ? std::span(&noStream, 1) : std::span(world.StreamTable);

  const GameFileHeader header{capacity,
                              count,
                              width,
                              height,
                              static_cast<int32_t>(barriers.size() - 1),
                              static_cast<int32_t>(streams.size() - 1)};
  if (!WriteWords(sink, &header, sizeof header) ||
      !WriteWords(sink, barriers.data(), barriers.size_bytes()) ||
      !WriteWords(sink, streams.data(), streams.size_bytes())) {
    return false;
  }

  const int64_t records = int64_t{count} + 1;
  std::vector<Particle> chunk(static_cast<std::size_t>(std::min(records, kParticleChunk)));
  for (int64_t first = 0; first < records; first += kParticleChunk) {
    const int64_t n = std::min(records - first, kParticleChunk);
    for (int64_t i = 0; i < n; ++i) {
      chunk[static_cast<std::size_t>(i)] = particles.Read(static_cast<int32_t>(first + i));
    }
    if (!WriteWords(sink, chunk.data(), static_cast<std::size_t>(n) * sizeof(Particle))) {
      return false;
    }
  }

  const std::size_t gridBytes = world.PixelGrid.PixelCount() * sizeof(uint32_t);
  return WriteWords(sink, world.PixelGrid.Pixels(), gridBytes) &&
         WriteWords(sink, world.CellGrid.data(), gridBytes);
}

WriteResult SaveGame(const std::filesystem::path& path, const World& world) {
  return WriteFileSafely(path, [&](ByteSink& sink) { return WriteGame(sink, world); });
}

namespace {

LoadResult ReadCheckedGame(ByteSource& source, World& world, Options& options) {
  const auto invalid = [](std::string reason) {
    return LoadResult{LoadStatus::Invalid, std::move(reason)};
  };
  const uint64_t fileBytes = source.Remaining();
  const auto header = ReadGameHeader(source);
  if (!header) {
    return invalid("file holds " + Text(static_cast<int64_t>(fileBytes)) +
                   " bytes, shorter than a game file's header");
  }
  const int32_t width = world.Width();
  const int32_t height = world.Height();
  if (auto reason = CheckGameFile(*header, fileBytes, width, height)) return invalid(*reason);
  const auto unreadable = [&] { return invalid("file could not be read to its end"); };

  // Everything is read into new tables and grids first; the world changes only once the whole
  // file has been read.
  std::vector<BarrierRect> barriers(static_cast<std::size_t>(header->barriers) + 1);
  std::vector<Stream> streams(static_cast<std::size_t>(header->streams) + 1);
  if (!ReadWords(source, barriers.data(), barriers.size() * sizeof(BarrierRect)) ||
      !ReadWords(source, streams.data(), streams.size() * sizeof(Stream))) {
    return unreadable();
  }

  ParticleTable particles(header->capacity);
  const int64_t records = int64_t{header->count} + 1;
  std::vector<Particle> chunk(static_cast<std::size_t>(std::min(records, kParticleChunk)));
  for (int64_t first = 0; first < records; first += kParticleChunk) {
    const int64_t n = std::min(records - first, kParticleChunk);
    if (!ReadWords(source, chunk.data(), static_cast<std::size_t>(n) * sizeof(Particle))) {
      return unreadable();
    }
    for (int64_t i = 0; i < n; ++i) {
      particles.Write(static_cast<int32_t>(first + i), chunk[static_cast<std::size_t>(i)]);
    }
  }

  // Cells the file does not cover are empty on the background; with equal grids the file covers
  // every pixel, so the pixel copy needs no filling first.
  const bool sameGrid = header->width == width && header->height == height;
  const std::size_t cellCount = world.PixelGrid.PixelCount();
  const auto pixels = std::make_unique_for_overwrite<uint32_t[]>(cellCount);
  if (!sameGrid) std::fill_n(pixels.get(), cellCount, static_cast<uint32_t>(options.BGRBGColor));
  CellStates cells(cellCount, CellEmpty);
  if (!ReadGrid(source, pixels.get(), width, height, header->width, header->height) ||
      !ReadGrid(source, cells.data(), width, height, header->width, header->height)) {
    return unreadable();
  }

  world.BarrierTable = std::move(barriers);
  world.StreamTable = std::move(streams);
  world.ParticleTable = std::move(particles);
  world.ParticleCount = header->count;
  std::copy_n(pixels.get(), cellCount, world.PixelGrid.Pixels());
  world.CellGrid = std::move(cells);
  options.PMax = header->capacity;

  if (!sameGrid) {
    // The cells of these grains were cropped away with the file's grid.
    ParticleTable& table = world.ParticleTable;
    for (int32_t slot = 1; slot <= header->count; ++slot) {
      const ParticlePosition at = table.Position(slot);
      if (table.IsLive(slot) && !world.Inside(at.x, at.y)) table.Kill(slot);
    }
  }
  LoadResult loaded{LoadStatus::Loaded, {}};
  loaded.repairedCells = RepairWorld(world, static_cast<uint32_t>(options.BGRBGColor));
  return loaded;
}

}  // namespace

LoadResult ReadGame(ByteSource& source, World& world, Options& options) {
  // The new tables are made before the old ones go; a machine short of memory for them keeps the
  // game it has.
  try {
    return ReadCheckedGame(source, world, options);
  } catch (const std::bad_alloc&) {
    return {LoadStatus::Invalid, "not enough memory to load it"};
  }
}

LoadResult LoadGame(const std::filesystem::path& path, World& world, Options& options) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) return {LoadStatus::NoFile, {}};
  if (!std::filesystem::is_regular_file(status)) return {LoadStatus::Invalid, "not a file"};
  FileSource source(path);
  if (!source.IsOpen()) return {LoadStatus::Invalid, "file could not be opened"};
  return ReadGame(source, world, options);
}

}  // namespace grainbox
