// Undo and redo through the commands and the mouse modes, as the keys reach them: every kind of
// edit the player makes is one step that Ctrl+Y takes back and Ctrl+Shift+Y makes again; an open
// or a restart brings back its "PMax" and file name; the "Keys" box lists the added keys.
#include "app/edit_history.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/added_command_ids.h"
#include "app/added_commands.h"
#include "app/command_ids.h"
#include "app/command_table.h"
#include "app/commands.h"
#include "app/extra_keys.h"
#include "app/mouse_modes.h"
#include "app/pen_shapes.h"
#include "fake_shell.h"
#include "storage/game_file.h"
#include "support/same_cells.h"
#include "support/scratch_folder.h"
#include "world/emission.h"
#include "world/streams.h"

namespace grainbox {
namespace {

using testing::FakeShell;
using testing::SameCells;
using testing::ScratchFolder;
using testing::Valid;

// A 160 x 120 world with a pile of grains in rows 80 ... 99, a barrier shelf, two spouts and
// the default barriers.
class EditHistoryTest : public ::testing::Test {
 public:
  // The folders are made by hand because the game is built directly on a scratch folder; the
  // opened game of a later test is saved under "games". The options are set before the tables are
  // built and the field is cleared, since both calls take them, and the loops below read
  // KindColourTable.
  EditHistoryTest() : game(160, 120, folder.Path(), folder / "grainbox.ini") {
    std::filesystem::create_directories(folder / "files");
    std::filesystem::create_directories(folder / "games");
    game.options.PMax = 5000;
    game.options.PlaySounds = 0;
    game.options.AskConfirmation = 0;
    game.options.BGRBGColor = 0x000020;
    BuildKindTables(game.world, game.options);
    ClearPlayfield(game.world, game.options);
    World& world = game.world;
    for (int32_t y = 80; y < 100; ++y) {
      for (int32_t x = 20; x < 140; ++x) {
        // The count is raised first, so the new grain's slot number equals the new count. The pile
        // needs 20 rows x 120 columns = 2400 slots, well within the PMax of 5000.
        const int32_t slot = ++world.ParticleCount;
        world.ParticleTable.Emit(slot, x, y, int32_t(world.KindColourTable[std::size_t(x % 4)]),
                                 x % 4);
        // A grain stands in three places: its record in the particle table, its slot number in the
        // cell, and its colour in the pixel. All three are written with the same x, y and kind, so
        // column 22 gets kind 22 % 4 = 2 everywhere.
        world.SetCell(x, y, slot);
        world.SetPixel(x, y, world.KindColourTable[std::size_t(x % 4)]);
      }
    }
    // The shelf lies right under the pile's last row, 99, and reaches ten columns past it on both
    // sides, from 10 to 149.
    for (int32_t x = 10; x < 150; ++x) {
      world.SetCell(x, 100, CellBarrier);
      world.SetPixel(x, 100, 0xFF);
    }
    // The client area is higher than the world by PlayfieldTop, so a client point is a playfield
    // row plus PlayfieldTop. Mouse points in these tests are given that way, while CellAt takes
    // the bare row.
    shell.extent = {160, 120 + PlayfieldTop, false};
    AddDefaultStreams(world, shell.extent);
    AddDefaultBarriers(world, shell.extent);
    PaintBarrierTable(world, game.options);
  }

  void Run(int32_t id) { DispatchCommand(game, shell, id); }
  // Sends one press, a move for every point, and a release at the last point with no button held.
  // The first move repeats the place of the press. The list must hold at least one point.
  void Drag(std::vector<Point> points) {
    OnLeftButtonDown(game, shell, kKeyLeftButton, PackPoint(points[0].x, points[0].y));
    for (const Point& p : points) OnMouseMove(game, shell, kKeyLeftButton, PackPoint(p.x, p.y));
    OnLeftButtonUp(game, shell, 0, PackPoint(points.back().x, points.back().y));
  }
  // A window gets a double click as press, release, double click, release, so the plain click
  // before it reaches the mouse mode too and must not add a step of its own.
  void DoubleClick(Point p) {
    OnLeftButtonDown(game, shell, kKeyLeftButton, PackPoint(p.x, p.y));
    OnLeftButtonUp(game, shell, 0, PackPoint(p.x, p.y));
    OnLeftDoubleClick(game, shell, kKeyLeftButton, PackPoint(p.x, p.y));
    OnLeftButtonUp(game, shell, 0, PackPoint(p.x, p.y));
  }

  // Declared before the game because the constructor passes its path to the game, and members are
  // built in the order of declaration. It is also destroyed after the game.
  ScratchFolder folder;
  Game game;
  FakeShell shell;
};

// One row of the table below: a name for the test, the edit itself, and what must be done to the
// world first. The functions get the fixture, whose members are public so that these lambdas can
// reach them.
struct PlayerEdit {
  const char* name;
  std::function<void(EditHistoryTest&)> edit;
  // Runs before the world is copied for comparison. It calls the world's functions directly
  // instead of a command, so that the edit stays the one recorded step. The two rows that add
  // defaults use it to take out those the fixture has already put in.
  std::function<void(EditHistoryTest&)> prepare = [](EditHistoryTest&) {};
};

constexpr int32_t kPileRow = PlayfieldTop + 90;  // a client row inside the pile

const PlayerEdit kPlayerEdits[] = {
    {"PenStroke",
     [](EditHistoryTest& t) {
       t.Run(CmdDrawBarrier);
       // The stroke bends at each point but stays in playfield rows 85 to 93, so it is drawn
       // through grains and not only over empty cells.
       t.Drag({{20, kPileRow}, {60, kPileRow - 5}, {100, kPileRow}, {140, kPileRow + 3}});
     }},
    {"EraserDrag",
     [](EditHistoryTest& t) {
       t.Run(CmdCutAll);
       // The last leg runs down to playfield row 100, the shelf, so the path meets both grains and
       // barrier cells.
       t.Drag({{30, kPileRow}, {70, kPileRow}, {130, PlayfieldTop + 100}});
     }},
    {"PictureStamped",
     [](EditHistoryTest& t) {
       // The loader ignores the path and the scale, so "block.png" need not exist. The buffer is
       // 30 x 12, which is why the vector holds 360 pixels.
       t.shell.pictureLoader = [](const std::filesystem::path&, float) {
         return std::make_unique<StampBuffer>(30, 12, std::vector<uint32_t>(360, 0x00FF00u));
       };
       t.game.imagePaths = {"block.png"};
       t.Run(CmdPicturesFirst + 1);
       t.DoubleClick({70, kPileRow});
     }},
    {"SpoutPlaced",
     [](EditHistoryTest& t) {
       // The kind is used as an offset from the sand spout's command to reach the one for water.
       t.Run(CmdSpoutSand + int32_t{KindWater});
       t.DoubleClick({40, PlayfieldTop + 30});
     }},
    {"SelectionErased",
     [](EditHistoryTest& t) {
       t.Run(CmdSelect);
       // The menu's answer is queued before the drag, because the selection menu is asked for
       // while the drag is handled and an empty queue answers 0, no choice. The selection runs
       // from row 30 to row 90 and so takes in the top of the pile.
       t.shell.menuAnswers.push_back(CmdSelectionEraseAll);
       t.Drag({{25, PlayfieldTop + 30}, {60, PlayfieldTop + 60}, {90, kPileRow}});
     }},
    {"DefaultBarriersAdded", [](EditHistoryTest& t) { t.Run(CmdAddDefaultBarriers); },
     [](EditHistoryTest& t) { RemoveAllBarriers(t.game.world, t.game.options); }},
    {"AllBarriersRemoved", [](EditHistoryTest& t) { t.Run(CmdRemoveAllBarriers); }},
    {"DefaultStreamsAdded", [](EditHistoryTest& t) { t.Run(CmdAddDefaultStreams); },
     [](EditHistoryTest& t) { RemoveAllStreams(t.game.world); }},
    {"MostRecentStreamRemoved", [](EditHistoryTest& t) { t.Run(CmdRemoveMostRecentStream); }},
    {"AllStreamsRemoved", [](EditHistoryTest& t) { t.Run(CmdRemoveAllStreams); }},
    {"AllParticlesRemoved", [](EditHistoryTest& t) { t.Run(CmdRemoveAllParticles); }},
    {"Restart", [](EditHistoryTest& t) { t.Run(CmdRestart); }},
    {"MiddleButtonLine",
     [](EditHistoryTest& t) {
       t.Run(CmdDrawBarrier);
       // The shape is drawn by a direct call between two client points; the command before it has
       // chosen what the pen draws.
       DrawPenShape(t.game, t.shell, {15, PlayfieldTop + 20}, {145, kPileRow}, PenShape::Line);
     }},
    {"MiddleButtonRectangleErased",
     [](EditHistoryTest& t) {
       t.Run(CmdCutAll);
       // With the cutting tool chosen, the same call erases. The rectangle spans playfield rows 70
       // to 98, across the pile and short of the shelf.
       DrawPenShape(t.game, t.shell, {30, PlayfieldTop + 70}, {120, PlayfieldTop + 98},
                    PenShape::Rectangle);
     }},
};

class PlayerEditTest : public EditHistoryTest, public ::testing::WithParamInterface<PlayerEdit> {};

TEST_P(PlayerEditTest, IsOneStepThatTheKeysTakeBackAndMakeAgain) {
  GetParam().prepare(*this);
  // A full copy by value, taken after the preparation, so that undo is held against the state the
  // edit really started from.
  const World before = game.world;
  GetParam().edit(*this);
  const World after = game.world;
  // An edit may consist of many mouse messages, as the four-point stroke does, yet must count as
  // one step. More than one would leave a single undo halfway.
  ASSERT_EQ(game.history.UndoSteps(), 1u);
  // Without this check an edit that did nothing would pass, since undo and redo would then compare
  // equal worlds.
  ASSERT_FALSE(SameCells(after, before)) << "the edit changed nothing";

  Run(CmdUndo);
  EXPECT_TRUE(Valid(game.world));
  EXPECT_TRUE(SameCells(game.world, before));
  Run(CmdRedo);
  EXPECT_TRUE(Valid(game.world));
  EXPECT_TRUE(SameCells(game.world, after));
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(EveryEdit, PlayerEditTest, ::testing::ValuesIn(kPlayerEdits),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(EditHistoryTest, AnOpenedGameIsTakenBackWithItsCapacityAndFileName) {
  // A game of capacity 300 with a few grains, opened over the 5000-slot pile.
  World saved(160, 120, 300);
  Options small;
  // Matches the capacity of 300 given to the world above, so the options and the particle table
  // agree when the field is cleared.
  small.PMax = 300;
  ClearPlayfield(saved, small);
  saved.ParticleTable.Emit(1, 5, 5, 0xFF, KindSand);
  saved.ParticleCount = 1;
  saved.SetCell(5, 5, 1);
  const std::string path = (folder / "games" / "small.gam").string();
  ASSERT_TRUE(SaveGame(path, saved));
  // A known name, different from the path opened below, shows whether undo really brings the old
  // one back.
  game.options.FileName = "before.gam";
  const World before = game.world;

  shell.pathAnswers.push_back(path);
  Run(CmdOpen);
  // Confirms that the open took effect: the table now has the saved game's 300 slots in place of
  // 5000, which undo has to reverse.
  ASSERT_EQ(game.world.ParticleTable.Capacity(), 300);
  const World opened = game.world;

  Run(CmdUndo);
  EXPECT_TRUE(SameCells(game.world, before));
  EXPECT_EQ(game.world.ParticleTable.Capacity(), 5000);
  EXPECT_EQ(game.options.PMax, 5000);
  EXPECT_EQ(game.options.FileName, "before.gam");
  Run(CmdRedo);
  EXPECT_TRUE(SameCells(game.world, opened));
  EXPECT_EQ(game.options.PMax, 300);
  EXPECT_EQ(game.options.FileName, path);

  // A file that does not load is no step.
  const std::string bad = (folder / "games" / "bad.gam").string();
  { std::ofstream(bad) << "not a game"; }
  shell.pathAnswers.push_back(bad);
  Run(CmdOpen);
  // The redo above left one step to undo and none to redo, and the failed open must leave both
  // counts so.
  EXPECT_EQ(game.history.UndoSteps(), 1u);
  EXPECT_EQ(game.history.RedoSteps(), 0u);
}

TEST_F(EditHistoryTest, UndoInTheMiddleOfADragTakesBackWhatItDrewSoFar) {
  Run(CmdDrawBarrier);
  const World before = game.world;
  OnLeftButtonDown(game, shell, kKeyLeftButton, PackPoint(30, PlayfieldTop + 40));
  OnMouseMove(game, shell, kKeyLeftButton, PackPoint(60, PlayfieldTop + 40));
  // The button is still down here. The undo removes the segment from 30 to 60, but the drag goes
  // on and keeps its anchor at 60.
  Run(CmdUndo);
  EXPECT_TRUE(SameCells(game.world, before));
  OnMouseMove(game, shell, kKeyLeftButton, PackPoint(90, PlayfieldTop + 40));
  OnLeftButtonUp(game, shell, 0, PackPoint(90, PlayfieldTop + 40));
  // The rest of the drag, from the anchor at 60 on, is a step of its own.
  EXPECT_EQ(game.history.UndoSteps(), 1u);
  // Column 75 lies in the segment from 60 to 90, drawn after the undo; column 45 lies in the one
  // taken back, which must not return.
  EXPECT_EQ(game.world.CellAt(75, 40), CellBarrier);
  EXPECT_EQ(game.world.CellAt(45, 40), CellEmpty);
  Run(CmdUndo);
  EXPECT_TRUE(SameCells(game.world, before));
}

TEST_F(EditHistoryTest, TheKeysBoxListsTheAddedKeysWhichNoAcceleratorOfTheTableUses) {
  Run(CmdShowKeys);
  // Stops the test here if there is no box, since the lines below index the first message.
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].caption, "Keys");
  for (const AddedKey& key : AddedKeys()) {
    // The separator is part of the search, so a key whose name merely begins with this one does
    // not count as a match.
    EXPECT_NE(shell.messages[0].text.find(std::string(key.keys) + std::string(kKeySeparator)),
              std::string::npos)
        << key.keys;
    EXPECT_TRUE(IsAddedCommand(key.id));
    for (const Accelerator& accelerator : Accelerators()) EXPECT_NE(accelerator.keys, key.keys);
    for (const ExtraKeyBinding& extra : kExtraKeys) EXPECT_NE(extra.keys, key.keys);
  }
  for (const ExtraKeyBinding& extra : kExtraKeys) {
    // A line starts with the key's name; the period alone would be read past, so it is named.
    const std::string listed = extra.keys == "." ? "Period (.)" : std::string(extra.keys);
    // The line break in front also rules out a longer name that ends with this one, such as a key
    // listed with a modifier.
    EXPECT_NE(shell.messages[0].text.find("\r\n" + listed + std::string(kKeySeparator)),
              std::string::npos)
        << listed;
  }
  // Nothing to take back or make again: the keys do nothing.
  const World before = game.world;
  // The fixture built its world by direct calls and showing the box is no edit, so the history is
  // empty here.
  Run(CmdUndo);
  Run(CmdRedo);
  EXPECT_TRUE(SameCells(game.world, before));
}

}  // namespace
}  // namespace grainbox
