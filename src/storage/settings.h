// The settings file: every option of the key table in an INI file beside the executable, read
// once at start and written once at exit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "storage/ini_file.h"
#include "world/options.h"

namespace grainbox {

// The game timer's shortest period: a hand-edited "TimerInterval" below it is raised to it,
// since a timer of period 0 would fire without pause.
inline constexpr int32_t kMinTimerInterval = 10;

// The main window's placement as the window hands it over when the settings are saved: screen
// position and outer size, and whether it is maximised or minimised just then.
struct WindowPlacement {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool maximised = false;
  bool minimised = false;
};

// The executable's folder, its file name without the extension, then ".ini".
std::filesystem::path SettingsPath(const std::filesystem::path& executable);

// The settings file as the start reads it, once: its lines, or none when there is no file or
// when what is there is not read (see IniFile::Load); `problem` then says why, for the one line
// the program writes about it on the terminal.
struct [[nodiscard]] SettingsFile {
  IniFile file;
  std::string problem;
};
SettingsFile ReadSettingsFile(const std::filesystem::path& settingsPath);

// "Debug" of section "All", read alone (before everything else at start); 0 when missing.
int32_t ReadDebugFlag(const std::filesystem::path& settingsPath);
int32_t ReadDebugFlag(const IniFile& file);

// Reads every key of the table but "Debug" into `options`, the key's default where the file, the
// section or the key is missing. "Left", "Top", "Width" and "Height" land in `options` for the
// main window to apply. A "CutName" of "All" becomes "     All     ", the form the erase tool
// stores. Range checks, so that a hand-edited file can neither stall nor exhaust the program:
// "PMax" is lowered to CapacityCeiling of the gridWidth x gridHeight playfield, "TimerInterval"
// is raised to kMinTimerInterval; every other value is taken as read.
void LoadSettings(const std::filesystem::path& settingsPath, Options& options, int32_t gridWidth,
                  int32_t gridHeight);

// LoadSettings over a file already read.
void ReadSettings(const IniFile& file, Options& options, int32_t gridWidth, int32_t gridHeight);

// Writes every key of the table but "Debug", in the table's order, keeping every other line of
// the file as it was. "Left", "Top", "Width" and "Height" come from `window`, and only while it
// is neither maximised nor minimised; otherwise those four keys keep what the file holds. A file
// that IniFile::Load passes over is replaced by one with the program's keys alone.
WriteResult SaveSettings(const std::filesystem::path& settingsPath, const Options& options,
                         const WindowPlacement& window);

// SaveSettings into a file in memory.
void WriteSettings(IniFile& file, const Options& options, const WindowPlacement& window);

}  // namespace grainbox
