// The zoom window: a widget that paints its own snapshot.
#include "ui/zoom_view.h"

#include <QFile>
#include <QIcon>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "ui/frame_placement.h"
#include "world/world.h"

namespace grainbox {

namespace {

// Shows a fixed enlargement of part of the presented picture. OpenZoomView has ZoomSnapshot cut
// out and stretch the square, then hands the result to a window that keeps it and repaints from it
// alone. Later changes to the game's picture therefore do not reach an open window, and the window
// deletes itself when closed.
class ZoomWindow final : public QWidget {
 public:
  ZoomWindow(QWidget* owner, QImage snapshot)
      : QWidget(owner, Qt::Window), snapshot_(std::move(snapshot)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("Zoom"));
    if (QFile::exists(QStringLiteral(":/icons/xzoom.svg"))) {
      setWindowIcon(QIcon(QStringLiteral(":/icons/xzoom.svg")));
    }
    setFixedSize(kZoomClientSide, kZoomClientSide);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.drawImage(event->rect(), snapshot_, event->rect());
  }

 private:
  QImage snapshot_;
};

}  // namespace

QImage ZoomSnapshot(const QImage& presented, QPoint centre) {
  // The 101 x 101 source square, black where it leaves the picture.
  QImage square(kZoomSourceSide, kZoomSourceSide, QImage::Format_RGB32);
  square.fill(Qt::black);
  // Half of 101 rounds down to 50, so the centre has 50 cells on either side: x = 200 covers 150
  // to 250.
  const QRect source(centre.x() - kZoomSourceSide / 2,
                     centre.y() - PlayfieldTop - kZoomSourceSide / 2, kZoomSourceSide,
                     kZoomSourceSide);
  const QRect inside = source.intersected(presented.rect());
  if (!inside.isEmpty()) {
    QPainter painter(&square);
    // The offset keeps the centre in place at an edge: for x = 10 the source starts at -40, so the
    // picture is drawn from column 40 and the columns before it stay black.
    painter.drawImage(inside.topLeft() - source.topLeft(), presented, inside);
  }
  // Nearest-neighbour stretch to 401 x 401, of which the client area shows the first 400.
  const QImage stretched = square.scaled(kZoomTargetSide, kZoomTargetSide, Qt::IgnoreAspectRatio,
                                         Qt::FastTransformation);
  return stretched.copy(0, 0, kZoomClientSide, kZoomClientSide);
}

QWidget* OpenZoomView(QWidget* mainWindow, const QImage& presented, QPoint clientPoint) {
  auto* window = new ZoomWindow(mainWindow, ZoomSnapshot(presented, clientPoint));
  // Placed before it is shown, so it does not appear elsewhere first.
  PlaceFrameAt(*window, mainWindow->frameGeometry().topLeft() + QPoint(100, 100));
  window->show();
  return window;
}

}  // namespace grainbox
