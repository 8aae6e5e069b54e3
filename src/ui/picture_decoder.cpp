// Decoding pictures from memory with QImageReader, bounded before and while decoding, and
// sampling them at any scale.
#include "ui/picture_decoder.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "storage/picture_file.h"
#include "storage/svg_check.h"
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

// The file's bytes as the decoders read them: a read after the budget is spent fails, which
// stops most decoders at once (they read as they decode).
class BudgetedBuffer final : public QBuffer {
 public:
  BudgetedBuffer(QByteArray bytes, const DecodeBudget& budget)
      : bytes_(std::move(bytes)), budget_(budget) {
    setBuffer(&bytes_);
    open(QIODevice::ReadOnly);
  }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (budget_.Spent()) return -1;
    return QBuffer::readData(data, maxSize);
  }

 private:
  QByteArray bytes_;
  DecodeBudget budget_;
};

// A picture file in memory with a reader over it for the one format its bytes show, or nothing
// when the file is not a readable picture. The format is taken from the content alone, so an SVG
// document is checked whatever its file is called.
struct OpenPicture {
  std::unique_ptr<BudgetedBuffer> bytes;
  std::unique_ptr<QImageReader> reader;
};

std::optional<OpenPicture> OpenReader(const std::filesystem::path& path,
                                      const DecodeBudget& budget) {
  PictureFileBytes file = ReadPictureFile(path);
  if (file.status != PictureReadStatus::Read || file.bytes.empty()) return std::nullopt;
  OpenPicture picture;
  picture.bytes = std::make_unique<BudgetedBuffer>(QByteArray::fromStdString(file.bytes), budget);
  const QByteArray format = QImageReader::imageFormat(picture.bytes.get());
  if (format.isEmpty()) return std::nullopt;
  if ((format == "svg" || format == "svgz") && !SvgIsSelfContained(file.bytes)) {
    return std::nullopt;
  }
  picture.bytes->seek(0);
  picture.reader = std::make_unique<QImageReader>(picture.bytes.get(), format);
  // Only that format's decoder: no other may take the bytes past the check.
  picture.reader->setAutoDetectImageFormat(false);
  picture.reader->setAllocationLimit(kPictureMemoryLimitMiB);
  picture.reader->setAutoTransform(false);
  if (!picture.reader->canRead()) return std::nullopt;
  return picture;
}

// The size the file claims, when it is small enough to decode.
bool SizeWithinLimit(const QImageReader& reader) {
  const QSize size = reader.size();
  if (!size.isValid()) return true;  // not known beforehand: the allocation limit still holds
  const int64_t bytes = int64_t{size.width()} * size.height() * 4;
  return bytes <= int64_t{kPictureMemoryLimitMiB} * 1024 * 1024;
}

}  // namespace

ScaledImage LoadScaledImage(const std::filesystem::path& path, float scale,
                            const DecodeBudget& budget) {
  ScaledImage result;
  std::optional<OpenPicture> picture = OpenReader(path, budget);
  if (!picture || !SizeWithinLimit(*picture->reader)) return result;
  QImage image = picture->reader->read();
  // A decode stopped by its budget may have left part of a picture: none of it is used.
  if (image.isNull() || budget.Spent()) return result;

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

QImage LoadImageIcon(const std::filesystem::path& path, const DecodeBudget& budget) {
  std::optional<OpenPicture> picture = OpenReader(path, budget);
  if (!picture || !SizeWithinLimit(*picture->reader)) return {};
  QImageReader& reader = *picture->reader;
  // Decoders that can scale while decoding (JPEG, SVG) then skip most of the work, which keeps a
  // toolbar of hundreds of pictures quick to build; the others decode every pixel.
  // (The PNG decoder takes a scaled size too, but only scales what it has decoded whole.)
  const QSize size = reader.size();
  if (size.isValid() && !size.isEmpty()) {
    const QByteArray format = reader.format();
    const bool shrinksWhileDecoding = format == "jpeg" || format == "svg" || format == "svgz";
    if (!shrinksWhileDecoding &&
        int64_t{size.width()} * size.height() > kMaxThumbnailSourcePixels) {
      return {};
    }
    // A side that would round to 0 (a picture 4096 x 1) keeps one pixel.
    const QSize fitted = size.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio);
    reader.setScaledSize(QSize(std::max(fitted.width(), 1), std::max(fitted.height(), 1)));
  }
  const QImage image = reader.read();
  if (image.isNull() || budget.Spent()) return {};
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
