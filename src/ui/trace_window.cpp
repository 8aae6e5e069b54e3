// The trace window.
#include "ui/trace_window.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/qt_text.h"

namespace grainbox {

// Draws each line once into page_, a picture of the client area, and paints the window only from
// that picture. WriteLine moves nextTop_ down and shifts the picture when the next line would not
// fit; paintEvent copies out the part asked for.
TraceWindow::TraceWindow() : page_(kTraceClientSize, kTraceClientSize, QImage::Format_RGB32) {
  setWindowTitle("Debug");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kTraceClientSize, kTraceClientSize);
  setAccessibleName("Debug");
  page_.fill(palette().color(QPalette::Button));
  move(40, 40);
}

void TraceWindow::WriteLine(std::string_view text) {
  const QFontMetrics metrics(font());
  const int lineHeight = metrics.height();
  QPainter painter(&page_);
  if (nextTop_ + lineHeight > page_.height()) {
    // Move everything up by one line and clear the freed line.
    const QImage old = page_.copy();
    painter.drawImage(0, -lineHeight, old);
    nextTop_ -= lineHeight;
    // With 16-pixel lines, the 19th finds nextTop_ at 288, and 304 exceeds 300: nextTop_ returns
    // to 272 and rows 272 to 299 are cleared.
    painter.fillRect(0, nextTop_, page_.width(), page_.height() - nextTop_,
                     palette().color(QPalette::Button));
  }
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.drawText(2, nextTop_ + metrics.ascent(), QtText(text));
  nextTop_ += lineHeight;
  update();
}

void TraceWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.drawImage(event->rect().topLeft(), page_, event->rect());
}

}  // namespace grainbox
