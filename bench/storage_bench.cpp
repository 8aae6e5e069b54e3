// Saving and loading a full-size game beside a plain write and read of the same number of bytes,
// all in one run, so that the storage cost reads as a ratio to what the disk and memory allow.
//
// The world: a 1920 x 1080 grid with 1,000,000 particle records in use, about 72.6 MB on disk.
// SaveGame writes a temporary file, flushes it to the disk and renames it over the old one; its
// baseline PlainWrite writes the same bytes as one block and flushes them to the disk too. The
// "Unsynced" pair leaves the flush out, to show the cost of the format alone. LoadGame reads a
// file that is in the page cache into new tables; PlainRead reads it into a buffer made once,
// PlainReadNewBuffer into new memory each time, as a load must (its old world stays intact until
// the new one is complete).
//
// ReadSettings/N: what a start and an exit do with the settings file, bar the write to the
// disk: the bounded read, the options read from it and written back into it. N = 0 is the file
// the program writes; N = 1 and 2 are hostile files at the read's bound of kMaxIniFileBytes (1
// MiB), one of blank lines and one of "[All]" lines, to read as ratios to N = 0.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "storage/file_io.h"
#include "storage/game_file.h"
#include "storage/ini_file.h"
#include "storage/settings.h"
#include "support/scratch_folder.h"
#include "world/emission.h"
#include "world/world.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace grainbox {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kParticles = 1000000;

// The world once per run: every record in use, a third of them dead, the grids varied.
const World& BenchWorld() {
  static const World world = [] {
    Options options;
    options.PMax = kParticles;
    World made(kWidth, kHeight, 0);
    ClearPlayfield(made, options);
    std::mt19937 random(5);
    for (int32_t slot = 1; slot <= kParticles; ++slot) {
      const int32_t x = slot % kWidth;
      const int32_t y = (slot / kWidth) % kHeight;
      made.ParticleTable.Emit(slot, x, y, static_cast<int32_t>(random() & 0xFFFFFF), slot % 9);
      if (slot % 3 == 0) {
        made.ParticleTable.Kill(slot);
      } else {
        made.SetCell(x, y, slot);
        made.SetPixel(x, y, static_cast<uint32_t>(slot));
      }
    }
    made.ParticleCount = kParticles;
    return made;
  }();
  return world;
}

std::filesystem::path BenchFile(const char* name) {
  // One folder for the run's files, removed when the run ends.
  static const testing::ScratchFolder folder;
  return folder.Path() / name;
}

uint64_t GameBytes() {
  const World& world = BenchWorld();
  return GameFileLength({world.ParticleTable.Capacity(), world.ParticleCount, kWidth, kHeight,
                         static_cast<int32_t>(world.BarrierTable.size()) - 1,
                         static_cast<int32_t>(world.StreamTable.size()) - 1});
}

void FlushToDisk(std::FILE* file) {
  std::fflush(file);
#ifndef _WIN32
  fsync(fileno(file));
#endif
}

class FileSink final : public ByteSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool Write(const void* data, std::size_t size) override {
    return std::fwrite(data, 1, size, file_) == size;
  }

 private:
  std::FILE* file_;
};

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * GameBytes()));
}

void BM_SaveGame(benchmark::State& state) {
  const World& world = BenchWorld();
  const auto path = BenchFile("save.gam");
  for (auto _ : state) {
    if (!SaveGame(path, world)) state.SkipWithError("SaveGame failed");
  }
  SetBytes(state);
}

void BM_PlainWrite(benchmark::State& state) {
  const std::vector<unsigned char> bytes(GameBytes(), 0x5A);
  const auto path = BenchFile("plain.bin");
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    FlushToDisk(file);
    std::fclose(file);
  }
  SetBytes(state);
}

void BM_SaveGameUnsynced(benchmark::State& state) {
  const World& world = BenchWorld();
  const auto path = BenchFile("unsynced.gam");
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FileSink sink(file);
    if (!WriteGame(sink, world)) state.SkipWithError("WriteGame failed");
    std::fclose(file);
  }
  SetBytes(state);
}

void BM_PlainWriteUnsynced(benchmark::State& state) {
  const std::vector<unsigned char> bytes(GameBytes(), 0x5A);
  const auto path = BenchFile("plain-unsynced.bin");
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  SetBytes(state);
}

void BM_LoadGame(benchmark::State& state) {
  const auto path = BenchFile("load.gam");
  if (!SaveGame(path, BenchWorld())) state.SkipWithError("SaveGame failed");
  World world(kWidth, kHeight, 0);
  Options options;
  for (auto _ : state) {
    if (LoadGame(path, world, options).status != LoadStatus::Loaded) {
      state.SkipWithError("LoadGame failed");
    }
    benchmark::DoNotOptimize(world.ParticleTable.Hot());
  }
  SetBytes(state);
}

void BM_PlainRead(benchmark::State& state) {
  const auto path = BenchFile("load.gam");
  if (!SaveGame(path, BenchWorld())) state.SkipWithError("SaveGame failed");
  const std::size_t size = GameBytes();
  // One buffer for every iteration, touched once beforehand: the baseline pays for moving the
  // bytes only, while loading also builds new tables each time.
  const auto buffer = std::make_unique<unsigned char[]>(size);
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (std::fread(buffer.get(), 1, size, file) != size) state.SkipWithError("short read");
    std::fclose(file);
    benchmark::DoNotOptimize(buffer.get());
  }
  SetBytes(state);
}

void BM_PlainReadNewBuffer(benchmark::State& state) {
  const auto path = BenchFile("load.gam");
  if (!SaveGame(path, BenchWorld())) state.SkipWithError("SaveGame failed");
  const std::size_t size = GameBytes();
  for (auto _ : state) {
    // New memory each time, as loading needs for its new tables: the system supplies the pages.
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(size);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (std::fread(buffer.get(), 1, size, file) != size) state.SkipWithError("short read");
    std::fclose(file);
    benchmark::DoNotOptimize(buffer.get());
  }
  SetBytes(state);
}

void BM_ReadSettings(benchmark::State& state) {
  const WindowPlacement window{400, 400, 680, 600, false, false};
  std::string text;
  if (state.range(0) == 0) {
    IniFile file;
    WriteSettings(file, Options(), window);
    text = file.Text();
  } else {
    const std::string line = state.range(0) == 1 ? "\n" : "[All]\n";
    while (text.size() + line.size() <= kMaxIniFileBytes) text += line;
  }
  const auto path = BenchFile("grainbox.ini");
  testing::WriteText(path, text);
  for (auto _ : state) {
    SettingsFile settings = ReadSettingsFile(path);
    if (!settings.problem.empty()) state.SkipWithError("the settings file was not read");
    Options options;
    ReadSettings(settings.file, options, kWidth, kHeight);
    WriteSettings(settings.file, options, window);
    benchmark::DoNotOptimize(settings.file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveGameUnsynced)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWriteUnsynced)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadNewBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSettings)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace grainbox
