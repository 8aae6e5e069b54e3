// The command table: every command id that a menu item, a toolbar button or a key sends, mapped
// to its action. Platform-free: the window is reached through Shell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/game.h"
#include "app/shell.h"

namespace grainbox {

// Runs the action of command `id`; ids outside the table do nothing. `itemText` is the text of
// the games-menu item for the ids 1000 ... 1999.
void DispatchCommand(Game& game, Shell& shell, int32_t id, std::string_view itemText = {});

// The mouse mode of a tools-toolbar command (516 ... 530) or of a picture command
// (3000 ... 3999), with the options that go with it.
void SetMode(Game& game, Shell& shell, int32_t id);

// The import scale after the scale button: 25, 50, 75, 100, 150, 200, then 25 again; 25 after
// any value not on that list.
int32_t NextImportScale(int32_t importSize);

// The scale button's label: " 100%".
std::string ImportScaleLabel(int32_t importSize);

// The restart command: asks first while "AskConfirmation" is set, then restarts.
void ConfirmAndRestart(Game& game, Shell& shell);

// A restart: the session file deleted, the picture blanked, a fresh world and game clock. A
// session file that stays is named in a message once the game has started over.
void RestartWholeGame(Game& game, Shell& shell);

// The texts of the diagnostic and help boxes.
std::string SettingsSummaryText(const Game& game);
std::string ParticleSampleText(const World& world);
std::string LocalHelpText();

// The screen point where a box of `width` x `height` sits in the middle of the main window,
// each coordinate rounded to the nearest integer, halves to even.
Point CenterOverMainWindow(const WindowRect& window, int32_t width, int32_t height);

}  // namespace grainbox
