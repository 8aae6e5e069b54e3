// The selection frame and the copied picture.
#include "ui/selection_view.h"

#include <QClipboard>
#include <QPainter>
#include <QPen>

#include "ui/clipboard_picture.h"
#include "world/world.h"

namespace grainbox {

QRect SelectionFrameRect(QPoint corner1, QPoint corner2) {
  const SelectedArea area = SelectionArea(corner1.x(), corner1.y(), corner2.x(), corner2.y());
  return QRect(QPoint(area.x1, area.y1 - PlayfieldTop), QPoint(area.x2, area.y2 - PlayfieldTop));
}

void DrawSelectionFrame(QPainter& painter, const QRect& frame) {
  painter.save();
  // NOT-XOR of the red pen with what is under it: cyan over the black background, and a colour
  // other than the one below over any ground, so the frame shows wherever it lies. The dash's
  // gaps leave the pixels as they are.
  painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
  QPen pen(QColor(255, 0, 0));
  pen.setWidth(0);  // cosmetic: one device pixel whatever the transformation
  pen.setStyle(Qt::DashLine);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QRect r = frame.normalized();
  // QPainter's outline of a w x h rectangle covers w + 1 columns: both corners are on it.
  painter.drawRect(QRect(r.topLeft(), QSize(r.width() - 1, r.height() - 1)));
  painter.restore();
}

QImage SelectionPicture(const QImage& presented, const SelectedArea& area) {
  const CellRect cells = ClipToPlayfield(area, presented.width(), presented.height());
  if (cells.Empty()) return {};
  return presented.copy(cells.left, cells.top, cells.Width(), cells.Height())
      .convertToFormat(QImage::Format_RGB32);
}

void CopySelection(QClipboard& clipboard, const QImage& presented, const SelectedArea& area) {
  PutPictureOnClipboard(clipboard, SelectionPicture(presented, area));
}

}  // namespace grainbox
