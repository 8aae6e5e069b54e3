// The playfield control.
#include "ui/playfield_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include "ui/selection_view.h"

namespace grainbox {

PlayfieldView::PlayfieldView(int width, int height, QWidget* parent)
    : QWidget(parent), black_(width, height, QImage::Format_RGB32), presented_(&black_) {
  black_.fill(Qt::black);
  setFixedSize(width, height);
  // The control handles no mouse event: each one goes on to the main window, in the window's
  // coordinates. It still takes part in finding the widget under the mouse, so the mode cursor
  // set on it shows over the playfield only.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAccessibleName("Playfield");
}

void PlayfieldView::Present(QImage& frame) {
  presented_ = &frame;
  repaint();
}

void PlayfieldView::Blank(QRgb colour) {
  presented_->fill(colour);
  repaint();
}

void PlayfieldView::SetSelectionFrame(std::optional<QRect> frame) {
  const std::optional<QRect> old = selection_;
  selection_ = frame;
  // Only the frame's lines change on screen.
  if (old) update(old->adjusted(-1, -1, 1, 1));
  if (selection_) update(selection_->adjusted(-1, -1, 1, 1));
}

void PlayfieldView::SetShapePreview(std::vector<QPolygon> polygons, QColor fill) {
  QRect changed;
  for (const QPolygon& polygon : shapePreview_) changed |= polygon.boundingRect();
  shapePreview_ = std::move(polygons);
  shapeFill_ = fill;
  for (const QPolygon& polygon : shapePreview_) changed |= polygon.boundingRect();
  if (!changed.isEmpty()) update(changed.adjusted(-2, -2, 2, 2));
}

void PlayfieldView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect exposed = event->rect();
  painter.drawImage(exposed.topLeft(), *presented_, exposed);
  if (selection_) DrawSelectionFrame(painter, *selection_);
  if (!shapePreview_.empty()) {
    painter.save();
    if (shapeFill_.alpha() > 0) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(shapeFill_);
    } else {
      // The selection frame's pen: visible over any ground.
      painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
      QPen pen(QColor(255, 0, 0));
      pen.setWidth(0);
      pen.setStyle(Qt::DashLine);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
    }
    for (const QPolygon& polygon : shapePreview_) painter.drawPolygon(polygon);
    painter.restore();
  }
}

}  // namespace grainbox
