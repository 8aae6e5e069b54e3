// Printing the main window: its picture, caption and toolbars included, fitted onto one page of
// the printer chosen in the print dialog (a PDF file works with no printer at all).
#pragma once

#include <QImage>

#include "world/options.h"

class QPrinter;
class QWidget;

namespace grainbox {

// Prints `picture` on one page of `printer`, fitted and centred (FitPrintout); false when the
// printer cannot be started.
[[nodiscard]] bool PrintPicture(QPrinter& printer, const QImage& picture);

// The print command: "PlayGame" cleared while the dialog is open and put back afterwards, the
// orientation from "Landscape", the document "Print Job". A cancelled dialog prints nothing.
// False when the chosen printer (or file) could not take the page.
[[nodiscard]] bool PrintGame(QWidget* mainWindow, Options& options);

}  // namespace grainbox
