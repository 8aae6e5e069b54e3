// Placing a top-level window by its frame's corner, as the window manager draws the frame.
#pragma once

#include <QPoint>
#include <QWidget>

namespace grainbox {

// Puts the frame's top-left corner of `window` at `corner` on the screen. Call it before the
// window is shown. A window not yet framed is placed by its client area, since the window system
// knows no frame yet; so once the window manager has reported the frame, the window is moved
// again, this time by the frame. Without a window manager there is no frame and no second move.
void PlaceFrameAt(QWidget& window, QPoint corner);

}  // namespace grainbox
