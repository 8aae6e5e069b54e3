// The user options: one plain record holding every settings key, with its default. The settings
// file's key table (storage/option_keys.h) names these members; the world and the program read
// them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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

// Every option as a member named exactly like its settings key. A default-constructed record
// holds every key's default; this is the one place the defaults are written.
struct Options {
  int32_t Left = 400, Top = 400, Width = 680, Height = 600;
  std::string FileName;
  std::string ImageName = "Soldier";
  std::string CutName = "All";
  std::string DrawName = "Barrier";
  std::string FontName = "Tahoma";
  int32_t FontSize = 10, FontAttr = 0;
  int32_t BGColor = 0, BGRBGColor = 0;
  int32_t ShowStatus = 0, PlaySounds = 1, ActionMode = ModeDraw, PlayGame = 1;
  int32_t BGRBarrierColor = 255;
  int32_t GameSpeed = 1, TimerInterval = 25;
  int32_t CustomCursors = 1, AutoSave = 1, AskConfirmation = 1, Landscape = 1;
  int32_t PMax = 1000000;
  int32_t PenWidth = 10, DrawWidth = 10, EraseWidth = 50;
  int32_t SpoutType = 0, SpoutCloud = 0, HalfSize = 1;
  int32_t BSelection = 516, CSelection = 0;
  int32_t StartEmpty = 0, ImportSize = 100, AllowMixing = 1, FullCount = 1;
  int32_t SandColor = 9221330, OilColor = 8421504, WaterColor = 15453831, SeedColor = 65280,
          FireColor = 255, SaltColor = 16777215, LaserColor = 16711935, CloudColor = 11920639,
          VirusColor = 8388736;
  std::array<int32_t, kCustomColourCount> CustomColor{};
  int32_t Debug = 0;
  // Added keys, kept in a section of their own. Nonzero: the motion step runs in bands on many
  // threads (MoveParticlesParallel) when the program hands the cycle its threads.
  int32_t ParallelMotion = 0;
};

}  // namespace grainbox
