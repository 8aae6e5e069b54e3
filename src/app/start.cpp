// The start sequence.
#include "app/start.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "app/exit_save.h"
#include "app/picture_list.h"
#include "storage/settings.h"
#include "update/update_config.h"
#include "world/random.h"
#include "world/world.h"

namespace grainbox {
namespace {

// A folder that cannot be made, or a file in its place, is not reported: what needs it later
// fails quietly there.
void CreateSubfolders(const std::filesystem::path& base) {
  // Each folder has its own error code, so one that fails does not keep the next from being made.
  for (const char* name : {"files", "images", "games"}) {
    std::error_code error;
    const std::filesystem::path folder = base / name;
    if (!std::filesystem::is_directory(folder, error)) {
      std::filesystem::create_directory(folder, error);
    }
  }
}

}  // namespace

StartFindings StartGame(Game& game, Shell& shell, std::ostream& terminal) {
  StartFindings found;
  Options& options = game.options;
  // Read once: the debug flag, the update section and the options are all taken from this copy at
  // different points below.
  const SettingsFile settings = ReadSettingsFile(game.settingsPath);
  if (!settings.problem.empty()) {
    terminal << "grainbox: the settings file \"" << game.settingsPath.string() << "\" is not read ("
             << settings.problem << "); the defaults are used\n";
  }
  // Taken ahead of the other settings so that it is set before the first Trace call.
  game.traceFlag = ReadDebugFlag(settings.file);
  game.clock.CounterFrequency = 1'000'000'000;  // the window's counter counts nanoseconds
  game.random.Seed(TimeOfDaySeed());
  game.pen.anchorX = -1;
  game.world.SideDirection = 1;
  options.TimerInterval = 100;
  // The update server and the help page come from a section that the program never writes.
  const UpdateConfig updateConfig = ReadUpdateConfig(settings.file);
  game.helpPageAddress = HelpPageAddress(updateConfig, game.helpFolder);
  const std::string certificateProblem = shell.PrepareUpdateCheck(updateConfig);
  if (!certificateProblem.empty()) {
    terminal << "grainbox: the update certificate \"" << updateConfig.certificateFile
             << "\" is not read (" << certificateProblem << "); Online Update is not available\n";
  }
  shell.BuildAccelerators();
  Trace(game, shell, "CreateSubfolders");
  // Must come before LoadCursorsAndSounds, which may write into files, and before the images
  // folder is listed.
  CreateSubfolders(game.base);
  RemoveStaleSaves(game);
  found.crashNotice = TakeCrashNotice(game.base);
  Trace(game, shell, "LoadCursors");
  shell.LoadCursorsAndSounds();
  shell.BuildMenus();
  Trace(game, shell, "LoadSettings");
  // The options must be filled before the steps that follow: the placement, the toolbar font and
  // the kind tables are made from them, and the timer takes its period from them.
  ReadSettings(settings.file, options, game.world.Width(), game.world.Height());
  shell.ApplyStoredPlacement();
  shell.CreateToolbarFont();
  Trace(game, shell, "BuildKindTables");
  BuildKindTables(game.world, options);
  // The game keeps the same list the buttons are made from, so entry i, counted from 1, matches
  // command CmdPicturesFirst + i.
  game.imagePaths = ListPictureFiles(game.base);
  shell.CreateToolbars(PictureButtons(game.imagePaths));
  shell.SyncCheckMarks();
  Trace(game, shell, "RestoreSession");
  // Runs after the window is placed, since a fresh playfield takes its size from the client
  // extent.
  found.session = RestoreSession(game.base, game.world, options, shell.Extent());
  game.clock.GameStart = shell.ReadCounter();
  shell.StartGameTimer();
  return found;
}

void ReportStartFindings(const Game& game, Shell& shell, const StartFindings& found) {
  if (found.crashNotice) {
    shell.ShowCenteredMessage(found.crashNotice->text, found.crashNotice->caption,
                              MessageButtons::Ok, MessageIcon::Warning);
  }
  const RestoreResult& restored = found.session;
  // Every other outcome of the restore ends here without a box.
  if (restored.start != SessionStart::Damaged) return;
  std::string text = "The saved session \"" + SessionPath(game.base).string() +
                     "\" could not be loaded (" + restored.reason + "), so a new game was started.";
  // An empty keptAs means the damaged file could not be set aside, so the text tells the user to
  // copy it before the close replaces it.
  if (!restored.keptAs.empty()) {
    text += " The file was kept as \"" + restored.keptAs.string() + "\".";
  } else {
    text += " It could not be set aside (" + restored.notKeptBecause +
            ") and will be replaced when you close: copy it now to keep it.";
  }
  shell.ShowCenteredMessage(text, "Restore Session", MessageButtons::Ok, MessageIcon::Warning);
}

}  // namespace grainbox
