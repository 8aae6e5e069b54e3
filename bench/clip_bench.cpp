// The clip encoder on full-size pictures: the time and the bytes of a frame at 1920 x 1080 for
// a fresh default game (four spouts pouring) and for an aged pile of 998,400 mixing grains, at
// libwebp's fastest lossless level and at the others worth weighing. Each iteration encodes one
// segment of the encoder (kClipSegmentFrames pictures of consecutive cycles), whole picture first,
// as a recording does; counters: bytes_per_frame, and the time per frame as items.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "clip/clip_encoder.h"
#include "clip/clip_file.h"
#include "world/emission.h"
#include "world/game_cycle.h"
#include "world/motion.h"
#include "world/null_host.h"
#include "world/options.h"
#include "world/random.h"
#include "world/world.h"

namespace grainbox {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr ClientExtent kExtent{kWidth, kHeight + PlayfieldTop, false};

enum class ClipScene { FreshGame, AgedPile };

using Pictures = std::vector<std::vector<uint32_t>>;

void TakePicture(const World& world, Pictures& pictures) {
  const uint32_t* pixels = world.PixelGrid.Pixels();
  std::vector<uint32_t> picture(world.PixelGrid.PixelCount());
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = pixels[i] | 0xFF000000u;
  pictures.push_back(std::move(picture));
}

// One segment's pictures of consecutive cycles, made once per scene.
const Pictures& ScenePictures(ClipScene scene) {
  static std::map<ClipScene, Pictures> made;
  Pictures& pictures = made[scene];
  if (!pictures.empty()) return pictures;
  Options options;
  options.PlayGame = 1;
  options.GameSpeed = 1;
  World world(kWidth, kHeight, 1000000);
  BuildKindTables(world, options);
  Random random(20270101);
  NullHost host(kExtent);
  GameClock clock;
  if (scene == ClipScene::FreshGame) {
    // A new game after 200 cycles: the spouts' streams reach well down the playfield.
    BuildFreshPlayfield(world, options, kExtent);
    for (int n = 0; n < 200; ++n) RunTimerTick(world, options, random, clock, host);
  } else {
    // 520 full rows of the four default colours on a barrier floor, mixed for 150 cycles.
    ClearPlayfield(world, options);
    constexpr uint32_t kColours[4] = {0xC2B280, 0x3B3131, 0x1E90FF, 0x6B8E23};
    for (int32_t x = 0; x < kWidth; ++x) {
      world.SetCell(x, kHeight - 1, CellBarrier);
      world.SetPixel(x, kHeight - 1, 0x0000FF);
    }
    int32_t slot = 0;
    for (int32_t y = kHeight - 2; y > kHeight - 2 - 520; --y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        ++slot;
        world.ParticleTable.Emit(slot, x, y, static_cast<int32_t>(kColours[slot % 4]), slot % 4);
        world.SetCell(x, y, slot);
        world.SetPixel(x, y, kColours[slot % 4]);
      }
    }
    world.ParticleCount = slot;
    for (int n = 0; n < 150; ++n) RunTimerTick(world, options, random, clock, host);
  }
  for (int k = 0; k < kClipSegmentFrames; ++k) {
    if (k > 0) RunTimerTick(world, options, random, clock, host);
    TakePicture(world, pictures);
  }
  return pictures;
}

void EncodeClip(benchmark::State& state, ClipScene scene) {
  const int level = static_cast<int>(state.range(0));
  const Pictures& pictures = ScenePictures(scene);
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::string name = "grainbox-clip-bench-" + std::to_string(getpid()) + ".webp";
  uint64_t bytes = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    std::string failure;
    std::unique_ptr<ClipFile> file = ClipFile::Create(folder, name, false, failure);
    if (!file) {
      state.SkipWithError(failure.c_str());
      return;
    }
    ClipEncoder encoder(kWidth, kHeight, *file, kMaxWebPFileBytes, level);
    for (std::size_t k = 0; k < pictures.size(); ++k) {
      if (!encoder.Add(pictures[k].data(), static_cast<int64_t>(k) * 25)) break;
    }
    if (!encoder.Finish(static_cast<int64_t>(pictures.size()) * 25)) {
      state.SkipWithError(encoder.Failure().c_str());
      return;
    }
    bytes += file->Size();
    frames += static_cast<int64_t>(pictures.size());
  }
  state.SetItemsProcessed(frames);
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(frames));
}

// Level 0 is the fastest lossless setting; the levels above trade time for bytes.
BENCHMARK_CAPTURE(EncodeClip, FreshGame, ClipScene::FreshGame)
    ->Name("Clip/FreshGame")
    ->ArgName("level")
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(EncodeClip, AgedPile, ClipScene::AgedPile)
    ->Name("Clip/AgedPile")
    ->ArgName("level")
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace grainbox
