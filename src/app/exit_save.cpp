// The stop sequence: the saves at exit and the texts that tell of their failures.
#include "app/exit_save.h"

#include "app/screenshots.h"
#include "storage/ini_file.h"
#include "storage/session.h"

namespace grainbox {
namespace {

std::string Quoted(const std::filesystem::path& file) {
  return "\"" + file.string() + "\"";
}

// The path, the verb that `deleting` picks and the system's reason, as in "session" could not be
// saved: No space left on device. The box and the terminal line both build on it, so they word a
// failure alike.
std::string Failed(const SaveFailure& failure) {
  return Quoted(failure.file) +
         (failure.deleting ? " could not be deleted: " : " could not be saved: ") + failure.reason;
}

}  // namespace

std::vector<SaveFailure> SaveSessionAndSettings(Game& game, Shell& shell,
                                                const WindowPlacement& placement) {
  std::vector<SaveFailure> failures;
  Trace(game, shell, "SaveSession");
  const WriteResult session = SaveSession(game.base, game.world, game.options);
  // With "AutoSave" at 0 the session was to be deleted, so its failure is marked as a deletion.
  // The settings entry below leaves `session` at its default of false, which is how
  // SaveFailureText tells the two apart.
  if (!session)
    failures.push_back({SessionPath(game.base), session.failure, game.options.AutoSave == 0, true});
  Trace(game, shell, "SaveSettings");
  const WriteResult settings = SaveSettings(game.settingsPath, game.options, placement);
  if (!settings) failures.push_back({game.settingsPath, settings.failure, false});
  return failures;
}

void StopGame(Game& game, Shell& shell, const WindowPlacement& placement, std::ostream& terminal) {
  // Comes before the check of KeepsFiles, so the cycles end even for a copy that saves nothing.
  shell.EndGameCycles();
  // Cleared first, so that only a refused retry leaves it set.
  game.saveFailedAtExit = false;
  if (!KeepsFiles(game)) return;  // the files are another copy's, or there is nowhere to keep them
  std::vector<SaveFailure> failures = SaveSessionAndSettings(game, shell, placement);
  while (!failures.empty()) {
    // Flushed before the question, which may wait long for its answer.
    terminal << SaveFailureLines(failures) << std::flush;
    if (!shell.AskRetryFailedSave(SaveFailureText(failures))) {
      game.saveFailedAtExit = true;
      return;
    }
    // Both saves run again, also one that had succeeded, and the new list replaces the old.
    failures = SaveSessionAndSettings(game, shell, placement);
  }
}

// One pass fills two texts: a paragraph for each file, and in `lost` what quitting gives up,
// joined by " and " when both saves failed.
std::string SaveFailureText(const std::vector<SaveFailure>& failures) {
  std::string text = "Grainbox could not save before closing.\r\n";
  std::string lost;
  for (const SaveFailure& failure : failures) {
    text += "\r\n" + Failed(failure) + "\r\n";
    if (!lost.empty()) lost += " and ";
    if (!failure.session) {
      lost += "the settings of this run";
    } else if (failure.deleting) {
      lost += "the deletion of the old session, which the next start then resumes";
    } else {
      lost += "the game as it is now";
    }
  }
  text +=
      "\r\nRetry tries again, for instance once you have made room on the disk. Quit Without "
      "Saving (also Escape or the box's close button) closes Grainbox and leaves these files as "
      "the last save left them. Lost then: " +
      lost + ".";
  return text;
}

std::string SaveFailureLines(const std::vector<SaveFailure>& failures) {
  if (failures.empty()) return "";
  std::string line = "grainbox: not saved at exit:";
  for (std::size_t i = 0; i < failures.size(); ++i) {
    line += (i == 0 ? " " : "; ") + Failed(failures[i]);
  }
  return line + (failures.size() == 1 ? " (the file is left as it was)\n"
                                      : " (the files are left as they were)\n");
}

// Does not look at game.keeping, so the caller must see to it that this copy owns the files.
void RemoveStaleSaves(const Game& game) {
  RemoveStaleSessionFiles(game.base);
  const std::string settingsName = game.settingsPath.filename().string();
  const std::filesystem::path settingsFolder = game.settingsPath.parent_path();
  // A bare file name has an empty parent path, hence "." for the current folder.
  RemoveStaleTemporaryFiles(settingsFolder.empty() ? "." : settingsFolder,
                            [&](const std::string& target) { return target == settingsName; });
  // Case is ignored here, so "A.GAM" counts too; the ".webp" test below is exact.
  RemoveStaleTemporaryFiles(GamesFolder(game.base), [](const std::string& target) {
    return SameNameIgnoringCase(std::filesystem::path(target).extension().string(), ".gam");
  });
  // A clip records into a temporary file of the screenshots folder until it ends.
  RemoveStaleTemporaryFiles(ScreenshotFolder(game.base), [](const std::string& target) {
    return std::filesystem::path(target).extension() == ".webp";
  });
}

}  // namespace grainbox
