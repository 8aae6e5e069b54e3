// The edits' steps, their areas, and the undo and redo keys.
#include "app/edit_history.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "world/barriers.h"

namespace grainbox {
namespace {

int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

uint32_t Background(const Game& game) {
  return static_cast<uint32_t>(game.options.BGRBGColor);
}

// After a world put back whole: the capacity it brought, and the game it came from.
void FollowWholeWorld(Game& game, const EditRecord& record, const std::string& fileName) {
  if (!ReplacesWorld(record.Kind())) return;
  game.options.PMax = game.world.ParticleTable.Capacity();
  if (record.Kind() == EditKind::Open) game.options.FileName = fileName;
}

}  // namespace

void BeginEdit(Game& game, EditKind kind) {
  game.history.Begin(game.world, kind, Background(game));
  if (EditRecord* open = game.history.OpenStep()) open->fileNameBefore = game.options.FileName;
}

void EndEdit(Game& game) {
  if (EditRecord* open = game.history.OpenStep()) open->fileNameAfter = game.options.FileName;
  game.history.End(game.world);
}

void CancelEdit(Game& game) {
  game.history.Cancel();
}

CellRect WholeGrid(const World& world) {
  return {0, 0, world.Width() - 1, world.Height() - 1};
}

CellRect SegmentArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t penWidth) {
  const int64_t margin = int64_t{std::max(penWidth, 0)} + 2;
  return {Clamp32(int64_t{std::min(x0, x1)} - margin), Clamp32(int64_t{std::min(y0, y1)} - margin),
          Clamp32(int64_t{std::max(x0, x1)} + margin), Clamp32(int64_t{std::max(y0, y1)} + margin)};
}

CellRect PenArea(const Game& game, int32_t cx, int32_t cy, int32_t keys) {
  // CutOrDraw sets the anchor at the drag's first point, pins the point to it with Ctrl and
  // Shift, and draws from the anchor or erases around the point.
  const bool anchored = game.pen.anchorX != -1;
  const int32_t ax = anchored ? game.pen.anchorX : cx;
  const int32_t ay = anchored ? game.pen.anchorY : cy;
  if ((keys & kKeyControl) != 0) cy = ay;
  if ((keys & kKeyShift) != 0) cx = ax;
  return SegmentArea(ax, ay - PlayfieldTop, cx, cy - PlayfieldTop, game.options.PenWidth);
}

CellRect StampArea(int32_t width, int32_t height, int32_t x, int32_t y) {
  // Pixel (i, j) lands on column max(0, x + i - w/2) and row max(0, y - PlayfieldTop + j - h/2).
  const int64_t left = int64_t{x} - width / 2;
  const int64_t top = int64_t{y} - PlayfieldTop - height / 2;
  return {Clamp32(std::max<int64_t>(left, 0)), Clamp32(std::max<int64_t>(top, 0)),
          Clamp32(std::max<int64_t>(left + width - 1, 0)),
          Clamp32(std::max<int64_t>(top + height - 1, 0))};
}

CellRect BarrierTableArea(const World& world) {
  CellRect area;
  bool any = false;
  for (std::size_t r = 1; r < world.BarrierTable.size(); ++r) {
    const BarrierRect& rect = world.BarrierTable[r];
    if (rect.x2 < rect.x1 || rect.y2 < rect.y1) continue;
    if (!any) {
      area = {rect.x1, rect.y1, rect.x2, rect.y2};
      any = true;
      continue;
    }
    area.left = std::min(area.left, rect.x1);
    area.top = std::min(area.top, rect.y1);
    area.right = std::max(area.right, rect.x2);
    area.bottom = std::max(area.bottom, rect.y2);
  }
  return area;
}

void UndoEdit(Game& game, Shell& shell) {
  Trace(game, shell, "UndoEdit");
  if (const EditRecord* record = game.history.Undo(game.world, Background(game))) {
    FollowWholeWorld(game, *record, record->fileNameBefore);
  }
}

void RedoEdit(Game& game, Shell& shell) {
  Trace(game, shell, "RedoEdit");
  if (const EditRecord* record = game.history.Redo(game.world, Background(game))) {
    FollowWholeWorld(game, *record, record->fileNameAfter);
  }
}

}  // namespace grainbox
