// Grabbing a window's picture from the screen.
#include "ui/window_capture.h"

#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "ui/clipboard_picture.h"
#include "ui/frame_placement.h"

namespace grainbox {

namespace {

// The caption band's height when the window manager tells nothing about the frame.
constexpr int kFallbackCaptionHeight = 24;

QImage ClientUnderCaption(QWidget* window) {
  // In the device pixels of the window's screen, as the client's own picture comes; the painter
  // works in the window's logical pixels.
  const QImage client = window->grab().toImage();
  const qreal ratio = client.devicePixelRatio();
  const int band =
      std::max(window->geometry().y() - window->frameGeometry().y(), kFallbackCaptionHeight);
  QImage picture(client.width(), client.height() + qRound(band * ratio), QImage::Format_RGB32);
  picture.setDevicePixelRatio(ratio);
  picture.fill(window->palette().color(QPalette::Highlight));
  QPainter painter(&picture);
  painter.setPen(window->palette().color(QPalette::HighlightedText));
  painter.drawText(QRect(6, 0, window->width() - 12, band), Qt::AlignVCenter | Qt::AlignLeft,
                   window->windowTitle());
  painter.drawImage(QPointF(0, band), client);
  return picture;
}

}  // namespace

QImage GrabWindowPicture(QWidget* window) {
  const QRect frame = window->frameGeometry();
  QScreen* screen = window->screen();
  // Where windows have no known place (Wayland), nothing says where on the screen to read, and
  // the compositor gives no client the screen's pixels anyway.
  if (screen != nullptr && frame != window->geometry() && WindowPositionsAreKnown()) {
    // The screen's own window (0) read at the frame's place, in the screen's coordinates: what
    // the screen shows there, caption and frame included. On a scaled screen the picture has
    // the screen's device pixels, its size in logical pixels the frame's.
    const QPoint at = frame.topLeft() - screen->geometry().topLeft();
    const QPixmap shot = screen->grabWindow(0, at.x(), at.y(), frame.width(), frame.height());
    if (!shot.isNull() && shot.deviceIndependentSize().toSize() == frame.size()) {
      return shot.toImage();
    }
  }
  return ClientUnderCaption(window);
}

void CaptureWindowToClipboard(QClipboard& clipboard, QWidget* window) {
  if (window == nullptr) return;
  PutPictureOnClipboard(clipboard, GrabWindowPicture(window));
}

}  // namespace grainbox
