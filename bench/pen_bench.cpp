// The mouse's heaviest strokes on a full-size playfield holding a 1,000,000-grain pile, each
// beside one motion-step cycle of the same pile, so that a stroke reads as a share of a tick:
// a full-width pen stroke of width 50, an eraser pass of width 50 across the pile (one step
// per pixel of the way), and a 1920 x 1080 picture stamped at 100 %.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "world/barriers.h"
#include "world/emission.h"
#include "world/image_stamp.h"
#include "world/motion.h"
#include "world/null_host.h"
#include "world/random.h"
#include "world/world.h"

#ifdef GRAINBOX_BENCH_IMPORT
#include <QImage>
#include <QTemporaryDir>

#include "ui/picture_decoder.h"
#endif

namespace grainbox {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kCapacity = 1000000;
constexpr int32_t kPileRows = 520;  // 998,400 grains from the floor up
constexpr ClientExtent kExtent{kWidth, kHeight + PlayfieldTop, false};
constexpr int32_t kPenWidth = 50;

struct Pile {
  Options options;
  World world{kWidth, kHeight, kCapacity};

  Pile() {
    options.PMax = kCapacity;
    options.PlaySounds = 0;
    ClearPlayfield(world, options);
    for (int32_t x = 0; x < kWidth; ++x) world.SetCell(x, kHeight - 1, CellBarrier);
    int32_t slot = 0;
    for (int32_t y = kHeight - 2; y > kHeight - 2 - kPileRows; --y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        world.ParticleTable.Emit(++slot, x, y, 0xC2B280, 0);
        world.SetCell(x, y, slot);
        world.SetPixel(x, y, 0xC2B280);
      }
    }
    world.ParticleCount = slot;
  }
};

// Client row in the middle of the pile.
constexpr int32_t kPileClientRow = PlayfieldTop + kHeight - 2 - kPileRows / 2;

void BM_MotionCycle(benchmark::State& state) {
  Pile pile;
  Random random(20261221);
  for (auto _ : state) {
    MoveParticles(pile.world, pile.options, random, kExtent);
    AddParticles(pile.world, pile.options, random);
  }
  state.SetLabel("the tick's cycle, for comparison");
}

// The stroke goes over the same cells every iteration: the first kills the grains there, the
// later ones write barrier over barrier, which costs the same writes.
void BM_PenStroke(benchmark::State& state) {
  Pile pile;
  NullHost host(kExtent);
  pile.options.ActionMode = ModeDraw;
  pile.options.PenWidth = kPenWidth;
  for (auto _ : state) {
    PenState pen;
    CutOrDraw(pile.world, pen, pile.options, host, 1, kPileClientRow, 0);
    CutOrDraw(pile.world, pen, pile.options, host, kWidth - 1, kPileClientRow, 0);
  }
}

void BM_EraserPass(benchmark::State& state) {
  Pile pile;
  NullHost host(kExtent);
  pile.options.ActionMode = ModeErase;
  pile.options.PenWidth = kPenWidth;
  for (auto _ : state) {
    PenState pen;
    for (int32_t x = kPenWidth / 2 + 1; x < kWidth; ++x) {
      CutOrDraw(pile.world, pen, pile.options, host, x, kPileClientRow, 0);
    }
  }
  state.SetLabel("one step per pixel, 51 x 51 cells each");
}

std::vector<uint32_t> PicturePixels() {
  std::vector<uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  for (std::size_t k = 0; k < pixels.size(); ++k) {
    pixels[k] = (k % 7 == 0) ? 0 : static_cast<uint32_t>(k * 2654435761u) & 0xFFFFFFu;
  }
  return pixels;
}

void BM_StampPicture(benchmark::State& state) {
  Pile pile;
  const StampBuffer picture(kWidth, kHeight, PicturePixels());
  for (auto _ : state) {
    StampImage(pile.world, picture, kWidth / 2, PlayfieldTop + kHeight / 2);
  }
  state.SetLabel("pixels in memory");
}

#ifdef GRAINBOX_BENCH_IMPORT
// The same stamp from a decoded picture file, sampled while stamping.
void BM_StampScaledPicture(benchmark::State& state) {
  Pile pile;
  const std::vector<uint32_t> pixels = PicturePixels();
  const QImage image(reinterpret_cast<const uchar*>(pixels.data()), kWidth, kHeight,
                     QImage::Format_RGB32);
  const QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("pen.png"));
  image.save(path);
  const ScaledImage picture = LoadScaledImage(path.toStdString(), 1.0f);
  if (picture.Width() != kWidth) {
    state.SkipWithError("the picture did not load");
    return;
  }
  for (auto _ : state) {
    StampImage(pile.world, picture, kWidth / 2, PlayfieldTop + kHeight / 2);
  }
  state.SetLabel("decoded file sampled at 100 %");
}
BENCHMARK(BM_StampScaledPicture)
    ->Name("Pen/StampScaledPicture1920x1080")
    ->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_MotionCycle)->Name("Pen/MotionCycle1MGrains")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PenStroke)->Name("Pen/FullWidthStrokeWidth50")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EraserPass)->Name("Pen/EraserPassWidth50")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StampPicture)->Name("Pen/StampPicture1920x1080")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace grainbox
