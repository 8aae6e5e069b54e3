// The start sequence: from the hidden window just made to the running game timer.
#pragma once

#include <optional>
#include <ostream>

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
// No step tells the user anything: what the start found is told by ReportStartFindings once the
// window shows.
struct StartFindings {
  RestoreResult session;                   // how the session was found
  std::optional<CrashNotice> crashNotice;  // the box for the last run's crash report, if any
};
StartFindings StartGame(Game& game, Shell& shell, std::ostream& terminal);

// The boxes for what the start found, one after the other: the crash report's, then, for a
// session file that did not load, the "Restore Session" box, which names the file, why it did
// not load and where it was kept, or that it could not be kept and will be replaced at the
// close. Nothing when there is nothing to tell.
void ReportStartFindings(const Game& game, Shell& shell, const StartFindings& found);

}  // namespace grainbox
