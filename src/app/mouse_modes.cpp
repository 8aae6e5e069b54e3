// The mouse modes: what the left button's down, move, up and double-click do in each mode.
#include "app/mouse_modes.h"

#include "app/commands.h"
#include "app/edit_history.h"
#include "world/barriers.h"
#include "world/image_stamp.h"
#include "world/streams.h"

namespace grainbox {

namespace {

// A selection corner: each half of the point is read as an unsigned 16-bit value, except that
// a half of 0x8000 or more, which is a negative coordinate (the mouse left of or above the
// client area, dragged there with the button held), is pinned to the playfield's edge: x to
// column 0, y to PlayfieldTop (row 0). Read as unsigned it would lie near 65535, past the far
// edge, and the area would flip to reach the playfield's right and bottom edges, beyond what the
// player sees. Every other value is kept as read: below 0x8000 the unsigned and the signed
// reading agree, and a corner right of or below the playfield is clipped by the selection.
int32_t CornerCoordinate(uint32_t half, int32_t edge) {
  return half >= 0x8000u ? edge : static_cast<int32_t>(half);
}

Point SelectionCorner(uint32_t point) {
  return Point{CornerCoordinate(point & 0xFFFFu, 0), CornerCoordinate(point >> 16, PlayfieldTop)};
}

Point SignedPoint(uint32_t point) {
  return Point{static_cast<int16_t>(point & 0xFFFFu), static_cast<int16_t>(point >> 16)};
}

}  // namespace

void OnLeftButtonDown(Game& game, Shell& shell, int32_t /*keys*/, uint32_t point) {
  if (game.options.PlaySounds != 0) shell.StopSound();
  // The whole drag of the pen, button down to up, is one undo step.
  if (game.options.ActionMode == ModeDraw) BeginEdit(game, EditKind::Stroke);
  if (game.options.ActionMode == ModeErase) BeginEdit(game, EditKind::Erase);
  if (game.options.ActionMode == ModeSelect) {
    game.selection.moves = 0;
    game.selection.corner1 = SelectionCorner(point);
  }
}

void OnMouseMove(Game& game, Shell& shell, int32_t keys, uint32_t point) {
  if (game.skipNextDrag == 1) {
    game.skipNextDrag = 0;
    return;
  }
  if (game.options.ActionMode == ModeSelect) {
    // The game stands still while the frame is shown: no frame is presented over it.
    if (++game.selection.moves == 1) shell.StopGameTimer();
    game.selection.corner2 = SelectionCorner(point);
    if ((keys & kKeyLeftButton) != 0) {
      Trace(game, shell, "DrawSelectionRect");
      shell.ShowSelectionFrame(game.selection.corner1, game.selection.corner2);
    }
    return;
  }
  // The guard keeps every cell the pen touches at column 1 or more and row 1 or more.
  const Point p = SignedPoint(point);
  if (p.x > 0 && p.y > game.options.PenWidth / 2.0 + PlayfieldTop + 1) {
    Trace(game, shell, "CutOrDraw");
    EditCells(game, PenArea(game, p.x, p.y, keys),
              [&] { CutOrDraw(game.world, game.pen, game.options, shell, p.x, p.y, keys); });
  }
}

void OnLeftButtonUp(Game& game, Shell& shell, int32_t /*keys*/, uint32_t point) {
  game.pen.anchorX = -1;
  EndEdit(game);
  if (game.options.ActionMode != ModeSelect || game.selection.moves == 0) return;
  game.skipNextDrag = 1;
  game.menuPoint = shell.ClientToScreen(SignedPoint(point));
  const int32_t chosen = shell.TrackSelectionMenu(game.menuPoint);
  // The chosen command runs after the frame is gone and the timer runs again, so a copy sees
  // the picture without the frame.
  Trace(game, shell, "DrawSelectionRect");
  shell.HideSelectionFrame();
  shell.StartGameTimer();
  if (chosen != 0) DispatchCommand(game, shell, chosen);
}

void OnLeftDoubleClick(Game& game, Shell& shell, int32_t /*keys*/, uint32_t point) {
  const Point p = SignedPoint(point);
  if (game.options.ActionMode == ModeSpout) {
    Trace(game, shell, "CreateSpout");
    const EditStep step(game, EditKind::Spout);
    CreateSpout(game.world, game.options, shell, p.x, p.y);  // plays "xwavspout" itself
  } else if (game.options.ActionMode == ModeImage) {
    ImportImage(game, shell, game.options.ImageName, p.x, p.y);
    if (game.options.PlaySounds != 0) shell.PlaySound("xwavimage");
  }
}

void ImportImage(Game& game, Shell& shell, const std::string& path, int32_t x, int32_t y) {
  Trace(game, shell, "ImportImage");
  const float scale = static_cast<float>(game.options.ImportSize) / 100.0f;
  Trace(game, shell, "LoadScaledImage");
  const std::unique_ptr<StampSource> picture = shell.LoadStampPicture(path, scale);
  if (picture == nullptr || picture->Width() == 0 || picture->Height() == 0) {
    shell.ShowCenteredMessage("Invalid image. One or both image dimensions is zero!",
                              "Import Image", MessageButtons::Ok, MessageIcon::Warning);
    return;
  }
  const EditStep step(game, EditKind::Stamp);
  EditCells(game, StampArea(picture->Width(), picture->Height(), x, y),
            [&] { StampImage(game.world, *picture, x, y); });
}

}  // namespace grainbox
