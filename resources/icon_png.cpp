// Renders an SVG file as a square PNG picture of a given size: the desktop's icons, made at build
// time from the program's own icon.
//   grainbox_icon_png SOURCE.svg SIZE TARGET.png

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <charconv>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SOURCE.svg SIZE TARGET.png\n", argv[0]);
    return 2;
  }
  int size = 0;
  const char* sizeEnd = argv[2] + std::strlen(argv[2]);
  if (std::from_chars(argv[2], sizeEnd, size).ptr != sizeEnd || size < 1 || size > 1024) {
    std::fprintf(stderr, "%s: the size must be a number from 1 to 1024\n", argv[0]);
    return 2;
  }
  // No display is needed to paint into a picture.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  if (!renderer.isValid()) {
    std::fprintf(stderr, "%s: %s is no SVG picture\n", argv[0], argv[1]);
    return 1;
  }
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  painter.end();
  if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "%s: %s could not be written\n", argv[0], argv[3]);
    return 1;
  }
  return 0;
}
