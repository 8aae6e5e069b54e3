// The player's edits as steps of the undo history (Game::history), and taking them back.
//
// Every edit of the world the player makes is one step. An edit made in one event opens its step
// with an EditStep, whose end of scope closes it, and runs each world operation inside EditCells
// with the cells the operation may change:
//
//   EditStep step(game, EditKind::Line);
//   EditCells(game, LineArea(...), [&] { DrawBarrierLine(game.world, ...); });
//
// An edit that spans several events (a pen stroke, button down to up) calls BeginEdit at its
// start, EditCells around each operation, and EndEdit at its end. Changes to the stream and
// barrier tables need no EditCells: the step compares the tables itself. An edit that replaces
// the world (EditKind::Restart, EditKind::Open) keeps the whole world and needs no EditCells
// either; CancelEdit drops its step when the edit did not happen after all. A step that changed
// nothing is not kept. All of it runs on the window's thread while it holds the world, like the
// edits themselves (commands and mouse events do), so a step lies between two game cycles.
#pragma once

#include <cstdint>

#include "app/game.h"
#include "app/shell.h"
#include "world/edit_record.h"
#include "world/selection.h"
#include "world/world.h"

namespace grainbox {

void BeginEdit(Game& game, EditKind kind);
void EndEdit(Game& game);
void CancelEdit(Game& game);

// Runs `change`, a world operation of the open step that changes cells inside `area` only (cut
// to the grid; a larger area costs a copy of it, nothing more), and keeps what it changed.
template <typename Change>
void EditCells(Game& game, CellRect area, Change&& change) {
  game.history.BeginChange(game.world, area);
  change();
  game.history.EndChange(game.world);
}

// One step for the lifetime of the object.
class EditStep {
 public:
  EditStep(Game& game, EditKind kind) : game_(game) { BeginEdit(game, kind); }
  ~EditStep() { EndEdit(game_); }
  EditStep(const EditStep&) = delete;
  EditStep& operator=(const EditStep&) = delete;

 private:
  Game& game_;
};

// The areas of the edits, in cells of the playfield.
CellRect WholeGrid(const World& world);
// What the pen of `penWidth` may change going from cell (x0, y0) to cell (x1, y1), drawing
// (DrawBarrierStroke: w + 3 copies of the line, shifted by up to w + 1 rows) or erasing
// (EraseSquare around each point): the segment's box with a margin of w + 2 all round.
CellRect SegmentArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t penWidth);
// What one CutOrDraw call at client point (cx, cy) may change: its segment from the drag's
// anchor, after the pinning by Ctrl and Shift.
CellRect PenArea(const Game& game, int32_t cx, int32_t cy, int32_t keys);
// Where a width x height picture centred on client point (x, y) lands (StampImage).
CellRect StampArea(int32_t width, int32_t height, int32_t x, int32_t y);
// The rectangles of the barrier table.
CellRect BarrierTableArea(const World& world);

// The undo and redo keys: take back the newest edit, or make again the one taken back last
// (the rule is EditRecord's); nothing when there is none. "PMax" and the game's file name follow
// a world put back whole.
void UndoEdit(Game& game, Shell& shell);
void RedoEdit(Game& game, Shell& shell);

}  // namespace grainbox
