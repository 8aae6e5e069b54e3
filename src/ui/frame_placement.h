// Placing a top-level window by its frame's corner, as the window manager draws the frame.
#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>

namespace grainbox {

// Whether a top-level window may place itself on the screen and learn where it is. A Wayland
// compositor places every window itself and tells no client its place: there a window's
// position (and any frame corner derived from it) means nothing.
bool WindowPositionsAreKnown();

// Runs `then` once the window manager has put its frame around the shown `window`, looking for
// the frame from the event loop every 20 ms, 50 times at most; `then(false)` when no frame came
// (without a window manager there never is one). Nothing runs once the window is gone.
void WhenFramed(QWidget& window, std::function<void(bool framed)> then);

// Puts the frame's top-left corner of `window` at `corner` on the screen. Call it before the
// window is shown. A window not yet framed is placed by its client area, since the window system
// knows no frame yet; so once the window manager has reported the frame, the window is moved
// again, this time by the frame. Without a window manager there is no frame and no second move.
// Where positions are not known, the window is left where the window system puts it.
void PlaceFrameAt(QWidget& window, QPoint corner);

// PlaceFrameAt for a box of `owner` (none: the box stands alone) with its frame's top-left corner
// at `corner`, kept on the owner's screen as PlaceBoxOnArea (app/window_placement.h) says. The
// box's size is its size hint until it shows, and its real outer size once the window manager has
// framed it, when it is placed again.
void PlaceBoxAt(QWidget& box, QPoint corner, const QWidget* owner);

}  // namespace grainbox
