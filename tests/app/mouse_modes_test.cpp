// The mouse modes against the fake shell: the pen's guard and pinning, the Select drag with
// its timer, frame and menu, the ignored move after a menu, and the double-click actions.
#include "app/mouse_modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/fake_shell.h"
#include "world/emission.h"
#include "world/options.h"
#include "world/streams.h"

namespace grainbox::testing {
namespace {

// Feeds packed mouse messages to the button and move handlers and checks what they leave in the
// game state and in the fake shell's call list. The fixture clears a 700 by 500 playfield with
// sounds off, so a test that expects a sound has to switch it on first. A test sets the action
// mode, sends a button-down, moves and a button-up, often through Drag, then reads cells, pen,
// selection or recorded calls. Points are client points: client row 300 is grid row 120. The order
// of messages matters, because the handlers carry the pen's anchor, the selection and the skipped
// move from one message to the next.
class MouseModes : public ::testing::Test {
 protected:
  MouseModes() : game(700, 500, "/nonexistent-base", "/nonexistent-base/grainbox.ini") {
    game.options.PMax = 1000;
    ClearPlayfield(game.world, game.options);
    game.options.PlaySounds = 0;
  }

  // Sends the button-down at the first point, then a move for each point including the first, then
  // the button-up at the last. The list must not be empty. The left-button flag is added to the
  // down and the moves but left out of the button-up, while modifiers such as Ctrl stay in the key
  // state throughout.
  void Drag(int32_t keys, std::vector<Point> points) {
    OnLeftButtonDown(game, shell, keys | kKeyLeftButton, PackPoint(points[0].x, points[0].y));
    for (const Point& p : points) {
      OnMouseMove(game, shell, keys | kKeyLeftButton, PackPoint(p.x, p.y));
    }
    OnLeftButtonUp(game, shell, keys, PackPoint(points.back().x, points.back().y));
  }
  // Counts over the whole grid, so zero means that nothing was drawn anywhere, not just at the
  // point under test.
  int64_t BarrierCells() const {
    return std::count(game.world.CellGrid.begin(), game.world.CellGrid.end(), CellBarrier);
  }

  Game game;
  FakeShell shell;
};

struct GuardCase {
  // Becomes the end of the generated test's name, so GoogleTest needs it unique among the rows and
  // made of letters, digits and underscores only.
  const char* name;
  int32_t penWidth;
  int32_t x;
  int32_t y;
  bool draws;
};

class PenGuard : public MouseModes, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(PenGuard, DrawsOnlyRightOfColumn0AndBelowHalfThePenPastRow181) {
  const GuardCase& c = GetParam();
  game.options.ActionMode = ModeDraw;
  game.options.PenWidth = c.penWidth;
  // The same point twice gives a drag that stays put, so the outcome depends on this one position
  // alone.
  Drag(0, {{c.x, c.y}, {c.x, c.y}});
  EXPECT_EQ(BarrierCells() > 0, c.draws);
}

// Widths 10 and 11 share a threshold because half the pen is taken in whole numbers: both give 5,
// and the row must be greater than 181 + 5 = 186. Row 186 therefore draws nothing and row 187
// draws. The width 1 rows sit far below that limit, so only the column decides them.
INSTANTIATE_TEST_SUITE_P(Rows, PenGuard,
                         ::testing::Values(GuardCase{"Width10Row186", 10, 100, 186, false},
                                           GuardCase{"Width10Row187", 10, 100, 187, true},
                                           GuardCase{"Width11Row186", 11, 100, 186, false},
                                           GuardCase{"Width11Row187", 11, 100, 187, true},
                                           GuardCase{"Column0", 1, 0, 300, false},
                                           GuardCase{"NegativeColumn", 1, -4, 300, false},
                                           GuardCase{"Column1", 1, 1, 300, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MouseModes, AColumn0DragDrawsOnlyItsPointsRightOfColumn0) {
  game.options.ActionMode = ModeDraw;
  game.options.PenWidth = 1;
  Drag(0, {{0, 300}, {0, 310}});
  EXPECT_EQ(BarrierCells(), 0);
  // The guard applies to each point, not to the whole drag: the start in column 0 is dropped, and
  // the later point at column 5 still draws.
  Drag(0, {{0, 300}, {5, 300}});
  EXPECT_EQ(game.world.CellAt(0, 120), CellEmpty);
  EXPECT_EQ(game.world.CellAt(5, 120), CellBarrier);
}

TEST_F(MouseModes, CtrlKeepsTheStrokeOnItsFirstRowAndTheButtonUpEndsTheDrag) {
  game.options.ActionMode = ModeDraw;
  game.options.PenWidth = 1;
  Drag(kKeyControl, {{100, 300}, {140, 340}});
  // The second point's row 340 is replaced by the first row, 300, so the barrier lands in grid row
  // 120. Unpinned it would have reached grid row 160, which must stay empty.
  EXPECT_EQ(game.world.CellAt(140, 120), CellBarrier);
  EXPECT_EQ(game.world.CellAt(140, 160), CellEmpty);
  // An anchor of -1 means no stroke is under way, so the next drag does not continue from this
  // one.
  EXPECT_EQ(game.pen.anchorX, -1);
}

TEST_F(MouseModes, ShiftKeepsTheEraserOnItsFirstColumn) {
  game.options.ActionMode = ModeErase;
  game.options.PenWidth = 4;
  // Lays a barrier along grid row 150, which is client row 330, for the eraser to cut.
  for (int32_t x = 1; x < 300; ++x) {
    game.world.SetCell(x, 150, CellBarrier);
  }
  Drag(kKeyShift, {{100, 330}, {200, 330}});
  // Both moves erase at column 100, so the barrier at column 200 survives although the mouse went
  // there.
  EXPECT_EQ(game.world.CellAt(100, 150), CellEmpty);
  EXPECT_EQ(game.world.CellAt(200, 150), CellBarrier);
}

TEST_F(MouseModes, ButtonDownStopsTheSoundOnlyWhileSoundsAreOn) {
  OnLeftButtonDown(game, shell, kKeyLeftButton, PackPoint(10, 300));
  EXPECT_EQ(shell.CountOf("StopSound"), 0);
  game.options.PlaySounds = 1;
  OnLeftButtonDown(game, shell, kKeyLeftButton, PackPoint(10, 300));
  EXPECT_EQ(shell.CountOf("StopSound"), 1);
}

TEST_F(MouseModes, SelectDragStopsTheTimerOnceThenMenuFrameTimerAndCommandInThatOrder) {
  game.options.ActionMode = ModeSelect;
  // The fake menu hands this number back as the chosen command, which sets the erase kind checked
  // below.
  shell.menuAnswers.push_back(575);
  OnLeftButtonDown(game, shell, kKeyLeftButton, PackPoint(50, 250));
  OnMouseMove(game, shell, kKeyLeftButton, PackPoint(60, 260));
  OnMouseMove(game, shell, kKeyLeftButton, PackPoint(70, 270));
  OnMouseMove(game, shell, 0, PackPoint(71, 271));  // button already up: no frame
  OnLeftButtonUp(game, shell, 0, PackPoint(71, 271));
  const std::vector<std::string> expected = {
      "StopGameTimer",
      "ShowSelectionFrame (50, 250) (60, 260)",
      "ShowSelectionFrame (50, 250) (70, 270)",
      "TrackSelectionMenu (471, 671)",
      "HideSelectionFrame",
      "StartGameTimer",
      "SyncCheckMarks",  // from the chosen command, "Erase Particles"
  };
  // Comparing the whole list fixes the order as well as the calls: the timer stops on the first
  // move only, and the frame is gone and the timer running again before the command acts.
  EXPECT_EQ(shell.calls, expected);
  EXPECT_EQ(game.pen.eraseKind, 2);
  // The release point (71, 271) plus the fake's client origin (400, 400).
  EXPECT_EQ(game.menuPoint, (Point{471, 671}));
  EXPECT_EQ(game.selection.corner2, (Point{71, 271}));
}

TEST_F(MouseModes, SelectClickWithoutMovingLeavesTheTimerAloneAndOpensNoMenu) {
  game.options.ActionMode = ModeSelect;
  OnLeftButtonDown(game, shell, kKeyLeftButton, PackPoint(50, 250));
  OnLeftButtonUp(game, shell, 0, PackPoint(50, 250));
  // The timer is stopped by the first move, not by the button-down, so a plain click has nothing
  // to restart.
  EXPECT_TRUE(shell.calls.empty());
  EXPECT_EQ(game.skipNextDrag, 0);
}

TEST_F(MouseModes, CancelledMenuRunsNoCommandAndTheNextDragsFirstMoveIsIgnored) {
  game.options.ActionMode = ModeSelect;
  // No menu answer is queued, so the fake returns 0, which stands for a dismissed menu. The timer
  // must be restarted even then.
  Drag(0, {{50, 250}, {60, 260}});
  EXPECT_EQ(shell.CountOf("StartGameTimer"), 1);
  EXPECT_EQ(game.skipNextDrag, 1);
  EXPECT_EQ(shell.CountOf("SyncCheckMarks"), 0);  // no command ran

  game.options.ActionMode = ModeDraw;
  game.options.PenWidth = 1;
  OnLeftButtonDown(game, shell, kKeyLeftButton, PackPoint(100, 300));
  // This move is swallowed and clears the flag. The identical move after it draws, which shows
  // that only one move is lost.
  OnMouseMove(game, shell, kKeyLeftButton, PackPoint(100, 300));
  EXPECT_EQ(BarrierCells(), 0);
  EXPECT_EQ(game.skipNextDrag, 0);
  OnMouseMove(game, shell, kKeyLeftButton, PackPoint(100, 300));
  EXPECT_GT(BarrierCells(), 0);
}

// A corner left of or above the client area (a negative half) is pinned to the playfield's left
// or top edge instead of reading as a value near 65535, which would flip the area to the far
// edges; every other value is read as it comes, however far right or down. The menu opens at
// the release point read signed.
TEST_F(MouseModes, SelectionCornersPinAPointLeftOfOrAboveTheClientAreaToThePlayfieldsEdge) {
  struct Case {
    Point down, move;
    Point corner1, corner2;
  };
  // Each half is pinned on its own: (-1, 250) becomes (0, 250), keeping its row. Only negative
  // values are pinned, so rows 0 and 100 stay as they are although they lie above the playfield.
  const Case cases[] = {
      {{300, 400}, {-25, -40}, {300, 400}, {0, PlayfieldTop}},   // past the top-left corner
      {{300, 400}, {-1, 250}, {300, 400}, {0, 250}},             // just left of the edge
      {{300, 400}, {120, -1}, {300, 400}, {120, PlayfieldTop}},  // just above it
      {{300, 400}, {-32768, -32768}, {300, 400}, {0, PlayfieldTop}},
      {{0, 0}, {0, 100}, {0, 0}, {0, 100}},                    // in the client area: as read
      {{-2, -3}, {40, 300}, {0, PlayfieldTop}, {40, 300}},     // a down outside, likewise
      {{300, 400}, {5000, 32767}, {300, 400}, {5000, 32767}},  // right and below: as read
  };
  game.options.ActionMode = ModeSelect;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.move.x) + "," + std::to_string(c.move.y));
    // No button-up comes between the cases, so each button-down must replace both the corner and
    // the state left by the case before.
    OnLeftButtonDown(game, shell, kKeyLeftButton, PackPoint(c.down.x, c.down.y));
    OnMouseMove(game, shell, kKeyLeftButton, PackPoint(c.move.x, c.move.y));
    EXPECT_EQ(game.selection.corner1, c.corner1);
    EXPECT_EQ(game.selection.corner2, c.corner2);
    EXPECT_EQ(shell.calls.back(), "ShowSelectionFrame (" + std::to_string(c.corner1.x) + ", " +
                                      std::to_string(c.corner1.y) + ") (" +
                                      std::to_string(c.corner2.x) + ", " +
                                      std::to_string(c.corner2.y) + ")");
  }
  OnLeftButtonUp(game, shell, 0, PackPoint(30, -5));
  // The release row -5 is not pinned for the menu: 400 - 5 gives 395, and 400 + 30 gives 430.
  EXPECT_EQ(game.menuPoint, (Point{430, 395}));
}

TEST_F(MouseModes, SpoutDoubleClickAppendsAStreamAndPlaysItsSound) {
  game.options.ActionMode = ModeSpout;
  game.options.SpoutType = KindWater;
  game.options.PlaySounds = 1;
  OnLeftDoubleClick(game, shell, 0, PackPoint(100, 300));
  // A cleared playfield already holds one entry in the table, so the new stream is at index 1.
  ASSERT_EQ(game.world.StreamTable.size(), 2u);
  const Stream& s = game.world.StreamTable[1];
  EXPECT_EQ(s.x1, 100);
  EXPECT_EQ(s.x2, 106);
  EXPECT_EQ(s.y, 120);
  EXPECT_EQ(s.kind, KindWater);
  EXPECT_EQ(shell.CountOf("PlaySound xwavspout"), 1);
}

TEST_F(MouseModes, ImageDoubleClickOnAnUnreadableNameShowsTheMessageAndStillPlaysTheSound) {
  game.options.ActionMode = ModeImage;
  game.options.ImageName = "Soldier";
  game.options.PlaySounds = 1;
  // No picture loader is set, so the fake shell has no picture to give. It does not record load
  // requests, which is why none is expected below.
  OnLeftDoubleClick(game, shell, 0, PackPoint(100, 300));
  const std::vector<std::string> expected = {
      "Message Import Image: Invalid image. One or both image dimensions is zero!",
      "PlaySound xwavimage"};
  EXPECT_EQ(shell.calls, expected);
}

TEST_F(MouseModes, DoubleClickInTheOtherModesDoesNothing) {
  for (int32_t mode : {ModeErase, ModeDraw, ModeSelect}) {
    game.options.ActionMode = mode;
    OnLeftDoubleClick(game, shell, 0, PackPoint(100, 300));
  }
  // The one entry is the one present after clearing, so no stream was added.
  EXPECT_EQ(game.world.StreamTable.size(), 1u);
  EXPECT_TRUE(shell.calls.empty());
}

}  // namespace
}  // namespace grainbox::testing
