// Picture decoding for the picture toolbar and the import: thumbnails of a folder of 300
// pictures (the toolbar is built from them at start), one import's decode of a 1920 x 1080
// file, beside the stamp in pen_bench, and a decompression bomb (a 73 KB PNG of 5000 x 5000
// black pixels) as a thumbnail, which is refused on its header, and as a stamp, which decodes it.
#include <benchmark/benchmark.h>

#ifdef GRAINBOX_BENCH_IMPORT
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "ui/picture_decoder.h"

namespace grainbox {
namespace {

constexpr int kPictureCount = 300;

// A folder of pictures of 640 x 480, half PNG and half JPEG.
struct PictureFolder {
  QTemporaryDir folder;
  std::vector<std::string> paths;

  PictureFolder() {
    QImage image(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x & 255, y & 255, 90));
    }
    for (int k = 0; k < kPictureCount; ++k) {
      const QString path =
          folder.filePath(QStringLiteral("p%1.%2").arg(k).arg(k % 2 ? "jpg" : "png"));
      image.save(path);
      paths.push_back(path.toStdString());
    }
  }
};

void BM_ToolbarThumbnails(benchmark::State& state) {
  const PictureFolder pictures;
  for (auto _ : state) {
    for (const std::string& path : pictures.paths) {
      benchmark::DoNotOptimize(LoadImageIcon(path));
    }
  }
  state.SetItemsProcessed(state.iterations() * kPictureCount);
  state.SetLabel("300 pictures of 640 x 480, PNG and JPEG");
}
BENCHMARK(BM_ToolbarThumbnails)->Name("Import/ToolbarThumbnails300")->Unit(benchmark::kMillisecond);

void BM_DecodeForImport(benchmark::State& state) {
  QTemporaryDir folder;
  QImage image(1920, 1080, QImage::Format_RGB32);
  image.fill(qRgb(10, 200, 30));
  const QString path = folder.filePath(QStringLiteral("big.png"));
  image.save(path);
  for (auto _ : state) {
    const ScaledImage scaled = LoadScaledImage(path.toStdString(), 1.0f);
    benchmark::DoNotOptimize(scaled.Width());
  }
  state.SetLabel("a 1920 x 1080 PNG at 100 %");
}
BENCHMARK(BM_DecodeForImport)->Name("Import/DecodePicture1920x1080")->Unit(benchmark::kMillisecond);

// One bomb file for both benchmarks, made once.
const std::string& BombPath() {
  static QTemporaryDir folder;
  static const std::string path = [] {
    QImage image(5000, 5000, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    const QString file = folder.filePath(QStringLiteral("bomb.png"));
    image.save(file);
    return file.toStdString();
  }();
  return path;
}

void BM_BombThumbnail(benchmark::State& state) {
  const std::string& path = BombPath();
  for (auto _ : state) benchmark::DoNotOptimize(LoadImageIcon(path));
  state.SetLabel("5000 x 5000 black PNG: refused on its header");
}
BENCHMARK(BM_BombThumbnail)->Name("Import/BombThumbnail")->Unit(benchmark::kMillisecond);

void BM_BombStamp(benchmark::State& state) {
  const std::string& path = BombPath();
  for (auto _ : state) {
    const ScaledImage scaled = LoadScaledImage(path, 1.0f);
    benchmark::DoNotOptimize(scaled.Width());
  }
  state.SetLabel("5000 x 5000 black PNG at 100 %: decoded whole");
}
BENCHMARK(BM_BombStamp)->Name("Import/BombStampDecode")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace grainbox
#endif
