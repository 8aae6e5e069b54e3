// The session file that carries the running game from one run to the next, and the games folder
// that the games menu lists. Both live below a base folder: the executable's folder in the
// program, a scratch folder in tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "storage/game_file.h"
#include "world/options.h"
#include "world/world.h"

namespace grainbox {

// base/files/session.gam
std::filesystem::path SessionPath(const std::filesystem::path& base);

// Session files that could not be loaded are kept, each under the first free one of
// kMaxDamagedSessions names: base/files/session.gam.bad, then session.gam.bad1 ...
// session.gam.bad19. A kept file is never replaced by a later one; once every name is taken, a
// further damaged session stays where it is (and the player is told so), so that the oldest are
// kept and the newest is lost only in plain view.
inline constexpr int kMaxDamagedSessions = 20;
std::filesystem::path DamagedSessionPath(const std::filesystem::path& base, int index = 0);
// base/games
std::filesystem::path GamesFolder(const std::filesystem::path& base);

// The names, without extension, of the files base/games/*.gam (the extension in any case), in
// the order in which the folder lists them; empty when there is none or no folder.
std::vector<std::string> ListGames(const std::filesystem::path& base);
// The file of a listed name: base/games/<name>.gam
std::filesystem::path ListedGamePath(const std::filesystem::path& base, const std::string& name);

enum class SessionStart {
  Restored,  // the session file was loaded
  Fresh,     // there was no session file: a fresh playfield
  Damaged,   // the session file could not be loaded: a fresh playfield, the file kept aside
};

struct [[nodiscard]] RestoreResult {
  SessionStart start = SessionStart::Fresh;
  std::string reason;            // for Damaged: why the file did not load
  std::filesystem::path keptAs;  // for Damaged: where the file was set aside, or empty
  std::string notKeptBecause;    // for Damaged and not set aside: why not
};

// At start: loads the session file if there is one (its capacity then replaces "PMax");
// otherwise, or when it does not load, builds the fresh playfield (ParticleCount 0, then
// BuildFreshPlayfield). A session file that does not load is renamed to the first free
// DamagedSessionPath, so the next save cannot overwrite what the user had.
RestoreResult RestoreSession(const std::filesystem::path& base, World& world, Options& options,
                             ClientExtent extent);

// At exit: with "AutoSave" set, saves the world as the session file, which the new file replaces
// only once it is complete; with "AutoSave" at 0, deletes the session file so that the next
// start is fresh. On failure the result holds the reason and the old session file is as it was.
WriteResult SaveSession(const std::filesystem::path& base, const World& world,
                        const Options& options);

// Deletes the session file, as a restart does; fails only when it exists and stays.
WriteResult DeleteSession(const std::filesystem::path& base);

// Removes the temporary files that a save of the session killed midway left in base/files.
int RemoveStaleSessionFiles(const std::filesystem::path& base);

}  // namespace grainbox
