// The one table of the program's buttons, menus, keys and tool tips: which command each sends,
// with its text, image and style. The window builds its toolbars and menus from it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace grainbox {

enum class ButtonStyle {
  Plain,       // sends its command when clicked
  Check,       // stays pressed until clicked again
  CheckGroup,  // pressing one releases the others of its toolbar
  DropDown,    // a face that sends the command and an arrow that opens a menu
  Separator,   // a plain gap
};

struct ToolbarButton {
  int32_t id;             // 0 for a separator
  std::string_view text;  // the scale button's text is made by ImportScaleLabel
  int32_t image;          // 1-based number in ToolbarIconNames, 0 for none
  ButtonStyle style;
};

// A menu item; the text "-" stands for a separator.
struct MenuItem {
  int32_t id;
  std::string_view text;
};

struct Accelerator {
  std::string_view keys;  // "F1", "Ctrl+C", ...
  int32_t id;
};

// The 32 toolbar icons in the order of their numbers 1 ... 32, as lower-case resource names.
std::span<const std::string_view> ToolbarIconNames();

// Left to right.
std::span<const ToolbarButton> MainToolbarButtons();
std::span<const ToolbarButton> ToolsToolbarButtons();

// Top to bottom.
std::span<const MenuItem> SettingsMenuItems();
std::span<const MenuItem> ContextMenuItems();
std::span<const MenuItem> HelpMenuItems();
std::span<const MenuItem> PrintMenuItems();
std::span<const MenuItem> SelectionMenuItems();

std::span<const Accelerator> Accelerators();

// The tool tip of a toolbar button, or the empty text.
std::string_view ToolTipText(int32_t id);

// What the crash report calls a command: its button or menu text, else its tool tip, else its
// key; the empty text for an unknown id. Reads constant tables only, so a signal handler may call
// it.
std::string_view CommandName(int32_t id);

// The option behind the check mark of a Settings-menu item, or nullptr for an item without one.
struct Options;
int32_t* CheckMarkOption(Options& options, int32_t id);

// The text "No game files found!" of the games menu when the games folder holds none.
inline constexpr std::string_view kNoGamesText = "No game files found!";

}  // namespace grainbox
