// The "Zoom" window: a snapshot of the 101 x 101 cells around a point, enlarged to 401 x 401
// (its 400 x 400 client area shows all but the last row and column). It does not follow the
// game; several may be open; none blocks the main window.
#pragma once

#include <QImage>
#include <QPoint>
#include <cstdint>

class QWidget;

namespace grainbox {

inline constexpr int32_t kZoomClientSide = 400;
inline constexpr int32_t kZoomSourceSide = 101;
inline constexpr int32_t kZoomTargetSide = 401;

// The enlarged square around client point `centre` of the presented picture (playfield
// coordinates are client rows less PlayfieldTop), 400 x 400. Source pixels outside the picture
// come out black.
QImage ZoomSnapshot(const QImage& presented, QPoint centre);

// Opens a zoom window owned by `mainWindow` (it closes with it) at the main window's outer
// corner + (100, 100), showing ZoomSnapshot around `clientPoint` (the menu point converted to
// client coordinates), and returns it at once. Its icon is ":/icons/xzoom.svg", or none when
// that resource is missing.
QWidget* OpenZoomView(QWidget* mainWindow, const QImage& presented, QPoint clientPoint);

}  // namespace grainbox
