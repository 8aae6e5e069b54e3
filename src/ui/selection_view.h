// What a selection shows and copies: the dashed frame drawn over the presented picture (never into
// the PixelBuffer), and the selected area's picture for the clipboard.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include "world/selection.h"

class QClipboard;
class QPainter;

namespace grainbox {

// The outline of the area between two client corners, whichever way the drag went, in the
// playfield control's coordinates (client rows less PlayfieldTop), both corners on it.
QRect SelectionFrameRect(QPoint corner1, QPoint corner2);

// Draws the frame, in control coordinates as SelectionFrameRect gives it, with `painter`, which
// paints the playfield control on top of the presented picture: a dashed red pen combined with
// the pixels below by NOT-XOR (RasterOp), so cyan over black. The painter must be a raster one
// (a widget's backing store or a QImage). Removing the frame is repainting that part without it:
// the frame grown by one pixel on every side covers all that it touched.
void DrawSelectionFrame(QPainter& painter, const QRect& frame);

// The area's part of the presented picture (the playfield as of the last frame), as a 32-bit
// image; the area is clipped to the picture, and a null image when nothing of it is inside.
QImage SelectionPicture(const QImage& presented, const SelectedArea& area);

// The copy command: the area's picture on the clipboard, or an empty clipboard.
void CopySelection(QClipboard& clipboard, const QImage& presented, const SelectedArea& area);

}  // namespace grainbox
