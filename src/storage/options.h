// The user options: one plain object holding every settings key, and the ordered key table.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace grainbox {

// Mouse modes, the values of "ActionMode".
enum MouseMode : int32_t {
  ModeErase = 800,
  ModeDraw = 801,
  ModeSpout = 802,
  ModeImage = 803,
  ModeSelect = 804,
};

inline constexpr int kCustomColourCount = 16;

// Every option as a member named exactly like its settings key. A default-constructed object
// holds every key's default (taken from the key table, so the defaults exist in one place).
struct Options {
  Options();

  int32_t Left, Top, Width, Height;
  std::string FileName, ImageName, CutName, DrawName, FontName;
  int32_t FontSize, FontAttr;
  int32_t BGColor, BGRBGColor;
  int32_t ShowStatus, PlaySounds, ActionMode, PlayGame;
  int32_t BGRBarrierColor;
  int32_t GameSpeed, TimerInterval;
  int32_t CustomCursors, AutoSave, AskConfirmation, Landscape;
  int32_t PMax;
  int32_t PenWidth, DrawWidth, EraseWidth;
  int32_t SpoutType, SpoutCloud, HalfSize;
  int32_t BSelection, CSelection;
  int32_t StartEmpty, ImportSize, AllowMixing, FullCount;
  int32_t SandColor, OilColor, WaterColor, SeedColor, FireColor, SaltColor, LaserColor, CloudColor,
      VirusColor;
  std::array<int32_t, kCustomColourCount> CustomColor;
  int32_t Debug;
};

enum class OptionType { Number, Text };

// One settings key. Exactly one of `number`, `text` and `customIndex` (>= 0) says where the
// value lives in Options.
struct OptionKey {
  std::string_view name;     // the key as stored, e.g. "TimerInterval" or "CustomColor07"
  std::string_view section;  // "All" or "Custom"
  OptionType type;
  int32_t defaultNumber;         // default of a number key
  std::string_view defaultText;  // default of a text key
  int32_t Options::*number;
  std::string Options::*text;
  int customIndex;
};

// Every key in the order in which the settings file reads and writes them, "Debug" last.
std::span<const OptionKey> OptionKeys();

// The number variable behind a number key.
int32_t& NumberOption(Options& options, const OptionKey& key);
int32_t NumberOption(const Options& options, const OptionKey& key);

}  // namespace grainbox
