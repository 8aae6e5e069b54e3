// The added commands' keys and actions.
#include "app/added_commands.h"

#include <array>

#include "app/added_command_ids.h"
#include "app/edit_history.h"

namespace grainbox {
namespace {

constexpr std::array<AddedKey, 3> kAddedKeys = {{
    {"Ctrl+Y", CmdUndo, "Undo: takes back the latest edit"},
    {"Ctrl+Shift+Y", CmdRedo, "Redo: makes the edit taken back last again"},
    {"F11", CmdShowKeys, "Shows this list"},
}};

}  // namespace

std::span<const AddedKey> AddedKeys() { return kAddedKeys; }

std::string AddedKeysText() {
  std::string text;
  for (const AddedKey& key : kAddedKeys) {
    if (!text.empty()) text += "\r\n";
    text += key.keys;
    text += "\t";
    text += key.text;
  }
  text += "\r\n\r\nUndo puts back the cells the edit changed. Erased grains come back only where "
          "no grain is now; grains that moved since stay where they are. A restart or an opened "
          "game is taken back whole.";
  return text;
}

void DispatchAddedCommand(Game& game, Shell& shell, int32_t id) {
  switch (id) {
    case CmdUndo:
      UndoEdit(game, shell);
      return;
    case CmdRedo:
      RedoEdit(game, shell);
      return;
    case CmdShowKeys:
      shell.ShowCenteredMessage(AddedKeysText(), "Keys", MessageButtons::Ok,
                                MessageIcon::Information);
      return;
    default:
      return;
  }
}

}  // namespace grainbox
