// The print command over Qt Print Support.
#include "ui/printing.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include "app/paused_game.h"
#include "app/print_layout.h"
#include "ui/window_capture.h"

namespace grainbox {

namespace {

void ApplyOrientation(QPrinter& printer, const Options& options) {
  // A printer that cannot turn the page keeps its own orientation.
  printer.setPageOrientation(options.Landscape != 0 ? QPageLayout::Landscape
                                                    : QPageLayout::Portrait);
}

}  // namespace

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

bool PrintGame(QWidget* mainWindow, Options& options) {
  const PausedGame paused(options);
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
  if (dialog.exec() != QDialog::Accepted) return true;
  ApplyOrientation(printer, options);
  return PrintPicture(printer, picture);
}

}  // namespace grainbox
