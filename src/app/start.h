// The start sequence: from the hidden window just made to the running game timer.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/crash_report.h"
#include "app/game.h"
#include "app/shell.h"
#include "storage/session.h"

namespace grainbox {

// Sets the program up, in this order (the window's own steps are the Shell's):
//  1. the settings file is read, once: "Debug" into traceFlag; a file that is not read is named
//     on `terminal` and every setting keeps its default;
//  2. the counter's frequency, and the random generator seeded from the time of day;
//  3. no drag under way, SideDirection 1, "TimerInterval" preset to 100; the help page and the
//     online update from the section "Update" (PrepareUpdateCheck), whose certificate, when it
//     cannot serve, is named on `terminal`;
//  4. BuildAccelerators;
//  5. the folders files, images and games, where missing; the leftovers of killed saves removed;
//     a crash report of the last run taken (before this run could leave one of its own);
//  6. LoadCursorsAndSounds, whose cursors may write into files;
//  7. BuildMenus;
//  8. the settings read into the options, then ApplyStoredPlacement;
//  9. CreateToolbarFont;
// 10. the kind colours from the settings;
// 11. the picture list (imagePaths) from the images folder, then CreateToolbars with its buttons;
// 12. SyncCheckMarks;
// 13. the session restored, or a fresh playfield for the window's client size;
// 14. GameStart read from the counter;
// 15. StartGameTimer, last, with the stored "TimerInterval".
// A copy that does not keep its files (game.keeping) takes neither step 5 nor step 13's session:
// it makes no folder, removes nothing, leaves the crash report to the owner and starts a fresh
// playfield, so that the owner's files are never touched.
// No step tells the user anything: what the start found is told by ReportStartFindings once the
// window shows.

// A folder the program keeps files in that cannot serve.
struct UnusableFolder {
  std::filesystem::path folder;
  std::string problem;      // FolderProblem's words: "it is not a folder"
  std::string consequence;  // what that means: "the settings are not kept"
};

struct StartFindings {
  RestoreResult session;                        // how the session was found
  std::optional<CrashNotice> crashNotice;       // the box for the last run's crash report, if any
  FileKeeping keeping = FileKeeping::Owner;     // whether this copy keeps its files
  std::vector<UnusableFolder> unusableFolders;  // found by an owner after making the folders

  bool AnythingToTell() const;
};
StartFindings StartGame(Game& game, Shell& shell, std::ostream& terminal);

// The folders an owner keeps its files in that cannot serve, in this order: the settings file's
// folder, the data folder, then files/, games/, images/ and screenshots/ in it (these only when
// the data folder itself can serve). images/ need only be a folder, since the program only reads
// it; screenshots/ may be missing, since the first screenshot makes it.
std::vector<UnusableFolder> FindUnusableFolders(const Game& game);

// The boxes for what the start found, one after the other: the one that says this copy does not
// keep its files (another copy owns them, or there is no home folder), or else the one that names
// the folders that cannot serve and what is not kept; then the crash report's; then, for a
// session file that did not load, the "Restore Session" box, which names the file, why it did
// not load and where it was kept, or that it could not be kept and will be replaced at the
// close. Nothing when there is nothing to tell.
void ReportStartFindings(const Game& game, Shell& shell, const StartFindings& found);

}  // namespace grainbox
