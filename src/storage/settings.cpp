// Reading and writing the settings file over the ordered key table.
#include "storage/settings.h"

#include <algorithm>
#include <string>

#include "storage/file_io.h"
#include "storage/number_text.h"
#include "world/particle_table.h"

namespace grainbox {
namespace {

constexpr std::string_view kPaddedAll = "     All     ";

bool IsDebugKey(const OptionKey& key) {
  return key.name == "Debug";
}

bool IsPlacementKey(const OptionKey& key) {
  return key.name == "Left" || key.name == "Top" || key.name == "Width" || key.name == "Height";
}

int32_t PlacementValue(const OptionKey& key, const WindowPlacement& window) {
  if (key.name == "Left") return window.left;
  if (key.name == "Top") return window.top;
  if (key.name == "Width") return window.width;
  return window.height;
}

}  // namespace

std::filesystem::path SettingsPath(const std::filesystem::path& executable) {
  std::filesystem::path path = executable.parent_path() / executable.stem();
  path += ".ini";
  return path;
}

SettingsFile ReadSettingsFile(const std::filesystem::path& settingsPath) {
  BoundedRead read = ReadBoundedFile(settingsPath, kMaxIniFileBytes);
  if (read.status == ReadStatus::Read) return {IniFile::Parse(read.bytes), {}};
  return {IniFile(), std::move(read.reason)};
}

int32_t ReadDebugFlag(const std::filesystem::path& settingsPath) {
  return ReadDebugFlag(IniFile::Load(settingsPath));
}

int32_t ReadDebugFlag(const IniFile& file) {
  const auto value = file.Get("All", "Debug");
  return value ? ReadNumber(*value) : 0;
}

void LoadSettings(const std::filesystem::path& settingsPath, Options& options, int32_t gridWidth,
                  int32_t gridHeight) {
  ReadSettings(IniFile::Load(settingsPath), options, gridWidth, gridHeight);
}

void ReadSettings(const IniFile& file, Options& options, int32_t gridWidth, int32_t gridHeight) {
  for (const OptionKey& key : OptionKeys()) {
    if (IsDebugKey(key)) continue;
    const auto value = file.Get(key.section, key.name);
    if (key.type == OptionType::Text) {
      std::string text = value ? *value : std::string(key.defaultText);
      if (key.name == "CutName" && text == "All") text = kPaddedAll;
      options.*key.text = std::move(text);
    } else {
      NumberOption(options, key) = value ? ReadNumber(*value) : key.defaultNumber;
    }
  }
  options.PMax = std::min(options.PMax, CapacityCeiling(gridWidth, gridHeight));
  options.TimerInterval = std::max(options.TimerInterval, kMinTimerInterval);
}

WriteResult SaveSettings(const std::filesystem::path& settingsPath, const Options& options,
                         const WindowPlacement& window) {
  IniFile file = IniFile::Load(settingsPath);
  WriteSettings(file, options, window);
  return file.Save(settingsPath);
}

void WriteSettings(IniFile& file, const Options& options, const WindowPlacement& window) {
  const bool placementKnown = !window.maximised && !window.minimised;
  for (const OptionKey& key : OptionKeys()) {
    if (IsDebugKey(key)) continue;
    if (IsPlacementKey(key)) {
      if (placementKnown) file.Set(key.section, key.name, WriteNumber(PlacementValue(key, window)));
    } else if (key.type == OptionType::Text) {
      file.Set(key.section, key.name, options.*key.text);
    } else {
      file.Set(key.section, key.name, WriteNumber(NumberOption(options, key)));
    }
  }
}

}  // namespace grainbox
