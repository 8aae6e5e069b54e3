// Straight lines and rectangle outlines with the pen, made by a middle-button drag: the shape's
// strokes, the world edit, and the outline the window previews while the button is down.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "app/game.h"
#include "app/shell.h"

namespace grainbox {

enum class PenShape { Line, Rectangle };

// A straight stroke between two client points.
struct PenSegment {
  Point from;
  Point to;
};

// The strokes of a shape between the press and the release, in client coordinates: the line
// itself, or the rectangle's four edges (top, right, bottom, left) with both points as corners.
std::vector<PenSegment> PenShapeSegments(Point from, Point to, PenShape shape);

// Draws the shape in the pen's width and mode, as the left-button pen would along each of its
// strokes: in Draw mode each stroke is one barrier stroke (DrawBarrierStroke) from one end to the
// other; in Erase mode the eraser's square, by the erase kind, is put down on every point of the
// stroke's Bresenham walk. The Spout, Image and Select modes draw nothing. Cells outside the grid,
// in column 0 or in row 0 are left alone, as the pen leaves them. The shape is one undo step
// (app/edit_history.h). Returns whether the world was edited (the mode was Draw or Erase with a
// known erase kind).
bool DrawPenShape(Game& game, Shell& shell, Point from, Point to, PenShape shape);

// What the window draws over the picture while the shape is dragged, in client coordinates: one
// convex polygon per stroke covering the cells it would change (approximately: the eraser's
// rounding is left out). Empty when the mode draws nothing.
std::vector<std::vector<Point>> PenShapePreview(const Game& game, Point from, Point to,
                                                PenShape shape);

}  // namespace grainbox
