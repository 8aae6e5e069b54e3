// One running program's state: the world, the options and everything the commands and the mouse
// modes keep between events. The main window owns one; tests make as many as they like.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/recent_commands.h"
#include "app/shell.h"
#include "world/barriers.h"
#include "world/game_cycle.h"
#include "world/options.h"
#include "world/random.h"
#include "world/undo_history.h"
#include "world/world.h"

namespace grainbox {

// A Select drag's state between the mouse messages.
struct SelectionDrag {
  int32_t moves = 0;  // captured moves since the button went down
  // Client coordinates, each read as unsigned 16-bit but pinned to the playfield's left or top
  // edge when the mouse was left of or above the client area (mouse_modes.cpp).
  Point corner1;  // the button-down point
  Point corner2;  // the latest captured move
};

// Whether this copy keeps its files (the session, the settings and the temporary files of their
// saves). A copy that does not still reads the settings, starts a new game, and saves games and
// pictures where the player asks; it never writes, replaces or deletes the session or the
// settings, and leaves the temporary files in those folders alone.
enum class FileKeeping {
  Owner,          // the one running copy on these files, or the only one that can tell
  OtherCopyOwns,  // a running copy owns them (storage/owner_lock.h)
  NoHomeFolder,   // an installed copy found no home folder to keep its files in
};

struct Game {
  // A world of gridWidth x gridHeight cells (the virtual screen) whose files live below `base`
  // (the executable's folder, or an installed copy's data folder): files/, images/ and games/;
  // the settings file is `settingsPath`.
  Game(int32_t gridWidth, int32_t gridHeight, std::filesystem::path base,
       std::filesystem::path settingsPath);

  std::filesystem::path base;
  std::filesystem::path settingsPath;
  std::filesystem::path helpFolder;  // holds the help page below sw/: `base`, or an install's share
  std::filesystem::path executable;  // the running program's file, which an update replaces
  Options options;
  World world;
  Random random{0};
  GameClock clock;
  PenState pen;  // EraseKind and DragAnchor
  // Full paths of the picture files, one per picture button: entry i - 1 belongs to 3000 + i.
  std::vector<std::string> imagePaths;
  std::string helpPageAddress;  // the help page: beside the program, or on a configured site
  int32_t traceFlag = 0;        // the "Debug" setting: operations write their names when set
  Point menuPoint;              // where the context or selection menu was last opened (screen)
  int32_t skipNextDrag = 0;     // 1: the next captured mouse move is ignored
  SelectionDrag selection;
  UndoHistory history;            // the player's edits, to take back (app/edit_history.h)
  RecentCommands recentCommands;  // the last commands dispatched, for a crash report
  FileKeeping keeping = FileKeeping::Owner;
  bool saveFailedAtExit = false;  // the stop ended with a save that failed (exit status)
};

inline bool KeepsFiles(const Game& game) {
  return game.keeping == FileKeeping::Owner;
}

// Writes `name` as one line into the trace window while tracing is on.
void Trace(const Game& game, Shell& shell, std::string_view name);

}  // namespace grainbox
