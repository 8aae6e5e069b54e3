// A stand-in for the command table, which the mouse modes call and the program's shell library
// implements: it records what it is asked.
#include <string>

#include "shell/commands.h"
#include "shell_logic/fake_shell.h"

namespace grainbox {

void DispatchCommand(Game&, Shell& shell, int32_t id, std::string_view) {
  if (auto* fake = dynamic_cast<testing::FakeShell*>(&shell)) {
    fake->Record("DispatchCommand " + std::to_string(id));
  }
}

}  // namespace grainbox
