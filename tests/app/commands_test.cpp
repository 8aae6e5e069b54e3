// The command table's actions, through a fake window.
#include "app/commands.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "app/added_commands.h"
#include "app/caption.h"
#include "app/command_ids.h"
#include "app/command_table.h"
#include "app/fake_shell.h"
#include "app/version.h"
#include "storage/game_file.h"
#include "storage/option_keys.h"
#include "storage/session.h"
#include "support/scratch_folder.h"
#include "world/emission.h"

namespace grainbox {
namespace {

using testing::FakeShell;
using testing::ScratchFolder;

// Each test gets a fresh game of 64 by 48 cells in a scratch folder of its own and a fake shell,
// which queues the answers to dialogs and keeps a list of the calls made to it. Nothing carries
// over from one test to the next.
class CommandsTest : public ::testing::Test {
 protected:
  // The two subfolders have to exist before a command saves into them. PMax is set ahead of
  // ClearPlayfield because that call is handed the options; the diagnostic text further down
  // expects this 1000.
  CommandsTest() : game(64, 48, folder.Path(), folder / "grainbox.ini") {
    std::filesystem::create_directories(folder / "files");
    std::filesystem::create_directories(folder / "games");
    game.options.PMax = 1000;
    ClearPlayfield(game.world, game.options);
  }
  // Commands go through the dispatcher and not straight to their handlers, so the id lookup is
  // tested too. The text matters to the Games menu, where it carries the chosen item's name.
  void Run(int32_t id, std::string_view text = {}) { DispatchCommand(game, shell, id, text); }

  // The order of these members counts: the folder is built first because the game's constructor
  // takes its path, and it is destroyed last, after the game.
  ScratchFolder folder;
  Game game;
  FakeShell shell;
};

// One row of the number dialog's table. The pointer to member lets a single test body read
// whichever option the command edits. An empty typed text stands for a cancelled dialog, and then
// the expected value is not looked at.
struct NumberEditCase {
  const char* name;
  int32_t command;
  std::string typed;
  int32_t Options::*option;
  int32_t expected;
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class NumberEditTest : public CommandsTest, public ::testing::WithParamInterface<NumberEditCase> {};

TEST_P(NumberEditTest, ReadsTheTypedTextByTheNumberRule) {
  const NumberEditCase& c = GetParam();
  // 33 is none of the expected widths in the table, so a pen that follows the edit can be told
  // from one left alone.
  game.options.PenWidth = 33;
  const int32_t before = game.options.*c.option;
  shell.numberAnswers.push_back(c.typed);
  Run(c.command);
  EXPECT_EQ(game.options.*c.option, c.typed.empty() ? before : c.expected);
  // Editing the draw or erase width also hands the new width to the pen at once; a cancelled
  // dialog leaves the pen at 33.
  if (c.command == CmdEditDrawWidth || c.command == CmdEditEraseWidth) {
    EXPECT_EQ(game.options.PenWidth, c.typed.empty() ? 33 : c.expected);
  }
}

// Halves go to the even neighbour: 7.5 gives 8, 6.5 gives 6. Leading blanks are skipped and
// trailing letters ignored, so "  25px" is 25, while a text without a number counts as 0. Widths
// and scale are then raised to at least 1, but the particle limit may go down to 0.
INSTANTIATE_TEST_SUITE_P(
    Edits, NumberEditTest,
    ::testing::Values(
        NumberEditCase{"DrawZero", CmdEditDrawWidth, "0", &Options::DrawWidth, 1},
        NumberEditCase{"DrawText", CmdEditDrawWidth, "abc", &Options::DrawWidth, 1},
        NumberEditCase{"DrawHalfUp", CmdEditDrawWidth, "7.5", &Options::DrawWidth, 8},
        NumberEditCase{"DrawHalfDown", CmdEditDrawWidth, "6.5", &Options::DrawWidth, 6},
        NumberEditCase{"DrawCancelled", CmdEditDrawWidth, "", &Options::DrawWidth, 0},
        NumberEditCase{"EraseBlanks", CmdEditEraseWidth, "  25px", &Options::EraseWidth, 25},
        NumberEditCase{"EraseNegative", CmdEditEraseWidth, "-4", &Options::EraseWidth, 1},
        NumberEditCase{"ScaleSeventy", CmdEditImportScale, " 70", &Options::ImportSize, 70},
        NumberEditCase{"ScaleZero", CmdEditImportScale, "0", &Options::ImportSize, 1},
        NumberEditCase{"MaxPoints", CmdEditMaxParticles, "2500", &Options::PMax, 2500},
        NumberEditCase{"MaxPointsNegative", CmdEditMaxParticles, "-5", &Options::PMax, 0}),
    [](const ::testing::TestParamInfo<NumberEditCase>& row) {
      // The row's name ends the test's name, so it must be unique in the table and made of letters
      // and digits.
      return std::string(row.param.name);
    });

// The proposed text keeps a place for the sign: 10 is offered as " 10", but -3 as "-3". The
// prompts are compared letter for letter, their spelling included.
TEST_F(CommandsTest, NumberEditProposesTheCurrentValueAsTheSettingsFileWritesIt) {
  game.options.DrawWidth = 10;
  Run(CmdEditDrawWidth);
  EXPECT_TRUE(shell.Called("AskForNumber Draw Width [Enter draw width in pixels:] [ 10]"));
  Run(CmdEditEraseWidth);
  EXPECT_TRUE(shell.Called("AskForNumber Erase Width [Enter erease width in pixels:] [ 50]"));
  // Set directly, because the dialog itself would turn a negative limit into 0.
  game.options.PMax = -3;
  Run(CmdEditMaxParticles);
  EXPECT_TRUE(shell.Called("AskForNumber Maximum Points [Enter maximum point count:] [-3]"));
}

// Shrinking the table to 10 records must carry over those that still fit: the particle in slot 1
// keeps its x of 5.
TEST_F(CommandsTest, MaxParticleCountResizesTheTableAndKeepsItsRecords) {
  game.world.ParticleTable.Emit(1, 5, 6, 7, 0);
  game.world.ParticleCount = 1;
  shell.numberAnswers.push_back("10");
  Run(CmdEditMaxParticles);
  EXPECT_EQ(game.world.ParticleTable.Capacity(), 10);
  EXPECT_EQ(game.world.ParticleTable.Read(1).x, 5);
}

// Seven presses from 25 pass through the six steps and wrap round, which is why 25 and 50 turn up
// at the end. Each press makes the shell show the new scale once.
TEST_F(CommandsTest, ScaleButtonStepsThroughItsCycleAndRelabels) {
  game.options.ImportSize = 25;
  std::vector<int32_t> seen;
  for (int i = 0; i < 7; ++i) {
    Run(CmdImportScale);
    seen.push_back(game.options.ImportSize);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{50, 75, 100, 150, 200, 25, 50}));
  EXPECT_EQ(shell.CountOf("ShowImportScale"), 7);
  // A scale outside the cycle, as the number dialog can set, starts again at 25 and does not go on
  // to the next larger step, 150.
  game.options.ImportSize = 120;
  Run(CmdImportScale);
  EXPECT_EQ(game.options.ImportSize, 25);
  Run(CmdResetImportScale);
  EXPECT_EQ(game.options.ImportSize, 100);
  EXPECT_EQ(ImportScaleLabel(100), " 100%");
  EXPECT_EQ(ImportScaleLabel(70), " 70%");
}

// The lower stop lifts as well as holds: from -7 one step down gives 1, not -8. At the largest
// int32_t a step up must leave the value alone, since adding one would overflow a signed integer,
// which is undefined.
TEST_F(CommandsTest, SpeedStepsStopAtOneAndHaveNoCeiling) {
  game.options.GameSpeed = 1;
  Run(CmdSlower);
  EXPECT_EQ(game.options.GameSpeed, 1);
  for (int i = 0; i < 5; ++i) Run(CmdFaster);
  EXPECT_EQ(game.options.GameSpeed, 6);
  Run(CmdSlower);
  EXPECT_EQ(game.options.GameSpeed, 5);
  game.options.GameSpeed = -7;  // only a hand-edited file gets there
  Run(CmdSlower);
  EXPECT_EQ(game.options.GameSpeed, 1);
  game.options.GameSpeed = std::numeric_limits<int32_t>::max();
  Run(CmdFaster);
  EXPECT_EQ(game.options.GameSpeed, std::numeric_limits<int32_t>::max());
}

// The Settings menu's check marks: each item's id, the settings key of the option it shows and
// toggles, and whether the toggle beeps.
struct CheckMark {
  int32_t id;
  std::string_view key;
  bool beeps;
};
// The ids are written as numbers, so a renumbered menu item shows up as a failure. The rows stand
// in the menu's own order, the same order the list at the end of the toggle test expects.
constexpr CheckMark kCheckMarks[] = {
    {536, "ShowStatus", false}, {556, "CustomCursors", false}, {557, "AutoSave", false},
    {553, "AllowMixing", true}, {570, "FullCount", true},      {559, "AskConfirmation", false},
    {560, "Landscape", false},  {569, "SpoutCloud", false},    {555, "StartEmpty", false},
};

// Every number option by its settings key.
std::map<std::string_view, int32_t> NumberOptions(const Options& options) {
  std::map<std::string_view, int32_t> values;
  for (const OptionKey& key : OptionKeys()) {
    // NumberOption is asked for number options only, so keys of other types are filtered out here.
    // It gives access to the option itself, which other helpers use to assign through it or to
    // compare its address.
    if (key.type == OptionType::Number) values[key.name] = NumberOption(options, key);
  }
  return values;
}

const OptionKey& KeyNamed(std::string_view name) {
  for (const OptionKey& key : OptionKeys()) {
    if (key.name == name) return key;
  }
  ADD_FAILURE() << "no settings key " << name;
  return OptionKeys().front();
}

// The keys whose values differ between two readings.
std::vector<std::string_view> Changed(const std::map<std::string_view, int32_t>& before,
                                      const std::map<std::string_view, int32_t>& after) {
  std::vector<std::string_view> keys;
  for (const auto& [key, value] : after) {
    // Both maps must hold the same keys, as two readings by NumberOptions do: at() throws for a
    // key that the earlier one lacks. The result comes out sorted by key, the map's order.
    if (before.at(key) != value) keys.push_back(key);
  }
  return keys;
}

// The settings key of the number option that `option` points into, or "none".
std::string_view KeyAt(Options& options, const int32_t* option) {
  // Options are told apart by address and not by value, since many hold the same 0 or 1. A null
  // pointer matches none of them and so gives "none".
  for (const OptionKey& key : OptionKeys()) {
    if (key.type == OptionType::Number && &NumberOption(options, key) == option) return key.name;
  }
  return "none";
}

TEST_F(CommandsTest, EachCheckMarkTogglesItsOwnOptionAndNoOther) {
  for (const CheckMark& mark : kCheckMarks) {
    SCOPED_TRACE(mark.key);
    EXPECT_EQ(KeyAt(game.options, CheckMarkOption(game.options, mark.id)), mark.key);
    // Starting from 1 whatever the default is makes the two runs predictable: the first gives 0,
    // the second brings back exactly the earlier reading.
    NumberOption(game.options, KeyNamed(mark.key)) = 1;
    const std::map<std::string_view, int32_t> before = NumberOptions(game.options);
    // The shell's list is emptied for each mark, so the counts below belong to two toggles of this
    // one item: two syncs, and two beeps or none.
    shell.calls.clear();
    Run(mark.id);
    EXPECT_EQ(NumberOptions(game.options).at(mark.key), 0);
    // Comparing all number options catches a toggle that also touches a neighbour, which the check
    // on its own value would miss.
    EXPECT_EQ(Changed(before, NumberOptions(game.options)),
              std::vector<std::string_view>{mark.key});
    Run(mark.id);
    EXPECT_EQ(NumberOptions(game.options), before);
    EXPECT_EQ(shell.CountOf("SyncCheckMarks"), 2);
    EXPECT_EQ(shell.CountOf("Beep"), mark.beeps ? 2 : 0);
  }
  // The other Settings items carry none.
  std::vector<int32_t> marked;
  // Going through the menu itself finds an item that gained a check mark without a row in the
  // table above.
  for (const MenuItem& item : SettingsMenuItems()) {
    if (CheckMarkOption(game.options, item.id) != nullptr) marked.push_back(item.id);
  }
  EXPECT_EQ(marked, (std::vector<int32_t>{536, 556, 557, 553, 570, 559, 560, 569, 555}));
}

TEST_F(CommandsTest, PlayAndSoundsToggle) {
  Run(CmdPlay);
  EXPECT_EQ(game.options.PlayGame, 0);
  EXPECT_TRUE(shell.Called("SyncCheckMarks"));
  // Emptied so that the last check speaks of the sound toggle alone; the play toggle does call the
  // shell.
  shell.calls.clear();
  Run(CmdSounds);
  EXPECT_EQ(game.options.PlaySounds, 0);
  EXPECT_TRUE(shell.calls.empty());  // the check button shows its state by itself
}

// The caption is given a text that is not the title. Switching the status on leaves it there,
// while switching it off must write the title straight away.
TEST_F(CommandsTest, StatusOffPutsTheTitleBackAtOnce) {
  shell.windowCaption = "statistics";
  Run(CmdSettings);  // the face of "Settings" switches the status on
  EXPECT_EQ(game.options.ShowStatus, 1);
  EXPECT_EQ(shell.windowCaption, "statistics");
  Run(CmdShowStatus);
  EXPECT_EQ(game.options.ShowStatus, 0);
  EXPECT_EQ(shell.windowCaption, kTitleText);
}

TEST_F(CommandsTest, F8TurnsTheParallelMotionOnAndOffAndNothingElse) {
  const AddedKey* f8 = nullptr;
  // The id is looked up by the key's name, so the test holds the binding of F8 and not just the
  // command. The assertion after it stops the test before a null pointer is used.
  for (const AddedKey& key : AddedKeys()) f8 = key.keys == "F8" ? &key : f8;
  ASSERT_NE(f8, nullptr);
  std::map<std::string_view, int32_t> before = NumberOptions(game.options);
  // The toggled option is taken out of both readings, so the maps can be compared whole and a
  // change in another number option fails the test.
  before.erase("ParallelMotion");
  for (const int32_t expected : {1, 0}) {
    Run(f8->id);
    EXPECT_EQ(game.options.ParallelMotion, expected);
    std::map<std::string_view, int32_t> after = NumberOptions(game.options);
    after.erase("ParallelMotion");
    EXPECT_EQ(after, before);
  }
  EXPECT_TRUE(shell.calls.empty());
}

TEST_F(CommandsTest, UnknownIdsAndSeparatorsChangeNothing) {
  // The summary text serves as a fingerprint of the state, with the particle count, limit, widths,
  // speed and mode in it. The empty shell lists add that no dialog, message or menu update came of
  // these ids.
  const std::string before = SettingsSummaryText(game);
  for (int32_t id : {0, 535, 540, 546, 571, 585, 587, 999, 2000, 2999, 4000, -1}) Run(id);
  EXPECT_EQ(SettingsSummaryText(game), before);
  EXPECT_TRUE(shell.calls.empty());
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(CommandsTest, RestartAsksWhileConfirmationIsOn) {
  // A session file has to be there first, or its survival after Cancel and its removal after OK
  // would prove nothing.
  ASSERT_TRUE(SaveGame(SessionPath(folder.Path()), game.world).Ok());
  game.world.ParticleCount = 5;
  shell.messageAnswers.push_back(MessageResult::Cancel);
  Run(CmdRestart);
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, "Restart Game? All content will be lost!");
  EXPECT_EQ(shell.messages[0].caption, "Restart Game");
  EXPECT_EQ(shell.messages[0].buttons, MessageButtons::OkCancel);
  EXPECT_EQ(shell.messages[0].icon, MessageIcon::Question);
  EXPECT_EQ(game.world.ParticleCount, 5);
  EXPECT_TRUE(std::filesystem::exists(SessionPath(folder.Path())));

  // With OK the same command empties the world, deletes the session file and blanks the playfield
  // in the current background colour, which the fake records in decimal: 0x123456 is 1193046.
  shell.messageAnswers.push_back(MessageResult::Ok);
  game.options.BGColor = 0x123456;
  Run(CmdRestart);
  EXPECT_EQ(game.world.ParticleCount, 0);
  EXPECT_FALSE(std::filesystem::exists(SessionPath(folder.Path())));
  EXPECT_TRUE(shell.Called("BlankPlayfield " + std::to_string(0x123456)));
  EXPECT_EQ(game.world.StreamTable.size(), 5u);  // slot 0 and the four default spouts

  // Without confirmation no third message may appear, so the count stays at 2. StartEmpty leaves
  // out the default spouts, and only slot 0 remains.
  game.options.AskConfirmation = 0;
  game.options.StartEmpty = 1;
  Run(CmdRestart);
  EXPECT_EQ(shell.messages.size(), 2u);
  EXPECT_EQ(game.world.StreamTable.size(), 1u);
}

TEST_F(CommandsTest, RestartNamesASessionFileThatCannotBeDeleted) {
  // A folder that is not empty stands where the session file goes: it cannot be removed.
  std::filesystem::create_directories(SessionPath(folder.Path()) / "inside");
  // With the question switched off, the one message that can be recorded is the warning about the
  // file. The restart goes through in spite of it.
  game.options.AskConfirmation = 0;
  game.world.ParticleCount = 5;
  Run(CmdRestart);
  EXPECT_EQ(game.world.ParticleCount, 0);
  ASSERT_EQ(shell.messages.size(), 1u);
  const auto& message = shell.messages[0];
  EXPECT_EQ(message.caption, "Restart Game");
  EXPECT_EQ(message.icon, MessageIcon::Warning);
  // The search ends at the opening bracket because what follows is the system's reason, whose
  // wording may differ.
  EXPECT_NE(
      message.text.find("\"" + SessionPath(folder.Path()).string() + "\" could not be deleted ("),
      std::string::npos)
      << message.text;
  EXPECT_NE(message.text.find("The game starts over"), std::string::npos) << message.text;
}

TEST_F(CommandsTest, OpeningAndSavingRunPausedAndRestoreTheRunningFlag) {
  // The fake reads the flag through this pointer while a dialog is up, so "play 0" shows that the
  // game stood still at that moment. Both dialogs are cancelled here, and the flag must come back
  // to 1 all the same.
  shell.playGameSeen = &game.options.PlayGame;
  game.options.AskConfirmation = 0;
  Run(CmdSaveAs);
  Run(CmdOpen);
  EXPECT_TRUE(
      shell.Called("AskSaveGamePath " + GamesFolder(folder.Path()).string() + " [] play 0"));
  EXPECT_TRUE(shell.Called("AskOpenGamePath " + folder.Path().string() + " [] play 0"));
  EXPECT_EQ(game.options.PlayGame, 1);
}

TEST_F(CommandsTest, ConfirmBeforeOpenFollowsTheAnswer) {
  // The calls are compared as a whole list, so their order counts too. They end in "play -1"
  // because this test gives the fake no flag to watch. Saving starts in the games folder, opening
  // in the program's own.
  const std::string question = "Message Open Game: Save current game before opening new game?";
  const std::string saveDialog = "AskSaveGamePath " + GamesFolder(folder.Path()).string() + " []";
  const std::string openDialog = "AskOpenGamePath " + folder.Path().string() + " []";
  // Yes: the save dialog, then the open dialog even though the save was cancelled.
  shell.messageAnswers.push_back(MessageResult::Yes);
  Run(CmdOpen);
  EXPECT_EQ(shell.calls,
            (std::vector<std::string>{question, saveDialog + " play -1", openDialog + " play -1"}));
  EXPECT_EQ(shell.messages[0].text, "Save current game before opening new game?");
  EXPECT_EQ(shell.messages[0].caption, "Open Game");
  EXPECT_EQ(shell.messages[0].buttons, MessageButtons::YesNoCancel);
  shell.calls.clear();
  shell.messageAnswers.push_back(MessageResult::No);
  Run(CmdOpen);
  EXPECT_EQ(shell.calls, (std::vector<std::string>{question, openDialog + " play -1"}));
  shell.calls.clear();
  // Cancel gives up the whole command: the question is the only call, with no dialog after it.
  shell.messageAnswers.push_back(MessageResult::Cancel);
  Run(CmdOpen);
  EXPECT_EQ(shell.calls, std::vector<std::string>{question});
}

TEST_F(CommandsTest, SaveAsThenTheGamesMenuLoadsTheGameBack) {
  game.options.AskConfirmation = 0;
  const std::string path = (GamesFolder(folder.Path()) / "castle.gam").string();
  game.world.ParticleTable.Emit(1, 3, 4, 0xFF, 0);
  game.world.ParticleCount = 1;
  shell.pathAnswers.push_back(path);
  Run(CmdSaveAs);
  EXPECT_EQ(game.options.FileName, path);
  ASSERT_TRUE(std::filesystem::exists(path));

  // The count and the file name are wiped so that only a real load can bring them back.
  game.world.ParticleCount = 0;
  game.options.FileName.clear();
  ASSERT_EQ(ListGames(folder.Path()), std::vector<std::string>{"castle"});
  // The item's text is the bare name from ListGames; the command adds the games folder and the
  // .gam ending and so arrives at the path saved above.
  Run(CmdGamesFirst + 1, "castle");
  EXPECT_EQ(game.world.ParticleCount, 1);
  EXPECT_EQ(game.options.FileName, path);
  EXPECT_TRUE(shell.messages.empty());

  // "No game files found!" names no file: nothing loads, nothing is said.
  game.world.ParticleCount = 0;
  Run(CmdGamesFirst, kNoGamesText);
  EXPECT_EQ(game.world.ParticleCount, 0);
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(CommandsTest, AnInvalidGameFileIsNamedAndTheGameStays) {
  game.options.AskConfirmation = 0;
  const std::filesystem::path bad = GamesFolder(folder.Path()) / "broken.gam";
  testing::WriteText(bad, "not a game at all, just words");
  game.world.ParticleCount = 0;
  // One live particle makes a game that a failed load could damage. The file has to be refused
  // before the running world is changed.
  game.world.ParticleTable.Emit(1, 3, 4, 0xFF, 0);
  game.world.ParticleCount = 1;
  Run(CmdGamesFirst + 1, "broken");
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_NE(shell.messages[0].text.find(bad.string()), std::string::npos);
  EXPECT_NE(shell.messages[0].text.find("not a valid game file"), std::string::npos);
  EXPECT_EQ(game.world.ParticleCount, 1);

  // The Open dialog reaches the same refusal as the Games menu: a second message, and the particle
  // still counted.
  shell.pathAnswers.push_back(bad.string());
  Run(CmdOpen);
  EXPECT_EQ(shell.messages.size(), 2u);
  EXPECT_EQ(game.world.ParticleCount, 1);
}

TEST_F(CommandsTest, SaveFailureIsReported) {
  // The parent folder does not exist, so the write must fail; the user is told once, under the
  // caption of the save command.
  shell.pathAnswers.push_back((folder / "no-such-folder" / "x.gam").string());
  Run(CmdSaveAs);
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].caption, "Save Game");
}

TEST_F(CommandsTest, ModeCommandsSetTheirOptionsInOrder) {
  game.options.DrawWidth = 7;
  game.options.EraseWidth = 30;
  // The signs of BSelection and CSelection tell which of the two holds the current choice. A cut
  // tool makes its own id positive in BSelection and turns 3002 into -3002; choosing a picture
  // later reverses this, to 3002 and -CmdSelect.
  game.options.CSelection = 3002;
  Run(CmdCutParticles);
  EXPECT_EQ(game.options.ActionMode, ModeErase);
  EXPECT_EQ(game.pen.eraseKind, EraseParticles);
  EXPECT_EQ(game.options.CutName, "Particles");
  EXPECT_EQ(game.options.PenWidth, 30);
  EXPECT_EQ(game.options.BSelection, CmdCutParticles);
  EXPECT_EQ(game.options.CSelection, -3002);

  // The pen's width depends on the tool: cutting takes the erase width 30, a spout leaves it,
  // drawing takes the draw width 7, and selecting sets 1. The steps run in this order so that each
  // change is visible.
  Run(CmdSpoutSand + 5);  // Salt keeps the eraser's width
  EXPECT_EQ(game.options.ActionMode, ModeSpout);
  EXPECT_EQ(game.options.SpoutType, KindSalt);
  EXPECT_EQ(game.options.PenWidth, 30);

  // The blanks around "All" are part of the stored name and are compared as they stand.
  Run(CmdCutAll);
  EXPECT_EQ(game.options.CutName, "     All     ");
  Run(CmdDrawBarrier);
  EXPECT_EQ(game.options.DrawName, "Barriers");
  EXPECT_EQ(game.options.PenWidth, 7);
  Run(CmdSelect);
  EXPECT_EQ(game.options.ActionMode, ModeSelect);
  EXPECT_EQ(game.options.PenWidth, 1);

  // Picture commands count from one: CmdPicturesFirst + 2 is the second path in the list.
  game.imagePaths = {"/pics/a.png", "/pics/b.svg"};
  Run(CmdPicturesFirst + 2);
  EXPECT_EQ(game.options.ActionMode, ModeImage);
  EXPECT_EQ(game.options.ImageName, "/pics/b.svg");
  EXPECT_EQ(game.options.CSelection, 3002);
  EXPECT_EQ(game.options.BSelection, -CmdSelect);
  Run(CmdPicturesFirst + 9);  // no such picture: nothing to import
  EXPECT_EQ(game.options.ImageName, "");
}

// The shortcut switches between 10 and 50, and a width that is neither, such as 33, goes to 10.
// Unlike the number dialog it does not pass the width on to the pen, which stays at 10.
TEST_F(CommandsTest, EraseWidthShortcutSpeaksAndLeavesThePen) {
  game.options.EraseWidth = 10;
  game.options.PenWidth = 10;
  Run(CmdToggleEraseWidth);
  EXPECT_EQ(game.options.EraseWidth, 50);
  EXPECT_EQ(game.options.PenWidth, 10);
  EXPECT_TRUE(shell.Called("Speak Size 50"));
  Run(CmdToggleEraseWidth);
  EXPECT_EQ(game.options.EraseWidth, 10);
  EXPECT_TRUE(shell.Called("Speak Size 10"));
  game.options.EraseWidth = 33;
  Run(CmdToggleEraseWidth);
  EXPECT_EQ(game.options.EraseWidth, 10);
}

TEST_F(CommandsTest, BackgroundColourRecoloursOnlyOnAChange) {
  game.options.BGColor = 0;
  game.options.BGRBGColor = 0;
  game.world.SetPixel(1, 1, 0);
  shell.colourAnswers.push_back(0);  // the same colour: nothing happens
  Run(CmdBackgroundColor);
  EXPECT_EQ(game.world.PixelAt(1, 1), 0u);
  // BGColor keeps red in the lowest byte, while BGRBGColor and the pixels keep it in the highest,
  // so 0x0000FF becomes 0xFF0000. The pixel at (1, 1) holds the old background and must be
  // repainted.
  shell.colourAnswers.push_back(0x0000FF);  // red as a colour reference
  Run(CmdBackgroundColor);
  EXPECT_EQ(game.options.BGColor, 0x0000FF);
  EXPECT_EQ(game.options.BGRBGColor, 0xFF0000);
  EXPECT_EQ(game.world.PixelAt(1, 1), 0xFF0000u);
}

TEST_F(CommandsTest, TraceShortcutTogglesTheFlagAndTheWindow) {
  game.traceFlag = 1;  // "Debug" = 1: traced, but no window yet
  Run(CmdTrace);
  EXPECT_EQ(game.traceFlag, 0);
  EXPECT_FALSE(shell.traceOpen);
  Run(CmdRemoveAllParticles);
  EXPECT_TRUE(shell.traces.empty());
  // Switching on sets the flag and opens the window. The list then holds one entry, the command
  // run afterwards, so the shortcut leaves no trace of itself.
  Run(CmdTrace);
  EXPECT_TRUE(shell.traceOpen);
  Run(CmdRemoveAllParticles);
  EXPECT_EQ(shell.traces, std::vector<std::string>{"RemoveAllParticles"});
}

TEST_F(CommandsTest, HelpZoomAndTheWindowCommandsReachTheShell) {
  game.helpPageAddress = "http://example.org/sw/grainbox.htm";
  // The negative coordinate must reach the shell unchanged. Each of the five commands makes
  // exactly one call, in the order run.
  game.menuPoint = {12, -1};
  for (int32_t id : {CmdHelp, CmdZoomAtCursor, CmdPrint, CmdCapture, CmdOnlineUpdate}) Run(id);
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"OpenUrl http://example.org/sw/grainbox.htm",
                                                   "ZoomAtCursor (12, -1)", "PrintGame",
                                                   "CaptureActiveWindow", "CheckForUpdate"}));
}

TEST_F(CommandsTest, ContextMenuCommandsChangeTheWorld) {
  World& world = game.world;
  // Slot 0 is always counted in the table's size, so four default streams make 5, taking the
  // latest away leaves 4, and an empty table still has 1.
  Run(CmdAddDefaultStreams);
  EXPECT_EQ(world.StreamTable.size(), 5u);
  Run(CmdRemoveMostRecentStream);
  EXPECT_EQ(world.StreamTable.size(), 4u);
  Run(CmdRemoveAllStreams);
  EXPECT_EQ(world.StreamTable.size(), 1u);

  // The world is captured by reference, so every call counts the grid as it is at that moment.
  const auto barrierCells = [&world] {
    return std::count(world.CellGrid.begin(), world.CellGrid.end(), CellBarrier);
  };
  shell.extent = {64, 48 + PlayfieldTop, false};  // the whole grid in view
  Run(CmdAddDefaultBarriers);                     // added and painted at once
  EXPECT_EQ(world.BarrierTable.size(), 5u);
  EXPECT_GT(barrierCells(), 0);
  Run(CmdRemoveAllBarriers);
  EXPECT_EQ(world.BarrierTable.size(), 1u);
  EXPECT_EQ(barrierCells(), 0);

  // A cell holds the slot number of its particle. With slot 2 killed, compacting moves the record
  // of slot 3 down to 2, and the cell at (3, 1) must be rewritten from 3 to 2 or it would point
  // past the two that are left.
  for (int32_t slot = 1; slot <= 3; ++slot) {
    world.ParticleTable.Emit(slot, slot, 1, 0xFF, 0);
    world.SetCell(slot, 1, slot);
  }
  world.ParticleCount = 3;
  world.ParticleTable.Kill(2);
  world.SetCell(2, 1, CellEmpty);
  Run(CmdCompactParticles);
  EXPECT_EQ(world.ParticleCount, 2);
  EXPECT_EQ(world.CellAt(3, 1), 2);
  Run(CmdRemoveAllParticles);
  EXPECT_EQ(world.ParticleCount, 0);
  EXPECT_EQ(world.CellAt(3, 1), CellEmpty);
}

TEST_F(CommandsTest, SelectionMenuErasesTheLatestAreaByKindAndCopiesThroughTheShell) {
  // A barrier and a grain inside the area, a barrier in column 0 and one outside.
  for (const auto& [x, y] : {std::pair{10, 10}, std::pair{0, 12}, std::pair{30, 10}}) {
    game.world.SetCell(x, y, CellBarrier);
  }
  game.world.ParticleTable.Emit(1, 12, 11, 0x123456, 0);
  game.world.SetCell(12, 11, 1);
  game.world.ParticleCount = 1;
  // The corners are in window coordinates, below the PlayfieldTop of 180, and come in the order of
  // the drag, lower right first. In the grid they span columns 0 to 20 and rows 5 to 15. Copying
  // hands them on unsorted, as (20, 195) and (0, 185).
  game.selection.corner1 = Point{20, PlayfieldTop + 15};
  game.selection.corner2 = Point{0, PlayfieldTop + 5};
  // Erasing by kind: the grain at (12, 11) goes from the grid and from the table, while the
  // barrier at (10, 10) inside the same area waits for the next command.
  Run(CmdSelectionEraseParticles);
  EXPECT_EQ(game.pen.eraseKind, int32_t{EraseParticles});
  EXPECT_EQ(game.world.CellAt(12, 11), CellEmpty);
  EXPECT_FALSE(game.world.ParticleTable.IsLive(1));
  EXPECT_EQ(game.world.CellAt(10, 10), CellBarrier);
  Run(CmdSelectionEraseBarriers);
  EXPECT_EQ(game.world.CellAt(10, 10), CellEmpty);
  EXPECT_EQ(game.world.CellAt(0, 12), CellBarrier);   // column 0 is never erased
  EXPECT_EQ(game.world.CellAt(30, 10), CellBarrier);  // outside the area
  EXPECT_TRUE(shell.Called("SyncCheckMarks"));
  Run(CmdSelectionCopy);
  EXPECT_TRUE(shell.Called("CopySelectionToClipboard (20, 195) (0, 185)"));
}

// What a crash report lists: every dispatched id in order, unknown ones too, each by the name of
// its button or menu item, else its tool tip, else its key.
TEST_F(CommandsTest, DispatchedCommandsAreRecordedForTheCrashReport) {
  for (const int32_t id : {int32_t{CmdFaster}, int32_t{CmdImportScale}, int32_t{9999}}) Run(id);
  ASSERT_EQ(game.recentCommands.Recorded(), 3u);
  EXPECT_EQ(game.recentCommands.At(0), CmdFaster);
  EXPECT_EQ(game.recentCommands.At(2), 9999);

  // The rows cover each source of a name in turn: a button, a tool tip, menu items, a key for the
  // shortcut that has nothing else, and the shared names of the Games menu and the picture
  // buttons. Separators and unknown ids give an empty text.
  const std::pair<int32_t, std::string_view> names[] = {
      {CmdFaster, "Faster"},
      {CmdImportScale, "Import Scale Factor"},  // the scale button's text is its scale
      {CmdCompactParticles, "Compact Particle List"},
      {CmdSelectionCancel, "Cancel"},
      {CmdTrace, "Ctrl+Z"},
      {CmdGamesFirst + 1, "Games Menu"},
      {CmdPicturesFirst + 2, "Picture Button"},
      {CmdSeparator, ""},
      {9999, ""},
  };
  for (const auto& [id, name] : names) EXPECT_EQ(CommandName(id), name) << id;
}

// The box goes at the window's origin plus half the difference in size. A width of 681 gives 100 +
// 240.5 = 340.5, rounded to 340; 683 gives 341.5, rounded to 342. A box larger than the window may
// land at negative coordinates: -500 - 95 = -595.
TEST(CommandTexts, MessageBoxPlacementRoundsHalvesToEven) {
  EXPECT_EQ(CenterOverMainWindow({100, 50, 680, 600}, 200, 200), (Point{340, 250}));
  EXPECT_EQ(CenterOverMainWindow({100, 50, 681, 600}, 200, 200), (Point{340, 250}));
  EXPECT_EQ(CenterOverMainWindow({100, 50, 683, 601}, 200, 200), (Point{342, 250}));
  EXPECT_EQ(CenterOverMainWindow({-500, 0, 10, 10}, 200, 200), (Point{-595, -95}));
}

TEST_F(CommandsTest, DiagnosticTexts) {
  game.world.ParticleCount = 2;
  game.options.ActionMode = ModeErase;
  EXPECT_EQ(SettingsSummaryText(game),
            "PMax\t\t 1000\r\nPCount\t\t 2\r\nAskConfirmation\t 1\r\nDraw Width\t\t 10\r\n"
            "Erase Width\t\t 50\r\nCustom Cursors\t 1\r\nGameSpeed\t 1\r\nAutoSave\t\t 1\r\n"
            "Allow Mixing\t\t 1\r\nDetailled Caption\t\t 1\r\nActionMode\tCut");
  // Select mode has no name in this text, so the line ends right after its tab.
  game.options.ActionMode = ModeSelect;
  EXPECT_TRUE(SettingsSummaryText(game).ends_with("ActionMode\t"));

  // The sample is always thirty lines, and an unused record reads as " 0 0".
  std::string thirtyZeros;
  for (int i = 0; i < 30; ++i) thirtyZeros += "\r\n 0 0";
  EXPECT_EQ(ParticleSampleText(game.world), thirtyZeros);
  game.world.ParticleTable.Emit(2, 17, 9, 1, 0);
  // Killing a record sets its x to -1, and the minus sign takes the place of the leading blank.
  // Slot 1 was not used before, so its y is still 0.
  game.world.ParticleTable.Kill(1);
  EXPECT_TRUE(ParticleSampleText(game.world).starts_with("\r\n-1 0\r\n 17 9\r\n 0 0"));
  World tiny(4, 4, 3);  // fewer than thirty records: the rest read as never used
  EXPECT_EQ(ParticleSampleText(tiny), thirtyZeros);

  const std::string help = LocalHelpText();
  EXPECT_TRUE(
      help.starts_with("Grainbox " + std::string(kVersionText) + "\r\n\r\nDirect particle flow"));
  EXPECT_NE(help.find("\r\n     Import images by double-clicking the left mouse\r\n\r\n"),
            std::string::npos);
  EXPECT_TRUE(help.ends_with("\r\n\r\nEnjoy!"));
  // Eighteen line ends make nineteen lines, because the text stops after "Enjoy!" without a final
  // break.
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 18);
}

}  // namespace
}  // namespace grainbox
