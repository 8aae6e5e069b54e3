// Grabbing a window's picture from the screen.
#include "ui/window_capture.h"

#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "ui/clipboard_picture.h"

namespace grainbox {

namespace {

// The caption band's height when the window manager tells nothing about the frame.
constexpr int kFallbackCaptionHeight = 24;

QImage ClientUnderCaption(QWidget* window) {
  const QImage client = window->grab().toImage();
  const int band =
      std::max(window->geometry().y() - window->frameGeometry().y(), kFallbackCaptionHeight);
  QImage picture(client.width(), client.height() + band, QImage::Format_RGB32);
  picture.fill(window->palette().color(QPalette::Highlight));
  QPainter painter(&picture);
  painter.setPen(window->palette().color(QPalette::HighlightedText));
  painter.drawText(QRect(6, 0, client.width() - 12, band), Qt::AlignVCenter | Qt::AlignLeft,
                   window->windowTitle());
  painter.drawImage(0, band, client);
  return picture;
}

}  // namespace

QImage GrabWindowPicture(QWidget* window) {
  const QRect frame = window->frameGeometry();
  QScreen* screen = window->screen();
  if (screen != nullptr && frame != window->geometry()) {
    // The screen's own window (0) read at the frame's place, in the screen's coordinates: what
    // the screen shows there, caption and frame included.
    const QPoint at = frame.topLeft() - screen->geometry().topLeft();
    const QPixmap shot = screen->grabWindow(0, at.x(), at.y(), frame.width(), frame.height());
    if (!shot.isNull() && shot.size() == frame.size()) return shot.toImage();
  }
  return ClientUnderCaption(window);
}

void CaptureWindowToClipboard(QClipboard& clipboard, QWidget* window) {
  if (window == nullptr) return;
  PutPictureOnClipboard(clipboard, GrabWindowPicture(window));
}

}  // namespace grainbox
