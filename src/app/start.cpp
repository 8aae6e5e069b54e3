// The start sequence.
#include "app/start.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "app/exit_save.h"
#include "app/picture_list.h"
#include "app/screenshots.h"
#include "storage/folder_check.h"
#include "storage/session.h"
#include "storage/settings.h"
#include "update/update_config.h"
#include "world/game_cycle.h"
#include "world/random.h"
#include "world/world.h"

namespace grainbox {
namespace {

// A folder that cannot be made, or a file in its place, is not reported: what needs it later
// fails quietly there.
void CreateSubfolders(const std::filesystem::path& base) {
  for (const char* name : {"files", "images", "games"}) {
    std::error_code error;
    const std::filesystem::path folder = base / name;
    // is_directory follows links, so a link to a folder counts as present and is left alone. The
    // overloads taking an error_code keep a file system error from throwing and ending the start.
    // create_directory makes one level only, so with no base folder all three calls fail.
    if (!std::filesystem::is_directory(folder, error)) {
      std::filesystem::create_directory(folder, error);
    }
  }
}

}  // namespace

// The settings file is parsed once and its result serves three readers: the debug flag, the update
// section and the options. The caller must already have set settingsPath, base, helpFolder and
// keeping in game, since they are read here and never assigned. Neither an unread settings file
// nor a certificate problem stops the sequence; each only adds a line on the terminal.
StartFindings StartGame(Game& game, Shell& shell, std::ostream& terminal) {
  StartFindings found;
  Options& options = game.options;
  const SettingsFile settings = ReadSettingsFile(game.settingsPath);
  if (!settings.problem.empty()) {
    terminal << "grainbox: the settings file \"" << game.settingsPath.string() << "\" is not read ("
             << settings.problem << "); the defaults are used\n";
  }
  game.traceFlag = ReadDebugFlag(settings.file);
  game.clock.CounterFrequency = 1'000'000'000;  // the window's counter counts nanoseconds
  game.random.Seed(TimeOfDaySeed());
  game.pen.anchorX = -1;
  game.world.SideDirection = 1;
  // This preset must stay ahead of ReadSettings: placed after it, it would replace the stored
  // period with 100.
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
  found.keeping = game.keeping;
  if (KeepsFiles(game)) {
    Trace(game, shell, "CreateSubfolders");
    // The folders are made before they are checked, so one that was merely missing is not reported
    // as unusable.
    CreateSubfolders(game.base);
    found.unusableFolders = FindUnusableFolders(game);
    RemoveStaleSaves(game);
    found.crashNotice = TakeCrashNotice(game.base);
  }
  Trace(game, shell, "LoadCursors");
  shell.LoadCursorsAndSounds();
  shell.BuildMenus();
  Trace(game, shell, "LoadSettings");
  // The placement, the toolbar font and the kind tables below all depend on these options, so none
  // of them may move above this call.
  ReadSettings(settings.file, options, game.world.Width(), game.world.Height());
  shell.ApplyStoredPlacement();
  shell.CreateToolbarFont();
  Trace(game, shell, "BuildKindTables");
  BuildKindTables(game.world, options);
  game.imagePaths = ListPictureFiles(game.base);
  // The buttons are built from the very list kept in imagePaths. Ids are given by position, so
  // changing that list without rebuilding the toolbar would make a button stand for another file.
  shell.CreateToolbars(PictureButtons(game.imagePaths));
  shell.SyncCheckMarks();
  Trace(game, shell, "RestoreSession");
  if (KeepsFiles(game)) {
    found.session = RestoreSession(game.base, game.world, options, shell.Extent());
  } else {
    BuildFreshPlayfield(game.world, options, shell.Extent());
  }
  // Read after the session is restored, so the time spent loading lies before the game's start.
  game.clock.GameStart = shell.ReadCounter();
  // The world must be filled before the timer can set off a cycle on it.
  shell.StartGameTimer();
  return found;
}

// These conditions mirror the boxes of ReportStartFindings; a new box there needs its condition
// here too.
bool StartFindings::AnythingToTell() const {
  return keeping != FileKeeping::Owner || !unusableFolders.empty() || crashNotice.has_value() ||
         session.start == SessionStart::Damaged;
}

std::vector<UnusableFolder> FindUnusableFolders(const Game& game) {
  std::vector<UnusableFolder> found;
  std::error_code error;
  // Appends an entry when the folder cannot serve and returns whether it can. Only the data
  // folder's answer is used; the other checks stand alone, so one bad folder does not hide the
  // next.
  const auto check = [&found](const std::filesystem::path& folder, FolderUse use,
                              const char* consequence) {
    std::string problem = FolderProblem(folder, use);
    if (problem.empty()) return true;
    found.push_back({folder, std::move(problem), consequence});
    return false;
  };
  // A bare file name has an empty parent path, which stands for the current folder.
  const std::filesystem::path settingsFolder = game.settingsPath.has_parent_path()
                                                   ? game.settingsPath.parent_path()
                                                   : std::filesystem::path(".");
  // Beside the program, the settings file and the data share one folder: named once.
  const bool shared = settingsFolder.lexically_normal() == game.base.lexically_normal() ||
                      std::filesystem::equivalent(settingsFolder, game.base, error);
  // The comparison by text matches spellings such as /a/./b and /a/b without touching the disk;
  // equivalent also sees through links. On an error equivalent returns false, and the two folders
  // are then checked separately.
  if (!shared) check(settingsFolder, FolderUse::Written, "the settings are not kept");
  // When this folder fails, the ones inside it are not checked, so a single entry stands for them
  // all.
  if (!check(game.base, FolderUse::Written,
             shared ? "the settings, the session, games, pictures and screenshots are not kept"
                    : "the session, games, pictures and screenshots are not kept")) {
    return found;
  }
  check(game.base / "files", FolderUse::Written, "the session is not kept");
  check(GamesFolder(game.base), FolderUse::Written, "games are not saved there");
  check(game.base / "images", FolderUse::Read, "no pictures are offered");
  check(ScreenshotFolder(game.base), FolderUse::MadeOnWrite,
        "screenshots (F12) and clips (F9) are not saved");
  return found;
}

// Shows at most three boxes: one from the first chain, then the crash notice, then the damaged
// session. StartGame looks for a crash notice and unusable folders only when the copy keeps its
// files.
void ReportStartFindings(const Game& game, Shell& shell, const StartFindings& found) {
  if (found.keeping == FileKeeping::OtherCopyOwns) {
    shell.ShowCenteredMessage(
        "Another copy of Grainbox is using the files in \"" + game.base.string() +
            "\" and the settings file \"" + game.settingsPath.string() +
            "\". This copy starts with a new game and will not keep its session or settings "
            "when it closes; the other copy's stay as that copy leaves them. Saving a game with "
            "SaveAs and opening one from the games menu still work.",
        "Files in Use", MessageButtons::Ok, MessageIcon::Information);
  } else if (found.keeping == FileKeeping::NoHomeFolder) {
    shell.ShowCenteredMessage(
        "Grainbox found no home folder (HOME is not set and the password database has no entry "
        "for this user), so this copy will not keep its session or settings. Saving a game with "
        "SaveAs still works, and screenshots (F12) and clips (F9) go to \"" +
            ScreenshotFolder(game.base).string() + "\".",
        "No Home Folder", MessageButtons::Ok, MessageIcon::Warning);
  } else if (!found.unusableFolders.empty()) {
    std::string text = "Grainbox cannot use these folders:\r\n";
    for (const UnusableFolder& unusable : found.unusableFolders) {
      // Both texts are fragments of one sentence, so neither may bring its own full stop:
      // "/d/games": it is not a folder, so games are not saved there.
      text += "\r\n\"" + unusable.folder.string() + "\": " + unusable.problem + ", so " +
              unusable.consequence + ".\r\n";
    }
    text += "\r\nThe game runs all the same.";
    shell.ShowCenteredMessage(text, "Folders", MessageButtons::Ok, MessageIcon::Warning);
  }
  if (found.crashNotice) {
    shell.ShowCenteredMessage(found.crashNotice->text, found.crashNotice->caption,
                              MessageButtons::Ok, MessageIcon::Warning);
  }
  const RestoreResult& restored = found.session;
  // This return ends the report for any other session outcome, so a box unrelated to the session
  // belongs above it.
  if (restored.start != SessionStart::Damaged) return;
  std::string text = "The saved session \"" + SessionPath(game.base).string() +
                     "\" could not be loaded (" + restored.reason + "), so a new game was started.";
  // An empty keptAs means the damaged file is still at its old path, where the save at close would
  // write over it; the text then gives the reason and urges a copy.
  if (!restored.keptAs.empty()) {
    text += " The file was kept as \"" + restored.keptAs.string() + "\".";
  } else {
    text += " It could not be set aside (" + restored.notKeptBecause +
            ") and will be replaced when you close: copy it now to keep it.";
  }
  shell.ShowCenteredMessage(text, "Restore Session", MessageButtons::Ok, MessageIcon::Warning);
}

}  // namespace grainbox
