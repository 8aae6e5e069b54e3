// The session file at start and exit, and the games folder's listing.
#include "storage/session.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "storage/file_io.h"
#include "storage/ini_file.h"
#include "world/game_cycle.h"

namespace grainbox {
namespace {

// Restores the session at start, saves or deletes it at exit, and lists the saved games, all below
// one base folder. RestoreSession loads the session file; when that fails it builds a fresh
// playfield, first moving an invalid file aside under a free name. SaveSession later writes to the
// same path or removes the file, depending on the AutoSave option. Failures are handed back in the
// result objects.
bool HasGameExtension(const std::filesystem::path& file) {
  return SameNameIgnoringCase(file.extension().string(), ".gam");
}

// Moves the session file to the first free DamagedSessionPath. The move must never replace a file
// kept before, so it asks the system not to; a file system that cannot be asked is checked first.
void KeepDamagedSession(const std::filesystem::path& base, RestoreResult& result) {
  const std::filesystem::path session = SessionPath(base);
  for (int index = 0; index < kMaxDamagedSessions; ++index) {
    const std::filesystem::path kept = DamagedSessionPath(base, index);
    int error = 0;
    // Check and move are one step here, so a file that appears under the name in between cannot be
    // replaced; a taken name gives EEXIST.
    if (renameat2(AT_FDCWD, session.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) != 0) {
      error = errno;
    }
    // These two codes mean that the flag or the call itself is not supported, so the name is
    // checked first and then a plain rename is used.
    if (error == EINVAL || error == ENOSYS) {
      std::error_code taken;
      // Looks at the name itself, not at a link's target, so a dangling link also counts as taken.
      if (std::filesystem::exists(std::filesystem::symlink_status(kept, taken))) {
        error = EEXIST;
      } else {
        error = rename(session.c_str(), kept.c_str()) == 0 ? 0 : errno;
      }
    }
    if (error == 0) {
      result.keptAs = kept;
      return;
    }
    // Only a taken name is worth another try; other errors end the search and are reported.
    if (error != EEXIST) {
      result.notKeptBecause = ErrorText(error);
      return;
    }
  }
  // Reached when every name was taken; the session file then stays where it is.
  result.notKeptBecause =
      std::to_string(kMaxDamagedSessions) + " damaged sessions are kept already";
}

}  // namespace

std::filesystem::path SessionPath(const std::filesystem::path& base) {
  return base / "files" / "session.gam";
}

std::filesystem::path DamagedSessionPath(const std::filesystem::path& base, int index) {
  // Index 0 has no number: the names run session.gam.bad, session.gam.bad1, session.gam.bad2 and
  // so on.
  std::string name = "session.gam.bad";
  if (index > 0) name += std::to_string(index);
  return base / "files" / name;
}

std::filesystem::path GamesFolder(const std::filesystem::path& base) {
  return base / "games";
}

std::vector<std::string> ListGames(const std::filesystem::path& base) {
  std::vector<std::string> names;
  for (const std::filesystem::path& file : ListFolderFiles(GamesFolder(base))) {
    if (HasGameExtension(file)) names.push_back(file.stem().string());
  }
  return names;
}

std::filesystem::path ListedGamePath(const std::filesystem::path& base, const std::string& name) {
  return GamesFolder(base) / (name + ".gam");
}

RestoreResult RestoreSession(const std::filesystem::path& base, World& world, Options& options,
                             ClientExtent extent) {
  RestoreResult result;
  const LoadResult load = LoadGame(SessionPath(base), world, options);
  if (load.status == LoadStatus::Loaded) {
    result.start = SessionStart::Restored;
    return result;
  }
  if (load.status == LoadStatus::Invalid) {
    result.start = SessionStart::Damaged;
    result.reason = load.reason;
    // Done before the game goes on, because the next SaveSession uses the same path and would
    // overwrite or delete the damaged file.
    KeepDamagedSession(base, result);
  }
  // Reached for every outcome but Loaded; when the file was not invalid either, `start` keeps its
  // initial value.
  BuildFreshPlayfield(world, options, extent);
  return result;
}

WriteResult SaveSession(const std::filesystem::path& base, const World& world,
                        const Options& options) {
  // With AutoSave off the old file is deleted, so the next start does not bring back an outdated
  // session.
  if (options.AutoSave != 0) return SaveGame(SessionPath(base), world);
  return DeleteSession(base);
}

WriteResult DeleteSession(const std::filesystem::path& base) {
  std::error_code error;
  // Removing a file that does not exist sets no error, so a missing session counts as success.
  std::filesystem::remove(SessionPath(base), error);
  if (error) return {error.message()};
  return {};
}

int RemoveStaleSessionFiles(const std::filesystem::path& base) {
  const std::string name = SessionPath(base).filename().string();
  // The filter accepts only leftovers whose target is the session file, so those of other files in
  // the folder are not selected.
  return RemoveStaleTemporaryFiles(SessionPath(base).parent_path(),
                                   [&name](const std::string& target) { return target == name; });
}

}  // namespace grainbox
