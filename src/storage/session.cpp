// The session file at start and exit, and the games folder's listing.
#include "storage/session.h"

#include <algorithm>
#include <system_error>

#include "storage/ini_file.h"
#include "world/game_cycle.h"

namespace grainbox {
namespace {

bool HasGameExtension(const std::filesystem::path& file) {
  return SameNameIgnoringCase(file.extension().string(), ".gam");
}

}  // namespace

std::filesystem::path SessionPath(const std::filesystem::path& base) {
  return base / "files" / "session.gam";
}

std::filesystem::path DamagedSessionPath(const std::filesystem::path& base) {
  return base / "files" / "session.gam.bad";
}

std::filesystem::path GamesFolder(const std::filesystem::path& base) {
  return base / "games";
}

std::vector<std::string> ListGames(const std::filesystem::path& base) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(GamesFolder(base), error), end; !error && it != end;
       it.increment(error)) {
    const std::filesystem::path& file = it->path();
    std::error_code typeError;
    if (HasGameExtension(file) && it->is_regular_file(typeError)) {
      names.push_back(file.stem().string());
    }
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
    std::error_code error;
    std::filesystem::rename(SessionPath(base), DamagedSessionPath(base), error);
    result.keptDamaged = !error;
  }
  BuildFreshPlayfield(world, options, extent);
  return result;
}

bool SaveSession(const std::filesystem::path& base, const World& world, const Options& options) {
  if (options.AutoSave != 0) return SaveGame(SessionPath(base), world);
  return DeleteSession(base);
}

bool DeleteSession(const std::filesystem::path& base) {
  std::error_code error;
  std::filesystem::remove(SessionPath(base), error);
  return !error;
}

}  // namespace grainbox
