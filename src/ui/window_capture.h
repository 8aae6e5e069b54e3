// A window's picture as it looks on the screen, for printing and for the capture command.
#pragma once

#include <QImage>

class QClipboard;
class QWidget;

namespace grainbox {

// The window with its frame and caption where the screen can be read (X11); elsewhere the client
// area under a caption band drawn with the window's title.
QImage GrabWindowPicture(QWidget* window);

// The capture command: the picture of `window` (the active window) on the clipboard as a
// 32-bit image; nothing happens without a window.
void CaptureWindowToClipboard(QClipboard& clipboard, QWidget* window);

}  // namespace grainbox
