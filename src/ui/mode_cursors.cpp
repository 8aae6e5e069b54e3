// Cursor files: a 6-byte header, then a directory of 16-byte entries (the hot spot stands where an
// icon file has its planes and bit count), each pointing at a bitmap or PNG image.
#include "ui/mode_cursors.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace grainbox {

namespace {

constexpr int kHeaderSize = 6;
constexpr int kEntrySize = 16;

uint16_t Word(const QByteArray& data, int at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(data[at]) |
                               (static_cast<uint8_t>(data[at + 1]) << 8));
}

}  // namespace

std::optional<QPoint> CursorHotSpot(const QByteArray& data) {
  if (data.size() < kHeaderSize + kEntrySize) return std::nullopt;
  if (Word(data, 0) != 0 || Word(data, 2) != 2 || Word(data, 4) == 0) return std::nullopt;
  return QPoint(Word(data, kHeaderSize + 4), Word(data, kHeaderSize + 6));
}

std::optional<QCursor> CursorFromData(const QByteArray& data) {
  const std::optional<QPoint> hotSpot = CursorHotSpot(data);
  if (!hotSpot) return std::nullopt;
  // Qt's icon decoder reads the same layout under type 1; the image is decoded from memory.
  QByteArray asIcon = data;
  asIcon[2] = 1;
  QBuffer buffer(&asIcon);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  reader.setAllocationLimit(16);
  const QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  const QPoint spot(std::min(hotSpot->x(), image.width() - 1),
                    std::min(hotSpot->y(), image.height() - 1));
  return QCursor(QPixmap::fromImage(image), spot.x(), spot.y());
}

ModeCursors LoadCursors(const QString& folder) {
  ModeCursors result;
  for (std::size_t k = 0; k < kCursorNames.size(); ++k) {
    QFile file(folder + QLatin1Char('/') + QLatin1String(kCursorNames[k]) + QStringLiteral(".cur"));
    // Cursor files are a few kilobytes; anything far larger is not one of ours.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20)) continue;
    result.cursors[k] = CursorFromData(file.readAll());
  }
  return result;
}

CursorChoice PlayfieldCursorChoice(const Options& options) {
  if (options.CustomCursors == 0) return CursorChoice::Default;
  if (options.ActionMode < ModeErase || options.ActionMode > ModeSelect) return CursorChoice::Keep;
  return CursorChoice::Mode;
}

QCursor ModeCursor(const ModeCursors& cursors, int32_t mode) {
  if (mode < ModeErase || mode > ModeSelect) return QCursor(Qt::ArrowCursor);
  const std::optional<QCursor>& cursor =
      cursors.cursors[static_cast<std::size_t>(mode - ModeErase)];
  return cursor ? *cursor : QCursor(Qt::BlankCursor);
}

}  // namespace grainbox
