// The playfield control.
#include "shell/playfield_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <cstring>

#include "display/selection_view.h"

namespace grainbox {

PlayfieldView::PlayfieldView(const PixelBuffer& buffer, QWidget* parent)
    : QWidget(parent),
      frame_(reinterpret_cast<const uchar*>(buffer.Pixels()), buffer.Width(), buffer.Height(),
             static_cast<qsizetype>(buffer.Width()) * 4, QImage::Format_RGB32),
      presented_(buffer.Width(), buffer.Height(), QImage::Format_RGB32),
      blank_(qRgb(0, 0, 0)) {
  presented_.fill(Qt::black);
  setFixedSize(buffer.Width(), buffer.Height());
  // The control handles no mouse event: each one goes on to the main window, in the window's
  // coordinates. It still takes part in finding the widget under the mouse, so the mode cursor
  // set on it shows over the playfield only.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAccessibleName("Playfield");
}

void PlayfieldView::Present() {
  blank_.reset();
  // Keep what is about to be shown: the part of the playfield inside the window.
  const QRect visible = visibleRegion().boundingRect() & rect();
  if (!visible.isEmpty()) {
    const qsizetype rowBytes = static_cast<qsizetype>(visible.width()) * 4;
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
      std::memcpy(presented_.scanLine(y) + static_cast<qsizetype>(visible.left()) * 4,
                  frame_.constScanLine(y) + static_cast<qsizetype>(visible.left()) * 4,
                  static_cast<std::size_t>(rowBytes));
    }
  }
  repaint();
}

void PlayfieldView::Blank(QRgb colour) {
  blank_ = colour;
  presented_.fill(colour);
  repaint();
}

void PlayfieldView::SetSelectionFrame(std::optional<QRect> frame) {
  const std::optional<QRect> old = selection_;
  selection_ = frame;
  // Only the frame's lines change on screen.
  if (old) update(old->adjusted(-1, -1, 1, 1));
  if (selection_) update(selection_->adjusted(-1, -1, 1, 1));
}

void PlayfieldView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect exposed = event->rect();
  if (blank_) {
    painter.fillRect(exposed, QColor::fromRgb(*blank_));
  } else if (selection_) {
    // While a frame is up the timer stands still: what is shown is the picture of the last
    // frame, whatever has been written into the buffer since.
    painter.drawImage(exposed.topLeft(), presented_, exposed);
  } else {
    painter.drawImage(exposed.topLeft(), frame_, exposed);
  }
  if (selection_) DrawSelectionFrame(painter, *selection_);
}

}  // namespace grainbox
