// The PNG writer: Qt Gui's image writer, which needs no display.
#include "render.h"

#ifdef GRAINBOX_TOOL_PNG
#include <QImage>
#include <QString>
#endif

namespace grainbox::tool {

bool WritePng(const World& world, const std::filesystem::path& path, std::string& error) {
#ifdef GRAINBOX_TOOL_PNG
  // Pixel values are 0x00RRGGBB words, which is QImage's RGB32 with the unused byte ignored; the
  // image wraps the grid without copying it.
  const QImage image(reinterpret_cast<const uchar*>(world.PixelGrid.Pixels()), world.Width(),
                     world.Height(), static_cast<qsizetype>(world.Width()) * 4,
                     QImage::Format_RGB32);
  if (!image.save(QString::fromStdString(path.string()), "PNG")) {
    error = "could not write the picture";
    return false;
  }
  return true;
#else
  (void)world;
  (void)path;
  error = "this build has no PNG writer (it was built without Qt)";
  return false;
#endif
}

}  // namespace grainbox::tool
