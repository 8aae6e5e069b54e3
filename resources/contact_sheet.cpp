// Renders contact sheets of the artwork (icons, cursors, pictures) for looking at it by eye.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>

namespace {

// Margin in pixels around and between the items of the sheets; the size sums below count it once
// per item and once more for the far edge.
constexpr int kGap = 8;
constexpr int kZoom = 4;

// File names without folder or extension. Their order is the order on the sheet, and the row count
// follows from the array's size, so a new name needs no other change.
const char* const kIconNames[] = {
    "xhelp",   "xsettings", "xdraw", "xerase",  "xsound", "xbarriers", "xcompact",
    "xxprint", "xrestart",  "xplay", "xplus",   "xminus", "xspout",    "xcutb",
    "xcutp",   "xopen",     "xsave", "xfolder", "xcut",   "ximage",    "xsand",
    "xoil",    "xwater",    "xseed", "xfire",   "xsalt",  "xlaser",    "xcloud",
    "xvirus",  "xselect",   "xcuti", "xzoom",   "logo",   "aaa"};

const char* const kCursorNames[] = {"xcurerase", "xcurdraw", "xcurspout", "xcurimage",
                                    "xcurselect"};

// The fill comes first because a new QImage holds uninitialised pixels. Rendering without a target
// rectangle stretches the drawing over the whole square image.
QImage RenderSvg(const QString& path, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer renderer(path);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

// Backgrounds the icons meet: a light toolbar, white, and a dark theme's toolbar; one sheet each.
const QColor kBackgrounds[] = {QColor(240, 240, 240), QColor(255, 255, 255), QColor(53, 57, 64)};

// `b` indexes kBackgrounds without a check, so it must be 0 to 2.
bool SaveIcons(const QString& dir, const QString& out, int b) {
  constexpr int kColumns = 8;
  const int count = static_cast<int>(std::size(kIconNames));
  // Rounds up so that a part-filled last row counts: 34 names in 8 columns give 41 / 8 = 5 rows.
  const int rows = (count + kColumns - 1) / kColumns;
  // Per background band: the 24 x 24 renders, then the same pixels enlarged four times.
  const int cell = 24 * kZoom + kGap;
  // With 5 rows this is 5 * 32 + 5 * 104 + 8 = 688; the last enlarged row starts at 584 and ends
  // at 680, which leaves the bottom margin.
  const int band = rows * (24 + kGap) + rows * cell + kGap;
  QImage sheet(kColumns * cell + kGap, band, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&sheet);
  {
    painter.fillRect(0, 0, sheet.width(), band, kBackgrounds[b]);
    for (int i = 0; i < count; ++i) {
      const QImage icon = RenderSvg(dir + "/icons/" + kIconNames[i] + ".svg", 24);
      const int col = i % kColumns;
      const int row = i / kColumns;
      painter.drawImage(kGap + col * cell, kGap + row * (24 + kGap), icon);
      const QRect big(kGap + col * cell, kGap + rows * (24 + kGap) + row * cell, 24 * kZoom,
                      24 * kZoom);
      // Enlarges the rendered pixels rather than the vector drawing, without smoothing, so each
      // pixel shows as a 4 x 4 block.
      painter.drawImage(big,
                        icon.scaled(big.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
  }
  painter.end();
  return sheet.save(out);
}

// Stops at the first cursor that can't be opened or decoded, and then writes no sheet.
bool SaveCursors(const QString& dir, const QString& out) {
  const int count = static_cast<int>(std::size(kCursorNames));
  const int cell = 32 * kZoom + kGap;
  QImage sheet(count * cell + kGap, 2 * (32 + kGap + cell) + kGap,
               QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&sheet);
  const QColor backs[] = {QColor(240, 240, 240), QColor(20, 20, 20)};
  for (int b = 0; b < 2; ++b) {
    const int top = b * (32 + kGap + cell);
    // The fill is one gap taller than the band's step of 176: the second band paints over the
    // first one's excess, and its own reaches the sheet's bottom edge at 360.
    painter.fillRect(0, top, sheet.width(), 32 + kGap + cell + kGap, backs[b]);
    for (int i = 0; i < count; ++i) {
      const QString path = dir + "/cursors/" + kCursorNames[i] + ".cur";
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) return false;
      const QByteArray bytes = file.readAll();
      const QImage cursor = QImage::fromData(bytes, "CUR").convertToFormat(QImage::Format_ARGB32);
      if (cursor.isNull() || bytes.size() < 14) {
        std::fprintf(stderr, "cannot decode %s\n", qPrintable(path));
        return false;
      }
      // In a CUR file the first directory entry holds the hot spot as little-endian 16-bit values
      // at bytes 10 and 12, hence the 14-byte minimum above.
      const int hx = qFromLittleEndian<quint16>(bytes.constData() + 10);
      const int hy = qFromLittleEndian<quint16>(bytes.constData() + 12);
      painter.drawImage(kGap + i * cell, top + kGap, cursor);
      const QRect big(kGap + i * cell, top + kGap + 32 + kGap, 32 * kZoom, 32 * kZoom);
      painter.fillRect(big, b == 0 ? QColor(225, 225, 225) : QColor(40, 40, 40));
      painter.drawImage(big,
                        cursor.scaled(big.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
      // The hot spot: a small green square outline around its enlarged pixel.
      painter.setPen(QColor(0, 200, 0));
      painter.setBrush(Qt::NoBrush);
      // The one-pixel pen draws just outside the enlarged pixel: for hx = 3 that pixel covers
      // columns 12 to 15 and the outline lies on 11 and 16. This scaling holds for 32 x 32
      // cursors.
      painter.drawRect(big.x() + hx * kZoom - 1, big.y() + hy * kZoom - 1, kZoom + 1, kZoom + 1);
    }
  }
  painter.end();
  return sheet.save(out);
}

// Works in two passes, since the sheet's size is known only once every picture is decoded. One
// unreadable picture ends the run without a sheet.
bool SavePictures(const QString& dir, const QString& out) {
  const QStringList files =
      QDir(dir + "/images").entryList({"*.png", "*.bmp", "*.jpg", "*.svg"}, QDir::Files);
  QList<QImage> images;
  int width = kGap;
  int height = 0;
  for (const QString& name : files) {
    QImageReader reader(dir + "/images/" + name);
    QImage image = reader.read();
    if (image.isNull()) {
      std::fprintf(stderr, "cannot decode %s: %s\n", qPrintable(name),
                   qPrintable(reader.errorString()));
      return false;
    }
    std::printf("%s: %d x %d\n", qPrintable(name), image.width(), image.height());
    images.append(image);
    width += image.width() + kGap;
    height = std::max(height, image.height());
  }
  // Top row: the pictures at their own size; bottom row: the 24 x 24 toolbar thumbnails.
  QImage sheet(std::max(width, 200), height + 24 * kZoom + 3 * kGap + 24 + kGap,
               QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(240, 240, 240));
  QPainter painter(&sheet);
  int x = kGap;
  int tx = kGap;
  for (const QImage& image : images) {
    // The red lies behind the whole picture, so it frames the edges by two pixels and also shows
    // through transparent parts.
    painter.fillRect(x - 2, kGap - 2, image.width() + 4, image.height() + 4, Qt::red);
    painter.drawImage(x, kGap, image);
    const QImage thumb = image.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const int ty = height + 2 * kGap;
    painter.drawImage(tx + (24 - thumb.width()) / 2, ty + (24 - thumb.height()) / 2, thumb);
    const QRect big(tx, ty + 24 + kGap, 24 * kZoom, 24 * kZoom);
    // Pads the thumbnail to a full square so that enlarging it keeps its proportions: a 48 x 24
    // picture becomes 24 x 12, set 6 rows down.
    QImage framed(24, 24, QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::transparent);
    // The temporary painter ends with this statement, before `framed` is read for scaling.
    QPainter(&framed).drawImage((24 - thumb.width()) / 2, (24 - thumb.height()) / 2, thumb);
    painter.drawImage(big,
                      framed.scaled(big.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    x += image.width() + kGap;
    tx += 24 * kZoom + kGap;
  }
  painter.end();
  return sheet.save(out);
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede the QGuiApplication, which picks its platform plugin when constructed. Offscreen
  // lets the tool run without a display; a value already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Checked after the application exists because Qt removes the options it recognises, such as
  // -platform, from argc and argv.
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s RESOURCES_DIR OUT_DIR\n", argv[0]);
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  const QString out = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(out);
  bool ok = SaveIcons(dir, out + "/icons.png", 0);
  // The call stands before `&& ok` so that an earlier failure doesn't skip the later sheets.
  ok = SaveIcons(dir, out + "/icons-white.png", 1) && ok;
  ok = SaveIcons(dir, out + "/icons-dark.png", 2) && ok;
  // Without this cursor file the sheet is left out and the exit code isn't affected.
  if (QFileInfo::exists(dir + "/cursors/xcurdraw.cur"))
    ok = SaveCursors(dir, out + "/cursors.png") && ok;
  ok = SavePictures(dir, out + "/pictures.png") && ok;
  return ok ? 0 : 1;
}
