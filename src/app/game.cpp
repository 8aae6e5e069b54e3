// The program's state.
#include "app/game.h"

#include <utility>

namespace grainbox {

// helpFolder copies the member base, not the parameter, which has been moved from by then; this
// relies on base being declared before helpFolder.
Game::Game(int32_t gridWidth, int32_t gridHeight, std::filesystem::path baseFolder,
           std::filesystem::path settingsFile)
    : base(std::move(baseFolder)),
      settingsPath(std::move(settingsFile)),
      helpFolder(base),
      world(gridWidth, gridHeight, 0) {}

void Trace(const Game& game, Shell& shell, std::string_view name) {
  if (game.traceFlag != 0) shell.TraceLine(name);
}

}  // namespace grainbox
