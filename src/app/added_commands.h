// The added commands (added_command_ids.h): their keys, the
// "Keys" box that lists them, and their actions.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/game.h"
#include "app/shell.h"

namespace grainbox {

// A key of an added command, in the key-sequence text the window gives to its shortcut.
struct AddedKey {
  std::string_view keys;
  int32_t id;
  std::string_view text;  // what the key does, as the "Keys" box shows it
};

// None of them is a key of the accelerator table (command_table.h), which keeps
// Ctrl+Z for the trace window.
std::span<const AddedKey> AddedKeys();

// Between a key and what it does in the "Keys" box: " – " (an en dash, in UTF-8).
inline constexpr std::string_view kKeySeparator = " \u2013 ";

// The "Keys" box's text: one line per added key, the keys the window runs by itself
// (extra_keys.h) and the middle button's shapes included, then the rule of undo in short.
std::string AddedKeysText();

// Runs an added command; other ids do nothing.
void DispatchAddedCommand(Game& game, Shell& shell, int32_t id);

}  // namespace grainbox
