// Decoding pictures with QImageReader, bounded before decoding, and sampling them at any scale.
#include "storage/image_import.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>
#include <cmath>
#include <system_error>

#include "world/rounding.h"

namespace grainbox {

struct ScaledImage::Source {
  QImage image;  // Format_ARGB32_Premultiplied: its colour bits are the picture drawn on black
};

ScaledImage::ScaledImage() = default;
ScaledImage::~ScaledImage() = default;
ScaledImage::ScaledImage(ScaledImage&&) noexcept = default;
ScaledImage& ScaledImage::operator=(ScaledImage&&) noexcept = default;

void ScaledImage::Fetch(int32_t i0, int32_t j0, int32_t cols, int32_t rows, uint32_t* out) const {
  const QImage& image = source_->image;
  const int64_t w0 = image.width();
  const int64_t h0 = image.height();
  // Nearest sampling: the source pixel under the centre of each scaled pixel.
  std::vector<int32_t> column(static_cast<std::size_t>(cols));
  for (int32_t c = 0; c < cols; ++c) {
    column[static_cast<std::size_t>(c)] =
        static_cast<int32_t>((2 * int64_t{i0 + c} + 1) * w0 / (2 * int64_t{width_}));
  }
  for (int32_t r = 0; r < rows; ++r) {
    const auto sourceRow =
        static_cast<int32_t>((2 * int64_t{j0 + r} + 1) * h0 / (2 * int64_t{height_}));
    const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(sourceRow));
    uint32_t* target = out + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols);
    for (int32_t c = 0; c < cols; ++c) {
      target[c] = line[column[static_cast<std::size_t>(c)]] & 0x00FFFFFFu;
    }
  }
}

namespace {

// A reader for a regular file only: a folder, a pipe or a device named like a picture is not
// read at all (a pipe could block the program).
bool OpenReader(const std::filesystem::path& path, QImageReader& reader) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  reader.setFileName(QString::fromStdString(path.string()));
  reader.setAllocationLimit(kPictureMemoryLimitMiB);
  reader.setAutoTransform(false);
  return reader.canRead();
}

// The size the file claims, when it is small enough to decode.
bool SizeWithinLimit(const QImageReader& reader) {
  const QSize size = reader.size();
  if (!size.isValid()) return true;  // not known beforehand: the allocation limit still holds
  const int64_t bytes = int64_t{size.width()} * size.height() * 4;
  return bytes <= int64_t{kPictureMemoryLimitMiB} * 1024 * 1024;
}

}  // namespace

ScaledImage LoadScaledImage(const std::filesystem::path& path, float scale) {
  ScaledImage result;
  QImageReader reader;
  if (!OpenReader(path, reader) || !SizeWithinLimit(reader)) return result;
  QImage image = reader.read();
  if (image.isNull()) return result;

  // The factor is a 32-bit float and the product is taken in it, as the scale button shows it.
  const double w = static_cast<double>(static_cast<float>(image.width()) * scale);
  const double h = static_cast<double>(static_cast<float>(image.height()) * scale);
  if (!(w >= 0.5 && h >= 0.5) || w * h > static_cast<double>(kMaxScaledPixels) * 1.01) {
    return result;
  }
  const int32_t width = RoundHalfEven(w);
  const int32_t height = RoundHalfEven(h);
  if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxScaledPixels) return result;

  image.convertTo(QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return result;
  result.source_ = std::make_unique<ScaledImage::Source>();
  result.source_->image = std::move(image);
  result.width_ = width;
  result.height_ = height;
  return result;
}

QImage LoadImageIcon(const std::filesystem::path& path) {
  QImageReader reader;
  if (!OpenReader(path, reader) || !SizeWithinLimit(reader)) return {};
  // Decoders that can scale while decoding (JPEG, SVG) then skip most of the work, which keeps a
  // toolbar of hundreds of pictures quick to build.
  const QSize size = reader.size();
  if (size.isValid() && !size.isEmpty()) {
    reader.setScaledSize(size.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio));
  }
  const QImage image = reader.read();
  if (image.isNull()) return {};
  // Fitted with its proportions kept, centred on a transparent tile.
  const QImage fitted =
      image.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QImage tile(kIconSide, kIconSide, QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::transparent);
  QPainter painter(&tile);
  painter.drawImage((kIconSide - fitted.width()) / 2, (kIconSide - fitted.height()) / 2, fitted);
  painter.end();
  return tile;
}

}  // namespace grainbox
