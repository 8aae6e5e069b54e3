// The print command over Qt Print Support.
#include "display/printing.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QWidget>

#include "display/print_layout.h"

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

void ApplyOrientation(QPrinter& printer, const Options& options) {
  // A printer that cannot turn the page keeps its own orientation.
  printer.setPageOrientation(options.Landscape != 0 ? QPageLayout::Landscape
                                                    : QPageLayout::Portrait);
}

}  // namespace

QImage GrabWindowPicture(QWidget* window) {
  const QRect frame = window->frameGeometry();
  QScreen* screen = window->screen();
  if (screen != nullptr && frame != window->geometry()) {
    // The whole desktop's window (0) read at the frame's place: what the screen shows there.
    const QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (!shot.isNull() && shot.size() == frame.size()) return shot.toImage();
  }
  return ClientUnderCaption(window);
}

bool PrintPicture(QPrinter& printer, const QImage& picture) {
  QPainter painter;
  if (picture.isNull() || !painter.begin(&printer)) return false;
  // The painter's origin is the printable area's corner; its size is in the printer's pixels.
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const PrintLayout at =
      FitPrintout(picture.width(), picture.height(), page.width(), page.height());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(at.x, at.y, at.width, at.height), picture);
  return painter.end();
}

void PrintGame(QWidget* mainWindow, Options& options) {
  const int32_t wasPlaying = options.PlayGame;
  options.PlayGame = 0;
  // Taken before the dialog covers any of the window.
  const QImage picture = GrabWindowPicture(mainWindow);

  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QStringLiteral("Print Job"));
  printer.setFromTo(1, 1);
  printer.setCopyCount(1);
  ApplyOrientation(printer, options);
  QPrintDialog dialog(&printer, mainWindow);
  dialog.setMinMax(1, 999);
  // Page numbers and selection are hidden; printing to a file stays, for machines without a
  // printer.
  dialog.setOptions(QAbstractPrintDialog::PrintToFile);
  if (dialog.exec() == QDialog::Accepted) {
    ApplyOrientation(printer, options);
    PrintPicture(printer, picture);
  }
  options.PlayGame = wasPlaying;
}

}  // namespace grainbox
