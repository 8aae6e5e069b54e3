// The playfield control.
#include "shell/playfield_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <cstring>

namespace grainbox {

PlayfieldView::PlayfieldView(int32_t width, int32_t height, QWidget* parent)
    : QWidget(parent), presented_(width, height, QImage::Format_RGB32) {
  presented_.fill(Qt::black);
  setFixedSize(width, height);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAccessibleName("Playfield");
}

void PlayfieldView::Present(const PixelBuffer& buffer) {
  // The buffer's pixels are 0x00RRGGBB words without row padding, the layout of an RGB32 image
  // whose rows are exactly W words: one block copy, no conversion.
  const std::size_t bytes = buffer.PixelCount() * sizeof(uint32_t);
  if (buffer.Width() == presented_.width() && buffer.Height() == presented_.height() &&
      static_cast<std::size_t>(presented_.sizeInBytes()) == bytes) {
    std::memcpy(presented_.bits(), buffer.Pixels(), bytes);
  }
  repaint();
}

void PlayfieldView::Blank(QRgb colour) {
  presented_.fill(colour);
  repaint();
}

void PlayfieldView::SetSelectionFrame(std::optional<QRect> frame) {
  const std::optional<QRect> old = frame_;
  frame_ = frame;
  // Only the frame's lines change on screen.
  if (old) update(old->adjusted(-1, -1, 1, 1));
  if (frame_) update(frame_->adjusted(-1, -1, 1, 1));
}

void PlayfieldView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect exposed = event->rect();
  painter.drawImage(exposed.topLeft(), presented_, exposed);
  if (frame_) {
    QPen pen(Qt::red);
    pen.setStyle(Qt::DashLine);
    pen.setWidth(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(*frame_);
  }
}

}  // namespace grainbox
