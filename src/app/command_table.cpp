// The buttons, menus, keys and tool tips of the program.
#include "app/command_table.h"

#include <array>

#include "app/command_ids.h"
#include "world/options.h"

namespace grainbox {
namespace {

using enum ButtonStyle;

// Holds the fixed tables behind the toolbars, menus, keys and tool tips, and the lookups over
// them. A command id ties the tables together: the same id may stand in a toolbar, a menu, the key
// list and the tips. The accessors hand out views of the tables, while the lookups search them in
// a set order and give an empty text or a null pointer when nothing fits. The tables are
// constants; only the option behind a check mark can be changed through what is returned here.
constexpr std::array<std::string_view, 32> kIconNames = {
    "xhelp",    "xsettings", "xdraw",  "xerase", "xsound", "xbarriers", "xcompact", "xxprint",
    "xrestart", "xplay",     "xplus",  "xminus", "xspout", "xcutb",     "xcutp",    "xopen",
    "xsave",    "xfolder",   "xcut",   "ximage", "xsand",  "xoil",      "xwater",   "xseed",
    "xfire",    "xsalt",     "xlaser", "xcloud", "xvirus", "xselect",   "xcuti",    "xzoom",
};

// The third value counts from 1 into kIconNames, so 18 for "Open" is "xfolder", the name at index
// 17. Inserting or moving a name there shifts the pictures of the buttons after it.
constexpr std::array<ToolbarButton, 15> kMainToolbar = {{
    {CmdOpen, "Open", 18, DropDown},
    {CmdSaveAs, "SaveAs", 17, Plain},
    {0, "", 0, Separator},
    {CmdPlay, "Play", 10, Check},
    {CmdRestart, "ReStart", 9, Plain},
    {0, "", 0, Separator},
    {CmdFaster, "Faster", 11, Plain},
    {CmdSlower, "Slower", 12, Plain},
    {0, "", 0, Separator},
    {CmdImportScale, "", 32, Plain},
    {CmdSounds, "Sounds", 5, Check},
    {CmdPrint, "Print", 8, DropDown},
    {CmdSettings, "Settings", 2, DropDown},
    {0, "", 0, Separator},
    {CmdHelp, "Help", 1, DropDown},
}};

// These ids run without a gap from CmdDrawBarrier to CmdSpoutVirus, and SetMode depends on that.
// The spouts stand in the order of their kinds: "Sand" is kind 0, "Oil" 1, and "Virus" 530 - 522 =
// 8.
constexpr std::array<ToolbarButton, 15> kToolsToolbar = {{
    {CmdSelect, "Select", 30, CheckGroup},
    {CmdDrawBarrier, "Barrier", 6, CheckGroup},
    {CmdCutAll, "All", 19, CheckGroup},
    {CmdCutBarriers, "Barriers", 14, CheckGroup},
    {CmdCutParticles, "Particles", 15, CheckGroup},
    {CmdCutImports, "Imports", 31, CheckGroup},
    {CmdSpoutSand, "Sand", 21, CheckGroup},
    {CmdSpoutSand + 1, "Oil", 22, CheckGroup},
    {CmdSpoutSand + 2, "Water", 23, CheckGroup},
    {CmdSpoutSand + 3, "Seed", 24, CheckGroup},
    {CmdSpoutSand + 4, "Fire", 25, CheckGroup},
    {CmdSpoutSand + 5, "Salt", 26, CheckGroup},
    {CmdSpoutSand + 6, "Laser", 27, CheckGroup},
    {CmdSpoutSand + 7, "Cloud", 28, CheckGroup},
    {CmdSpoutVirus, "Virus", 29, CheckGroup},
}};

// Separators have id 0 here and CmdSeparator in the context and selection menus, so code that
// looks for a separator must go by the text "-", not by the id.
constexpr std::array<MenuItem, 16> kSettingsMenu = {{
    {CmdShowStatus, "Show Status in Caption"},
    {0, "-"},
    {CmdBackgroundColor, "Select BackGround Color"},
    {CmdEditDrawWidth, "Edit Draw Width"},
    {CmdEditEraseWidth, "Edit Erase Width"},
    {CmdEditMaxParticles, "Edit Maximum Particle Count"},
    {CmdEditImportScale, "Edit Import Scale Factor"},
    {0, "-"},
    {CmdCustomCursors, "Custom Cursors"},
    {CmdAutoSave, "Auto Save Session"},
    {CmdAllowMixing, "Allow Mixing"},
    {CmdFullCount, "Full Count Caption"},
    {CmdAskConfirmation, "Ask For Confirmation"},
    {CmdLandscape, "Landscape Printing"},
    {CmdSpoutCloud, "Spout Cloud"},
    {CmdStartEmpty, "Start Game Empty"},
}};

constexpr std::array<MenuItem, 11> kContextMenu = {{
    {CmdZoomAtCursor, "Zoom at Cursor"},
    {CmdSeparator, "-"},
    {CmdRemoveAllParticles, "Remove All Particles"},
    {CmdCompactParticles, "Compact Particle List"},
    {CmdSeparator, "-"},
    {CmdAddDefaultBarriers, "Add Default Barriers"},
    {CmdRemoveAllBarriers, "Remove All Barriers"},
    {CmdSeparator, "-"},
    {CmdAddDefaultStreams, "Add Default Streams"},
    {CmdRemoveAllStreams, "Remove All Streams"},
    {CmdRemoveMostRecentStream, "Remove Most Recent Stream"},
}};

constexpr std::array<MenuItem, 2> kHelpMenu = {{
    {CmdLocalHelp, "Local Help"},
    {CmdOnlineUpdate, "Online Update"},
}};

constexpr std::array<MenuItem, 1> kPrintMenu = {{
    {CmdCapture, "Capture"},
}};

// The four erase ids follow each other in the order all, barriers, particles, imports.
// DispatchCommand takes the erase kind from the distance to the first, so the numbering must keep
// that order.
constexpr std::array<MenuItem, 9> kSelectionMenu = {{
    {CmdSelectionCancel, "Cancel"},
    {CmdSeparator, "-"},
    {CmdSelectionEraseAll, "Erase All"},
    {CmdSeparator, "-"},
    {CmdSelectionEraseBarriers, "Erase Barriers"},
    {CmdSelectionEraseParticles, "Erase Particles"},
    {CmdSelectionEraseImports, "Erase Imports"},
    {CmdSeparator, "-"},
    {CmdSelectionCopy, "Copy"},
}};

// Some of these commands, such as CmdTrace and CmdToggleEraseWidth, have no button or menu item,
// so the key is the only name CommandName can find for them.
constexpr std::array<Accelerator, 12> kAccelerators = {{
    {"F1", CmdHelp},
    {"Ctrl+C", CmdCapture},
    {"Ctrl+D", CmdFullCount},
    {"Ctrl+E", CmdToggleEraseWidth},
    {"Ctrl+I", CmdSettingsSummary},
    {"Ctrl+M", CmdAllowMixing},
    {"Ctrl+N", CmdResetImportScale},
    {"Ctrl+P", CmdPlay},
    {"Ctrl+R", CmdRestart},
    {"Ctrl+S", CmdRemoveMostRecentStream},
    {"Ctrl+T", CmdParticleSample},
    {"Ctrl+Z", CmdTrace},
}};

struct Tip {
  int32_t id;
  std::string_view text;
};

// Has one entry for each button of both toolbars that is not a separator. The size is part of the
// type, so a new button's tip needs the count raised too.
constexpr std::array<Tip, 26> kTips = {{
    {CmdOpen, "Open Existing Game File"},
    {CmdSaveAs, "Save Current Game to File"},
    {CmdPlay, "Play Game"},
    {CmdRestart, "Start Game Over"},
    {CmdFaster, "Speed Game Up"},
    {CmdSlower, "Slow Game Down"},
    {CmdImportScale, "Import Scale Factor"},
    {CmdSounds, "Play Sounds"},
    {CmdPrint, "Print Game"},
    {CmdSettings, "Default Settings Button Action"},
    {CmdHelp, "Open Online Help"},
    {CmdSelect, "Select Area of Game"},
    {CmdDrawBarrier, "Draw Barrier With Mouse"},
    {CmdCutAll, "Cut All Screen Items"},
    {CmdCutBarriers, "Cut Hand-Drawn Barriers Only"},
    {CmdCutParticles, "Cut Particles Only"},
    {CmdCutImports, "Cut Imported Barriers Only"},
    {CmdSpoutSand, "Create Sand Spout"},
    {CmdSpoutSand + 1, "Create Oil Spout"},
    {CmdSpoutSand + 2, "Create Water Spout"},
    {CmdSpoutSand + 3, "Create Seed Spout"},
    {CmdSpoutSand + 4, "Create Fire Spout"},
    {CmdSpoutSand + 5, "Create Salt Spout"},
    {CmdSpoutSand + 6, "Create Laser Spout"},
    {CmdSpoutSand + 7, "Create Cloud Spout"},
    {CmdSpoutVirus, "Create Virus Spout"},
}};

}  // namespace

// The views from this and the following accessors point into constants that live as long as the
// program, so callers may keep them.
std::span<const std::string_view> ToolbarIconNames() {
  return kIconNames;
}
std::span<const ToolbarButton> MainToolbarButtons() {
  return kMainToolbar;
}
std::span<const ToolbarButton> ToolsToolbarButtons() {
  return kToolsToolbar;
}
std::span<const MenuItem> SettingsMenuItems() {
  return kSettingsMenu;
}
std::span<const MenuItem> ContextMenuItems() {
  return kContextMenu;
}
std::span<const MenuItem> HelpMenuItems() {
  return kHelpMenu;
}
std::span<const MenuItem> PrintMenuItems() {
  return kPrintMenu;
}
std::span<const MenuItem> SelectionMenuItems() {
  return kSelectionMenu;
}
std::span<const Accelerator> Accelerators() {
  return kAccelerators;
}

std::string_view ToolTipText(int32_t id) {
  for (const Tip& tip : kTips) {
    if (tip.id == id) return tip.text;
  }
  return {};
}

// The order of the searches decides the name. CmdHelp is "Help" from its button, although it also
// has a tip and the key F1; the added commands are in none of these tables and give the empty
// text.
std::string_view CommandName(int32_t id) {
  const std::array<std::span<const ToolbarButton>, 2> toolbars = {kMainToolbar, kToolsToolbar};
  for (const std::span<const ToolbarButton> buttons : toolbars) {
    for (const ToolbarButton& button : buttons) {
      // The scale button has an empty text, so CmdImportScale falls through to its tip, "Import
      // Scale Factor". Toolbar separators are passed over the same way.
      if (button.id == id && !button.text.empty()) return button.text;
    }
  }
  const std::array<std::span<const MenuItem>, 5> menus = {kSettingsMenu, kContextMenu, kHelpMenu,
                                                          kPrintMenu, kSelectionMenu};
  for (const std::span<const MenuItem> menu : menus) {
    for (const MenuItem& item : menu) {
      // Without the test for "-", CmdSeparator would be reported as a command called "-".
      if (item.id == id && item.text != "-") return item.text;
    }
  }
  if (const std::string_view tip = ToolTipText(id); !tip.empty()) return tip;
  for (const Accelerator& accelerator : kAccelerators) {
    if (accelerator.id == id) return accelerator.keys;
  }
  // Games and pictures have whole ranges of ids and no table entries, so they get one common name
  // per range.
  if (IsGamesCommand(id)) return "Games Menu";
  if (IsPictureCommand(id)) return "Picture Button";
  return {};
}

// Returns a pointer into the caller's `options`, to be used only while that object lives.
// DispatchCommand follows the pointer without a null test for the ids it passes, so a case may not
// be dropped here while it is still used there.
int32_t* CheckMarkOption(Options& options, int32_t id) {
  switch (id) {
    case CmdShowStatus:
      return &options.ShowStatus;
    case CmdCustomCursors:
      return &options.CustomCursors;
    case CmdAutoSave:
      return &options.AutoSave;
    case CmdAllowMixing:
      return &options.AllowMixing;
    case CmdFullCount:
      return &options.FullCount;
    case CmdAskConfirmation:
      return &options.AskConfirmation;
    case CmdLandscape:
      return &options.Landscape;
    case CmdSpoutCloud:
      return &options.SpoutCloud;
    case CmdStartEmpty:
      return &options.StartEmpty;
    default:
      return nullptr;
  }
}

}  // namespace grainbox
