// The command table's actions.
#include "app/commands.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "app/added_command_ids.h"
#include "app/added_commands.h"
#include "app/caption.h"
#include "app/command_ids.h"
#include "app/command_table.h"
#include "app/edit_history.h"
#include "app/paused_game.h"
#include "storage/game_file.h"
#include "storage/ini_file.h"
#include "storage/number_text.h"
#include "storage/session.h"
#include "world/barriers.h"
#include "world/emission.h"
#include "world/game_cycle.h"
#include "world/rounding.h"
#include "world/selection.h"
#include "world/streams.h"

namespace grainbox {
namespace {

// Shortens the text to its first kMaxValueLength bytes and returns a shorter one whole. Only the
// names kept in the options go through here; loading and saving use the full path, so a long path
// still reaches the right file.
std::string CutPath(const std::string& path) {
  return path.size() > kMaxValueLength ? path.substr(0, kMaxValueLength) : path;
}

// Flips the lowest bit, so 0 becomes 1 and 1 becomes 0. The options are int32_t flags, and other
// code here tests them against 0.
void Toggle(int32_t& option) {
  option ^= 1;
}

// Loads `path` as the new game, one undo step; a file that is there but no valid game is named
// in a message, and the running game stays as it was.
void LoadChosenGame(Game& game, Shell& shell, const std::filesystem::path& path) {
  // The caller has already opened the undo step with BeginEdit and set FileName; this function
  // closes that step on every path, by EndEdit or CancelEdit.
  Trace(game, shell, "LoadGame");
  const LoadResult result = LoadGame(path, game.world, game.options);
  if (result.status == LoadStatus::Loaded) {
    EndEdit(game);
  } else {
    // Taken for every status but Loaded, so a file name set by the caller is put back together
    // with the step.
    CancelEdit(game);
  }
  // A load that failed for another reason than invalid content ends here without a message.
  if (result.status != LoadStatus::Invalid) return;
  shell.ShowCenteredMessage(
      "\"" + path.string() + "\" is not a valid game file and was not opened.", "Open Game",
      MessageButtons::Ok, MessageIcon::Warning);
}

// Asks for a path, remembers it as the current file name and writes the world there. It serves
// both the save command and the "Yes" answer of ConfirmBeforeOpen; a dismissed dialog changes
// nothing.
void SaveGameAs(Game& game, Shell& shell) {
  Trace(game, shell, "SaveGameAs");
  const std::optional<std::string> chosen =
      shell.AskSaveGamePath(GamesFolder(game.base), game.options.FileName);
  if (!chosen) return;
  game.options.FileName = CutPath(*chosen);
  Trace(game, shell, "SaveGame");
  // Writes to the path as chosen, since the copy in FileName may have been cut.
  const WriteResult saved = SaveGame(*chosen, game.world);
  if (!saved) {
    shell.ShowCenteredMessage(
        "The game could not be saved to \"" + *chosen + "\" (" + saved.failure + ").", "Save Game",
        MessageButtons::Ok, MessageIcon::Warning);
  }
}

// Lets the user choose a file and loads it as an undoable step. Nothing is opened or changed until
// a path has been chosen, so a dismissed dialog leaves no step behind.
void SelectAndLoadGame(Game& game, Shell& shell) {
  Trace(game, shell, "SelectAndLoadGame");
  const std::filesystem::path current = game.options.FileName;
  // The dialog starts beside the current game's file, or in the base folder while no game has a
  // name.
  const std::filesystem::path folder = current.empty() ? game.base : current.parent_path();
  const std::optional<std::string> chosen = shell.AskOpenGamePath(folder, game.options.FileName);
  if (!chosen) return;
  BeginEdit(game, EditKind::Open);  // before the file name changes, which the step puts back
  game.options.FileName = CutPath(*chosen);
  LoadChosenGame(game, shell, *chosen);
}

// Turns the menu item's text into a path under the base folder and loads it without a file dialog.
void OpenListedGame(Game& game, Shell& shell, std::string_view itemText) {
  Trace(game, shell, "OpenListedGame");
  const std::filesystem::path path = ListedGamePath(game.base, std::string(itemText));
  // The same order as in SelectAndLoadGame: the step begins while FileName still holds the old
  // name, so that cancelling it can bring that name back.
  BeginEdit(game, EditKind::Open);
  game.options.FileName = CutPath(path.string());
  LoadChosenGame(game, shell, path);
}

// Asks whether to save first while "AskConfirmation" is set, then runs `open`.
template <typename OpenStep>
void ConfirmBeforeOpen(Game& game, Shell& shell, OpenStep open) {
  Trace(game, shell, "ConfirmBeforeOpen");
  if (game.options.AskConfirmation != 0) {
    const MessageResult answer =
        shell.ShowCenteredMessage("Save current game before opening new game?", "Open Game",
                                  MessageButtons::YesNoCancel, MessageIcon::Question);
    // Cancel is the one answer that stops the opening; "No" goes straight on to `open`, and "Yes"
    // goes there after the save dialog.
    if (answer == MessageResult::Cancel) return;
    if (answer == MessageResult::Yes) SaveGameAs(game, shell);
  }
  // `open` runs before this function returns, so the callers' lambdas may capture their locals by
  // reference.
  open();
}

// The input box for a number option; nothing when the answer is empty.
std::optional<int32_t> EditNumber(Game& game, Shell& shell, std::string_view prompt,
                                  std::string_view title, int32_t current) {
  Trace(game, shell, "AskForNumber");
  const std::string answer = shell.AskForNumber(prompt, title, WriteNumber(current));
  if (answer.empty()) return std::nullopt;
  return ReadNumber(answer);
}

// A width edit: the typed width, at least 1, becomes the pen's width at once.
void EditPenWidth(Game& game, Shell& shell, std::string_view prompt, std::string_view title,
                  int32_t& width) {
  // `width` refers to DrawWidth or EraseWidth in the options, so the assignment below stores the
  // setting itself. A typed 0 or -5 becomes 1, and an empty answer leaves both the setting and the
  // pen alone.
  if (const auto v = EditNumber(game, shell, prompt, title, width)) {
    width = std::max(1, *v);
    game.options.PenWidth = width;
  }
}

void RecolorBackground(Game& game, Shell& shell) {
  Trace(game, shell, "RecolorBackground");
  Options& options = game.options;
  // The old pixel value has to be read before BGRBGColor is overwritten below, because
  // RecolourPixels needs it to find the pixels that show the old background.
  const uint32_t oldPixel = static_cast<uint32_t>(options.BGRBGColor);
  Trace(game, shell, "PickColor");
  // The mask keeps the low 24 bits, so the comparison with BGColor and the stored value see the
  // colour only, whatever the top byte holds.
  const uint32_t chosen =
      shell.PickColor(static_cast<uint32_t>(options.BGColor), options.CustomColor) & 0xFFFFFFu;
  if (chosen == static_cast<uint32_t>(options.BGColor)) return;
  options.BGColor = static_cast<int32_t>(chosen);
  // The same colour is kept in two forms: BGColor as the colour picker takes it, BGRBGColor as the
  // playfield's pixels hold it. Both must change together.
  options.BGRBGColor = static_cast<int32_t>(PixelFromColourRef(chosen));
  RecolourPixels(game.world, oldPixel, static_cast<uint32_t>(options.BGRBGColor));
}

// Switches EraseWidth between 10 and 50. Any other width goes to 10 first: 30 becomes 10, then 50,
// then 10 again. PenWidth is not touched here; SetMode copies EraseWidth into it when an erase
// tool is chosen.
void EraseWidthShortcut(Game& game, Shell& shell) {
  Options& options = game.options;
  const bool wasTen = options.EraseWidth == 10;
  options.EraseWidth = wasTen ? 50 : 10;
  Trace(game, shell, "SpeakText");
  shell.SpeakText(wasTen ? "Size 50" : "Size 10");
}

void ToggleTrace(Game& game, Shell& shell) {
  Toggle(game.traceFlag);
  shell.SetTraceWindowOpen(game.traceFlag != 0);
}

}  // namespace

int32_t NextImportScale(int32_t importSize) {
  switch (importSize) {
    case 25:
      return 50;
    case 50:
      return 75;
    case 75:
      return 100;
    case 100:
      return 150;
    case 150:
      return 200;
    // Covers both the wrap from 200 and a scale typed by hand, such as 30.
    default:
      return 25;
  }
}

// Only the percent sign is added here, so any space before the digits comes from WriteNumber.
std::string ImportScaleLabel(int32_t importSize) {
  return WriteNumber(importSize) + "%";
}

// Adds half of the spare room to the window's corner. The division is done in doubles so that a
// half survives until the rounding: left 100, width 801 and a box of 300 give 100 + 250.5 = 350.5,
// rounded to 350. A box wider than the window gets a negative share and starts left of it.
Point CenterOverMainWindow(const WindowRect& window, int32_t width, int32_t height) {
  const double x = window.left + (static_cast<double>(window.width) - width) / 2.0;
  const double y = window.top + (static_cast<double>(window.height) - height) / 2.0;
  return {RoundHalfEven(x), RoundHalfEven(y)};
}

// Does not ask; ConfirmAndRestart puts the question first. A failed deletion is kept in `deleted`
// and does not stop the restart.
void RestartWholeGame(Game& game, Shell& shell) {
  Trace(game, shell, "RestartGame");
  // The session file of a copy that does not keep its files is another copy's.
  const WriteResult deleted = KeepsFiles(game) ? DeleteSession(game.base) : WriteResult{};
  shell.BlankPlayfield(static_cast<uint32_t>(game.options.BGColor));
  Trace(game, shell, "ClearPlayfield");
  // The step must exist before RestartGame replaces the world, so that the restart can be undone
  // as one edit. It lives until the function returns.
  const EditStep step(game, EditKind::Restart);
  RestartGame(game.world, game.options, game.clock, shell);
  if (!deleted) {
    // The world has started over; only the file on the disk still holds the old game.
    shell.ShowCenteredMessage("The saved session \"" + SessionPath(game.base).string() +
                                  "\" could not be deleted (" + deleted.failure +
                                  "). The game starts over, but the old session stays in place "
                                  "until Grainbox closes.",
                              "Restart Game", MessageButtons::Ok, MessageIcon::Warning);
  }
}

void ConfirmAndRestart(Game& game, Shell& shell) {
  if (game.options.AskConfirmation != 0) {
    const MessageResult answer =
        shell.ShowCenteredMessage("Restart Game? All content will be lost!", "Restart Game",
                                  MessageButtons::OkCancel, MessageIcon::Question);
    // Every answer but Ok keeps the running game.
    if (answer != MessageResult::Ok) return;
  }
  RestartWholeGame(game, shell);
}

// Tool buttons and picture buttons keep separate selections, BSelection and CSelection. The active
// one holds a positive id; the other keeps its last id negated, so it is remembered but marked as
// not current. An id outside both ranges changes nothing.
void SetMode(Game& game, Shell& shell, int32_t id) {
  Trace(game, shell, "SetMode");
  Options& options = game.options;
  if (IsPictureCommand(id)) {
    options.ActionMode = ModeImage;
    options.CSelection = id;
    // Taking the absolute value first keeps the sign right when pictures are chosen twice in a
    // row: 522 becomes -522 and stays -522, where a plain negation would turn it positive again.
    options.BSelection = -std::abs(options.BSelection);
    // Picture buttons count from 1 and imagePaths from 0: id 3001 gives entry 1 and the path at
    // index 0. Id 3000 gives entry 0, and that or an entry past the list leaves ImageName empty.
    const std::size_t entry = static_cast<std::size_t>(id - CmdPicturesFirst);
    options.ImageName = entry >= 1 && entry <= game.imagePaths.size()
                            ? CutPath(game.imagePaths[entry - 1])
                            : std::string();
    shell.SyncCheckMarks();
    return;
  }
  if (id < CmdDrawBarrier || id > CmdSpoutVirus) return;
  options.BSelection = id;
  options.CSelection = -std::abs(options.CSelection);
  switch (id) {
    case CmdSelect:
      options.ActionMode = ModeSelect;
      shell.SyncCheckMarks();
      // Selecting uses a pen of width 1. DrawWidth and EraseWidth keep their values, so the draw
      // and erase tools get their own widths back when chosen again.
      options.PenWidth = 1;
      return;
    case CmdDrawBarrier:
      options.DrawName = "Barriers";
      options.ActionMode = ModeDraw;
      shell.SyncCheckMarks();
      options.PenWidth = options.DrawWidth;
      return;
    case CmdCutAll:
    case CmdCutBarriers:
    case CmdCutParticles:
    case CmdCutImports: {
      // Indexed by the distance from CmdCutAll, so the names must stay in the order of the command
      // ids.
      static constexpr std::array<std::string_view, 4> kCutNames = {"     All     ", "Barriers",
                                                                    "Particles", "Imports"};
      // 518 gives 0 for everything, 519 gives 1 for barriers, 520 gives 2 for particles and 521
      // gives 3 for imports. CmdSelectionEraseAll and the ids after it count the same kinds in the
      // same order.
      const int32_t kind = id - CmdCutAll;
      game.pen.eraseKind = kind;
      options.CutName = std::string(kCutNames[static_cast<std::size_t>(kind)]);
      options.ActionMode = ModeErase;
      shell.SyncCheckMarks();
      options.PenWidth = options.EraseWidth;
      return;
    }
    default:  // the spout buttons keep the pen width
      // The spout ids are consecutive: 522 gives type 0 and 530 gives type 8. A new id placed
      // between them would shift the types after it.
      options.SpoutType = id - CmdSpoutSand;
      options.ActionMode = ModeSpout;
      shell.SyncCheckMarks();
      return;
  }
}

// Tries the id ranges first, then the added commands, and only then the switch, so an id claimed
// by an earlier test does not reach a later one.
void DispatchCommand(Game& game, Shell& shell, int32_t id, std::string_view itemText) {
  // Recorded before the action runs, so that a crash inside the action still leaves this command
  // as the newest entry. Ids that do nothing are recorded too.
  game.recentCommands.Record(id);
  Options& options = game.options;
  World& world = game.world;
  if (IsGamesCommand(id)) {
    // Declared at the top of the block so that it lives through the question, any save dialog and
    // the load.
    PausedGame paused(options);
    // A copy of its own for the lambda: `itemText` is only a view, and message boxes and dialogs
    // may run before the text is used.
    const std::string text(itemText);
    ConfirmBeforeOpen(game, shell, [&] { OpenListedGame(game, shell, text); });
    return;
  }
  if (IsPictureCommand(id) || (id >= CmdDrawBarrier && id <= CmdSpoutVirus)) {
    SetMode(game, shell, id);
    return;
  }
  if (IsAddedCommand(id)) {
    DispatchAddedCommand(game, shell, id);
    return;
  }
  switch (id) {
    case CmdOpen: {
      PausedGame paused(options);
      ConfirmBeforeOpen(game, shell, [&] { SelectAndLoadGame(game, shell); });
      return;
    }
    case CmdSaveAs: {
      PausedGame paused(options);
      SaveGameAs(game, shell);
      return;
    }
    case CmdPlay:
      Toggle(options.PlayGame);
      shell.SyncCheckMarks();
      return;
    case CmdRestart:
      ConfirmAndRestart(game, shell);
      return;
    case CmdFaster:
      // Stops at the largest int32_t, since one more step would overflow a signed number, which is
      // undefined.
      if (options.GameSpeed < std::numeric_limits<int32_t>::max()) ++options.GameSpeed;
      return;
    case CmdSlower:
      // The speed does not go below 1: 3 becomes 2, 2 becomes 1 and 1 stays. A value of 0 or less
      // is brought up to 1 as well.
      options.GameSpeed = options.GameSpeed <= 2 ? 1 : options.GameSpeed - 1;
      return;
    case CmdImportScale:
      options.ImportSize = NextImportScale(options.ImportSize);
      shell.ShowImportScale();
      return;
    case CmdSounds:  // the check button shows the new state by itself
      Toggle(options.PlaySounds);
      return;
    case CmdPrint:
      Trace(game, shell, "PrintGame");
      shell.PrintGame();
      return;
    case CmdSettings:
    case CmdShowStatus:
      Toggle(options.ShowStatus);
      // With the status switched off, the plain title replaces the last status text in the
      // caption.
      if (options.ShowStatus == 0) shell.SetCaption(kTitleText);
      shell.SyncCheckMarks();
      return;
    case CmdHelp:
      shell.OpenUrl(game.helpPageAddress);
      return;
    case CmdBackgroundColor:
      RecolorBackground(game, shell);
      return;
    case CmdEditDrawWidth:
      EditPenWidth(game, shell, "Enter draw width in pixels:", "Draw Width", options.DrawWidth);
      return;
    case CmdEditEraseWidth:
      EditPenWidth(game, shell, "Enter erease width in pixels:", "Erase Width", options.EraseWidth);
      return;
    case CmdEditMaxParticles:
      if (const auto v = EditNumber(game, shell, "Enter maximum point count:", "Maximum Points",
                                    options.PMax)) {
        Trace(game, shell, "ResizeParticleTable");
        ResizeParticleTable(world, options, *v);
        // The table takes the capacity within its bounds; "PMax" says what it really holds.
        options.PMax = world.ParticleTable.Capacity();
      }
      return;
    case CmdEditImportScale:
      if (const auto v = EditNumber(game, shell, "Enter import scale factor:",
                                    "Import Scale Factor", options.ImportSize)) {
        // A typed 0 or negative scale becomes 1. There is no upper bound here, and the value need
        // not be one of the scale button's steps.
        options.ImportSize = std::max(1, *v);
        shell.ShowImportScale();
      }
      return;
    case CmdCustomCursors:
    case CmdAutoSave:
    case CmdAskConfirmation:
    case CmdLandscape:
    case CmdSpoutCloud:
    case CmdStartEmpty:
      // CheckMarkOption returns nullptr for an id without an option, and the result is used
      // unchecked. An id added to this group therefore needs its entry there first.
      Toggle(*CheckMarkOption(options, id));
      shell.SyncCheckMarks();
      return;
    case CmdAllowMixing:
      Toggle(options.AllowMixing);
      shell.Beep();
      shell.SyncCheckMarks();
      return;
    case CmdFullCount:
      Toggle(options.FullCount);
      shell.Beep();
      shell.SyncCheckMarks();
      return;
    case CmdLocalHelp:
      Trace(game, shell, "ShowLocalHelp");
      shell.ShowCenteredMessage(LocalHelpText(), "Local Help", MessageButtons::Ok,
                                MessageIcon::Information);
      return;
    case CmdOnlineUpdate:
      shell.CheckForUpdate();
      return;
    case CmdCapture:
      shell.CaptureActiveWindow();
      return;
    case CmdZoomAtCursor:
      Trace(game, shell, "ZoomAtCursor");
      shell.ZoomAtCursor(game.menuPoint);
      return;
    case CmdRemoveAllParticles: {
      Trace(game, shell, "RemoveAllParticles");
      const EditStep step(game, EditKind::RemoveParticles);
      // The whole grid is passed because particles can lie in any cell; EditCells gets the area
      // together with the change it is to run.
      EditCells(game, WholeGrid(world), [&] { RemoveAllParticles(world, options); });
      return;
    }
    case CmdCompactParticles:
      Trace(game, shell, "CompactParticles");
      // Runs without an EditStep, unlike the commands that add or remove something.
      CompactParticles(world);
      return;
    case CmdAddDefaultBarriers: {
      Trace(game, shell, "AddDefaultBarriers");
      const EditStep step(game, EditKind::Barriers);
      // The table must be filled before BarrierTableArea is asked below; the area would otherwise
      // leave out the barriers just added.
      AddDefaultBarriers(world, shell.Extent());
      Trace(game, shell, "PaintBarrierTable");
      EditCells(game, BarrierTableArea(world), [&] { PaintBarrierTable(world, options); });
      return;
    }
    case CmdRemoveAllBarriers: {
      Trace(game, shell, "RemoveAllBarriers");
      const EditStep step(game, EditKind::Barriers);
      EditCells(game, WholeGrid(world), [&] { RemoveAllBarriers(world, options); });
      return;
    }
    case CmdAddDefaultStreams: {
      Trace(game, shell, "AddDefaultStreams");
      // Streams are changed without EditCells: the step alone surrounds the change, as in the two
      // stream commands below.
      const EditStep step(game, EditKind::Streams);
      AddDefaultStreams(world, shell.Extent());
      return;
    }
    case CmdRemoveAllStreams: {
      Trace(game, shell, "RemoveAllStreams");
      const EditStep step(game, EditKind::Streams);
      RemoveAllStreams(world);
      return;
    }
    case CmdRemoveMostRecentStream: {
      Trace(game, shell, "RemoveMostRecentStream");
      const EditStep step(game, EditKind::Streams);
      RemoveMostRecentStream(world);
      return;
    }
    case CmdSelectionEraseAll:
    case CmdSelectionEraseBarriers:
    case CmdSelectionEraseParticles:
    case CmdSelectionEraseImports: {
      // 573 gives 0, 574 gives 1, 575 gives 2 and 576 gives 3, the numbering that SetMode uses for
      // the erase tools.
      game.pen.eraseKind = id - CmdSelectionEraseAll;
      Trace(game, shell, "EraseSelection");
      const SelectedArea area = SelectionArea(game.selection.corner1.x, game.selection.corner1.y,
                                              game.selection.corner2.x, game.selection.corner2.y);
      {
        // The inner block ends the step's lifetime as soon as the cells are erased, before the
        // check marks are brought up to date.
        const EditStep step(game, EditKind::SelectionErase);
        // The corners may lie outside the playfield, so the area given to EditCells is clipped to
        // the grid. EraseSelection itself gets the selection unclipped.
        EditCells(game, ClipToPlayfield(area, world.Width(), world.Height()),
                  [&] { EraseSelection(world, options, game.pen.eraseKind, area); });
      }
      shell.SyncCheckMarks();
      return;
    }
    case CmdSelectionCopy:
      Trace(game, shell, "CopySelection");
      shell.CopySelectionToClipboard(game.selection.corner1, game.selection.corner2);
      return;
    case CmdToggleEraseWidth:
      EraseWidthShortcut(game, shell);
      return;
    case CmdResetImportScale:
      options.ImportSize = 100;
      shell.ShowImportScale();
      return;
    case CmdSettingsSummary:
      Trace(game, shell, "ShowSettingsSummary");
      shell.ShowProgramModalMessage(SettingsSummaryText(game), kTitleText);
      return;
    case CmdParticleSample:
      Trace(game, shell, "ShowParticleSample");
      shell.ShowProgramModalMessage(ParticleSampleText(world), kTitleText);
      return;
    case CmdTrace:
      ToggleTrace(game, shell);
      return;
    default:  // the selection menu's "Cancel", separators and unknown ids
      return;
  }
}

// Builds one line per setting, a label and a number, through the `line` helper, which appends to
// `text` by reference. ActionMode comes last and is written by hand because it is shown as a word.
std::string SettingsSummaryText(const Game& game) {
  const Options& o = game.options;
  std::string text;
  const auto line = [&text](std::string_view label, int32_t value) {
    text += label;
    text += WriteNumber(value);
    text += "\r\n";
  };
  line("PMax\t\t", o.PMax);
  // The one number taken from the world; the others are options.
  line("PCount\t\t", game.world.ParticleCount);
  line("AskConfirmation\t", o.AskConfirmation);
  line("Draw Width\t\t", o.DrawWidth);
  line("Erase Width\t\t", o.EraseWidth);
  line("Custom Cursors\t", o.CustomCursors);
  line("GameSpeed\t", o.GameSpeed);
  line("AutoSave\t\t", o.AutoSave);
  line("Allow Mixing\t\t", o.AllowMixing);
  line("Detailled Caption\t\t", o.FullCount);
  text += "ActionMode\t";
  switch (o.ActionMode) {
    case ModeDraw:
      text += "Draw";
      break;
    case ModeErase:
      text += "Cut";
      break;
    case ModeSpout:
      text += "Spout";
      break;
    // The select and image modes have no word, so their line ends after the label.
    default:
      break;
  }
  return text;
}

// Gives 30 lines whatever the table's size. Each begins with its line break, so the text opens
// with an empty line.
std::string ParticleSampleText(const World& world) {
  std::string text;
  for (int32_t slot = 1; slot <= 30; ++slot) {
    Particle record{};
    // Slots count from 1. Past the table's capacity nothing is read and the zeroed record is
    // shown, so a table of 10 slots gives 20 lines of zeros at the end.
    if (slot <= world.ParticleTable.Capacity()) record = world.ParticleTable.Read(slot);
    text += "\r\n";
    text += WriteNumber(record.x);
    text += WriteNumber(record.y);
  }
  return text;
}

// Joins the fixed lines below a title made from the version text. The array's size is written out,
// so it must be raised when a line is added; a size larger than the list would add blank lines at
// the end.
std::string LocalHelpText() {
  static constexpr std::array<std::string_view, 19> kLines = {
      "",  // the title line, made below
      "",
      "Direct particle flow by drawing barriers in particle paths",
      "",
      "After setting mouse mode on toolbar:",
      "     Draw barriers by dragging the left mouse",
      "     Erase particles or barriers by dragging the left mouse",
      "     Create particle spouts by double-clicking the left mouse",
      "     Import images by double-clicking the left mouse",
      "",
      "Use context menu to modify streams, barriers and particles",
      "",
      "Ctl-P toggles Pause",
      "",
      "Restart erases all user drawn barriers, all particles, and all imported images",
      "",
      "Sessions can be saved and restored the next time Grainbox is started",
      "",
      "Enjoy!",
  };
  std::string text = "Grainbox " + std::string(kVersionText);
  // Starts at 1 because the title already stands in place of entry 0. The break goes before each
  // line, so the text does not end with one.
  for (std::size_t i = 1; i < kLines.size(); ++i) {
    text += "\r\n";
    text += kLines[i];
  }
  return text;
}

}  // namespace grainbox
