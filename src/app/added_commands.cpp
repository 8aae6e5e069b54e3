// The added commands' keys and actions.
#include "app/added_commands.h"

#include <array>

#include "app/added_command_ids.h"
#include "app/edit_history.h"
#include "app/extra_keys.h"

namespace grainbox {
namespace {

constexpr std::array<AddedKey, 4> kAddedKeys = {{
    {"Ctrl+Y", CmdUndo, "Undo: takes back the latest edit"},
    {"Ctrl+Shift+Y", CmdRedo, "Redo: makes the edit taken back last again"},
    {"F11", CmdShowKeys, "Shows this list"},
    {"F8", CmdParallelMotion, "Parallel motion on or off: the grains move on every core"},
}};

// What the keys the window runs by itself (extra_keys.h) do, for the list.
std::string_view ExtraKeyText(ExtraKey key) {
  switch (key) {
    case ExtraKey::SingleStep:
      return "Single step: while paused, runs one cycle";
    case ExtraKey::Screenshot:
      return "Screenshot: the playfield to a PNG file in the screenshots folder";
    case ExtraKey::Clip:
      return "Clip: starts, and again ends, a moving picture of the playfield (animated WebP) "
             "in the screenshots folder";
  }
  return {};
}

// How the list names a key: a lone "." at the start of a line is easily read past.
std::string_view ListedKeyName(std::string_view keys) {
  return keys == "." ? std::string_view("Period (.)") : keys;
}

}  // namespace

std::span<const AddedKey> AddedKeys() {
  return kAddedKeys;
}

std::string AddedKeysText() {
  std::string text;
  const auto line = [&text](std::string_view keys, std::string_view what) {
    if (!text.empty()) text += "\r\n";
    // One key a line, "key – what it does": a box lays plain text out in a proportional font,
    // where tab stops do not line up.
    text += ListedKeyName(keys);
    text += kKeySeparator;
    text += what;
  };
  for (const AddedKey& key : kAddedKeys) line(key.keys, key.text);
  for (const ExtraKeyBinding& binding : kExtraKeys) line(binding.keys, ExtraKeyText(binding.key));
  line("Middle button", "A straight line with the pen; with Shift, a rectangle");
  text +=
      "\r\n\r\nUndo takes back a pen or eraser drag, a line or rectangle, a spout, a stamp, a "
      "selection erase, a barrier, stream or particle command, a restart or an opened game. "
      "It puts back the cells the edit changed. Erased grains come back only where "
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
    case CmdParallelMotion:
      // Kept with the settings; the caption tells of it from the next cycle on, as it does of
      // every other setting.
      game.options.ParallelMotion = game.options.ParallelMotion != 0 ? 0 : 1;
      return;
    default:
      return;
  }
}

}  // namespace grainbox
