// Keys of the program beyond the accelerator table: each does something the window runs by
// itself, and none is one of the table's keys.
#pragma once

#include <array>
#include <string_view>

namespace grainbox {

enum class ExtraKey {
  SingleStep,  // while paused, one cycle, presented
  Screenshot,  // the presented playfield to a PNG file in the screenshots folder
  Clip,        // starts or ends a clip of the presented playfield in the screenshots folder
};

struct ExtraKeyBinding {
  std::string_view keys;  // as the accelerator table writes them
  ExtraKey key;
};

inline constexpr std::array<ExtraKeyBinding, 3> kExtraKeys = {{
    {".", ExtraKey::SingleStep},
    {"F9", ExtraKey::Clip},
    {"F12", ExtraKey::Screenshot},
}};

}  // namespace grainbox
