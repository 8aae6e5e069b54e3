// Stand-ins for the parts of the program state and the command table that the mouse modes call
// and that the main window's branch implements: they record what they are asked.
#include <string>

#include "shell/commands.h"
#include "shell/game.h"
#include "shell_logic/fake_shell.h"

namespace grainbox {

Game::Game(int32_t gridWidth, int32_t gridHeight, std::filesystem::path baseFolder,
           std::filesystem::path settings)
    : base(std::move(baseFolder)),
      settingsPath(std::move(settings)),
      world(gridWidth, gridHeight, options.PMax) {}

void Trace(const Game& game, Shell& shell, std::string_view name) {
  if (game.traceFlag != 0) shell.TraceLine(name);
}

void DispatchCommand(Game&, Shell& shell, int32_t id, std::string_view) {
  if (auto* fake = dynamic_cast<testing::FakeShell*>(&shell)) {
    fake->Record("DispatchCommand " + std::to_string(id));
  }
}

void SetMode(Game&, Shell& shell, int32_t id) {
  if (auto* fake = dynamic_cast<testing::FakeShell*>(&shell)) {
    fake->Record("SetMode " + std::to_string(id));
  }
}

}  // namespace grainbox
