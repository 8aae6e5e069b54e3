// Encoding a picture for the clipboard.
#include "ui/clipboard_picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

namespace grainbox {

namespace {

// Puts one picture on the clipboard in three forms: an image object, and PNG and BMP bytes encoded
// through a memory buffer. A failed encoding gives an empty array, not partial bytes.
QByteArray Encoded(const QImage& picture, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, format)) return {};
  return bytes;
}

}  // namespace

void PutPictureOnClipboard(QClipboard& clipboard, const QImage& picture) {
  if (picture.isNull()) {
    clipboard.clear();
    return;
  }
  // Converted once, so all three forms start from the same pixels; Format_RGB32 carries no alpha
  // channel.
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  auto* data = new QMimeData;  // the clipboard takes ownership
  data->setImageData(image);
  data->setData(QStringLiteral("image/png"), Encoded(image, "PNG"));
  data->setData(QStringLiteral("image/bmp"), Encoded(image, "BMP"));
  clipboard.setMimeData(data);
}

}  // namespace grainbox
