// Lines and rectangles drawn with the pen.
#include "app/pen_shapes.h"

#include <algorithm>
#include <climits>

#include "app/edit_history.h"
#include "world/barriers.h"
#include "world/line_walk.h"
#include "world/rounding.h"

namespace grainbox {
namespace {

// Mouse coordinates come as 16-bit halves; keeping a point within that range bounds the walks.
Point Bounded(Point p) {
  return Point{std::clamp(p.x, -32768, 32767), std::clamp(p.y, -32768, 32767)};
}

// The eraser's square put down at every point of the walk, as CutOrDraw puts it down at one
// point. The walk moves at most one column and one row a step, and the square's sides grow with
// the point, so the squares that cover a grid row join into one run of columns: each row is
// erased once, from the leftmost to the rightmost square's edge over it.
void EraseAlong(World& world, int32_t kind, Point from, Point to, int32_t penWidth,
                uint32_t background) {
  const int32_t height = world.Height();
  if (height < 2 || world.Width() < 2) return;
  constexpr int32_t kNone = INT32_MAX;
  std::vector<std::pair<int32_t, int32_t>> runs(static_cast<std::size_t>(height),
                                                {kNone, INT32_MIN});
  const double h = penWidth / 2.0;
  WalkLine(from.x, from.y, to.x, to.y, [&](int32_t cx, int32_t cy) {
    const int32_t top = std::max(RoundHalfEven(cy - h - PlayfieldTop), 1);
    const int32_t bottom = std::min(RoundHalfEven(cy + h - PlayfieldTop), height - 1);
    const int32_t left = RoundHalfEven(cx - h);
    const int32_t right = RoundHalfEven(cx + h);
    for (int32_t row = top; row <= bottom; ++row) {
      auto& run = runs[static_cast<std::size_t>(row)];
      run.first = std::min(run.first, left);
      run.second = std::max(run.second, right);
    }
  });
  for (int32_t row = 1; row < height; ++row) {
    const auto& run = runs[static_cast<std::size_t>(row)];
    if (run.first != kNone) EraseSquare(world, kind, run.first, run.second, row, row, background);
  }
}

// The convex hull of the points (Andrew's monotone chain), counter-clockwise on screen.
std::vector<Point> ConvexHull(std::vector<Point> points) {
  std::sort(points.begin(), points.end(),
            [](Point a, Point b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 3) return points;
  const auto cross = [](Point o, Point a, Point b) {
    return int64_t{a.x - o.x} * (b.y - o.y) - int64_t{a.y - o.y} * (b.x - o.x);
  };
  std::vector<Point> hull(2 * points.size());
  std::size_t k = 0;
  for (const Point& p : points) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);
  return hull;
}

}  // namespace

std::vector<PenSegment> PenShapeSegments(Point from, Point to, PenShape shape) {
  if (shape == PenShape::Line) return {{from, to}};
  const Point topRight{to.x, from.y};
  const Point bottomLeft{from.x, to.y};
  return {{from, topRight}, {topRight, to}, {to, bottomLeft}, {bottomLeft, from}};
}

bool DrawPenShape(Game& game, Shell& shell, Point from, Point to, PenShape shape) {
  const Options& options = game.options;
  const bool erase = options.ActionMode == ModeErase;
  if (!erase && options.ActionMode != ModeDraw) return false;
  if (erase && (game.pen.eraseKind < EraseAll || game.pen.eraseKind > EraseImported)) return false;
  Trace(game, shell, "DrawPenShape");
  if (options.PlaySounds != 0) {
    static constexpr const char* kEraseSounds[] = {"xwaverasea", "xwaveraseb", "xwaverasep",
                                                   "xwaverasei"};
    shell.PlaySound(erase ? kEraseSounds[game.pen.eraseKind] : "xwavdraw");
  }
  // The whole shape is one undo step.
  const EditStep step(game, shape == PenShape::Line ? EditKind::Line : EditKind::Rectangle);
  for (const PenSegment& segment : PenShapeSegments(Bounded(from), Bounded(to), shape)) {
    const CellRect area = SegmentArea(segment.from.x, segment.from.y - PlayfieldTop, segment.to.x,
                                      segment.to.y - PlayfieldTop, options.PenWidth);
    EditCells(game, area, [&] {
      if (erase) {
        EraseAlong(game.world, game.pen.eraseKind, segment.from, segment.to, options.PenWidth,
                   static_cast<uint32_t>(options.BGRBGColor));
      } else {
        DrawBarrierStroke(game.world, segment.from.x, segment.from.y - PlayfieldTop, segment.to.x,
                          segment.to.y - PlayfieldTop, options.PenWidth,
                          static_cast<uint32_t>(options.BGRBarrierColor));
      }
    });
  }
  CheckWorld(game.world, "DrawPenShape");
  return true;
}

std::vector<std::vector<Point>> PenShapePreview(const Game& game, Point from, Point to,
                                                PenShape shape) {
  const Options& options = game.options;
  // The cells the pen covers around one of its points: for a barrier stroke the point's column
  // from h + 1 rows above to w + 1 - h below (DrawBarrierStroke's copies), for the eraser its
  // square.
  int32_t left = 0, right = 0, top = 0, bottom = 0;
  const int32_t w = options.PenWidth;
  if (options.ActionMode == ModeDraw) {
    top = -(w / 2 + 1);
    bottom = w + 1 - w / 2;
  } else if (options.ActionMode == ModeErase) {
    left = top = -(w / 2);
    right = bottom = w - w / 2;
  } else {
    return {};
  }
  std::vector<std::vector<Point>> polygons;
  for (const PenSegment& s : PenShapeSegments(Bounded(from), Bounded(to), shape)) {
    std::vector<Point> corners;
    for (const Point& p : {s.from, s.to}) {
      // Each cell is drawn as a 1 x 1 square, so the far edges lie one past the last cell.
      corners.push_back({p.x + left, p.y + top});
      corners.push_back({p.x + right + 1, p.y + top});
      corners.push_back({p.x + right + 1, p.y + bottom + 1});
      corners.push_back({p.x + left, p.y + bottom + 1});
    }
    polygons.push_back(ConvexHull(std::move(corners)));
  }
  return polygons;
}

}  // namespace grainbox
