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
};

// The session, then the settings with the window's placement; both are tried whatever the first
// gave. What failed, in that order; an empty list when both were saved. A failed file keeps what
// the last good save left there.
[[nodiscard]] std::vector<SaveFailure> SaveSessionAndSettings(Game& game, Shell& shell,
                                                              const WindowPlacement& placement);

// The stop sequence, once, at the window's close: the game's cycles are ended (EndGameCycles),
// then the session and the settings are saved. Each time saves fail, their lines go to `terminal`
// and the shell is asked whether to retry them (AskRetryFailedSave, with SaveFailureText); the
// saves are tried again until they succeed or the answer is no.
void StopGame(Game& game, Shell& shell, const WindowPlacement& placement, std::ostream& terminal);

// The message box's text for a close by the user, which then offers to retry or to quit without
// saving: every file with its reason.
std::string SaveFailureText(const std::vector<SaveFailure>& failures);

// One terminal line per file, for a close that no one may be there to answer (a signal, the
// logout), each ending in a line break.
std::string SaveFailureLines(const std::vector<SaveFailure>& failures);

// What the start removes before anything is read: the temporary files of saves that were killed
// midway (the session's, the settings file's, and those of games saved into the games folder).
void RemoveStaleSaves(const Game& game);

}  // namespace grainbox
