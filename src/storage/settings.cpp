// Reading and writing the settings file over the ordered key table.
#include "storage/settings.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "storage/file_io.h"
#include "storage/number_text.h"
#include "storage/option_keys.h"
#include "world/particle_table.h"

namespace grainbox {
namespace {

// Carries options between memory and an INI file by walking one key table in both directions, so
// reading and writing agree on sections, names and order. ReadSettings and WriteSettings work on a
// file in memory; LoadSettings and SaveSettings put the disk access around them. SaveSettings
// loads the existing file before changing it, which is how lines outside the table survive. Both
// directions take one section at a time and skip the debug key, which ReadDebugFlag fetches by
// itself.
constexpr std::string_view kPaddedAll = "     All     ";

bool IsDebugKey(const OptionKey& key) {
  return key.name == "Debug";
}

bool IsPlacementKey(const OptionKey& key) {
  return key.name == "Left" || key.name == "Top" || key.name == "Width" || key.name == "Height";
}

// Any name that is not one of the first three gives the height, so a caller must test
// IsPlacementKey first, as WriteSettings does.
int32_t PlacementValue(const OptionKey& key, const WindowPlacement& window) {
  if (key.name == "Left") return window.left;
  if (key.name == "Top") return window.top;
  if (key.name == "Width") return window.width;
  return window.height;
}

// The sections of the key table in the order of their first key. Reading or writing a section's
// keys together gives the file Set after Set would: a section is created at the end of the file
// when its first key is written, and every later key of it goes into it.
std::vector<std::string_view> Sections() {
  std::vector<std::string_view> sections;
  for (const OptionKey& key : OptionKeys()) {
    // A section is listed once even if its keys are scattered: keys in sections A, B, A give A, B.
    if (std::find(sections.begin(), sections.end(), key.section) == sections.end()) {
      sections.push_back(key.section);
    }
  }
  return sections;
}

}  // namespace

std::filesystem::path SettingsPath(const std::filesystem::path& executable) {
  std::filesystem::path path = executable.parent_path() / executable.stem();
  // += appends to the file name without a separator, where / would start a new path component:
  // "dir/game.exe" becomes "dir/game.ini".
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
  // Missing keys take their value from this fresh object, so nothing `options` held before the
  // call shows through.
  const Options defaults;
  for (const std::string_view section : Sections()) {
    std::vector<const OptionKey*> keys;
    std::vector<std::string_view> names;
    for (const OptionKey& key : OptionKeys()) {
      if (key.section != section || IsDebugKey(key)) continue;
      keys.push_back(&key);
      names.push_back(key.name);
    }
    // The loop below pairs values[i] with keys[i], so the result must hold one entry per name, in
    // the order of `names`.
    const std::vector<std::optional<std::string>> values = file.GetMany(section, names);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const OptionKey& key = *keys[i];
      const std::optional<std::string>& value = values[i];
      if (key.type == OptionType::Text) {
        std::string text = value ? *value : defaults.*key.text;
        // The match is exact and case-sensitive, and it applies to the default text as well as to
        // text from the file.
        if (key.name == "CutName" && text == "All") text = kPaddedAll;
        options.*key.text = std::move(text);
      } else {
        NumberOption(options, key) = value ? ReadNumber(*value) : NumberOption(defaults, key);
      }
    }
  }
  // The limits come after the loop so that they bind defaults too; a TimerInterval read as 0 ends
  // up as 10.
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
  for (const std::string_view section : Sections()) {
    std::vector<std::string> values;
    std::vector<std::string_view> names;
    for (const OptionKey& key : OptionKeys()) {
      if (key.section != section || IsDebugKey(key)) continue;
      if (IsPlacementKey(key)) {
        // Skipping before both push_backs keeps `names` and `values` in step, and a key left out
        // here is not passed to SetMany.
        if (!placementKnown) continue;
        values.push_back(WriteNumber(PlacementValue(key, window)));
      } else if (key.type == OptionType::Text) {
        values.push_back(options.*key.text);
      } else {
        values.push_back(WriteNumber(NumberOption(options, key)));
      }
      names.push_back(key.name);
    }
    std::vector<IniFile::Entry> entries;
    for (std::size_t i = 0; i < names.size(); ++i) entries.push_back({names[i], values[i]});
    file.SetMany(section, entries);
  }
}

}  // namespace grainbox
