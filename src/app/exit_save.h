// The stop sequence: the saves at exit, the session file and the settings file, and how their
// failures are told.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/shell.h"
#include "storage/settings.h"

namespace grainbox {

// A file that could not be written (or, for a session with "AutoSave" at 0, deleted) at exit.
struct SaveFailure {
  std::filesystem::path file;
  std::string reason;     // as the system words it: "No space left on device"
  bool deleting = false;  // the session file was to be deleted, not written
  bool session = false;   // the session file, not the settings file
};

// The session, then the settings with the window's placement; both are tried whatever the first
// gave. What failed, in that order; an empty list when both were saved. A failed file keeps what
// the last good save left there.
[[nodiscard]] std::vector<SaveFailure> SaveSessionAndSettings(Game& game, Shell& shell,
                                                              const WindowPlacement& placement);

// The stop sequence, once, at the window's close: the game's cycles are ended (EndGameCycles),
// then the session and the settings are saved. Each time saves fail, their line goes to
// `terminal` and the shell is asked whether to retry them (AskRetryFailedSave, with
// SaveFailureText); the saves are tried again until they succeed or the answer is no, which
// sets game.saveFailedAtExit (the program then ends with a failure status). A copy that does
// not keep its files saves nothing and asks nothing.
void StopGame(Game& game, Shell& shell, const WindowPlacement& placement, std::ostream& terminal);

// The message box's text for a close by the user, which then offers to retry or to quit without
// saving: every file with its reason.
std::string SaveFailureText(const std::vector<SaveFailure>& failures);

// The terminal's one line for one round of saves, naming every file that failed and why, ending
// in a line break; for a close that no one may be there to answer (a signal, the logout) it is
// all that is told.
std::string SaveFailureLines(const std::vector<SaveFailure>& failures);

// What the start removes before anything is read: the temporary files of saves that were killed
// midway (the session's, the settings file's, and those of games saved into the games folder).
void RemoveStaleSaves(const Game& game);

}  // namespace grainbox
