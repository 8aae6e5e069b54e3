// The main window's caption: the title, and while "ShowStatus" is set the game's statistics.
#pragma once

#include <string>
#include <string_view>

#include "storage/options.h"
#include "world/game_cycle.h"
#include "world/world.h"

namespace grainbox {

// The build may set the version (the CMake option GRAINBOX_VERSION_TEXT, for a test build).
#ifndef GRAINBOX_VERSION_TEXT
#define GRAINBOX_VERSION_TEXT "5.2"
#endif
inline constexpr std::string_view kVersionText = GRAINBOX_VERSION_TEXT;
inline constexpr std::string_view kTitleText = "Grainbox v" GRAINBOX_VERSION_TEXT;

// `value` by one of the masks "#,###,##0", "#00.0", "#,##0.0" and "##0": '0' a digit always
// shown, '#' one shown when significant, ',' thousands separators, '.' the decimal point; the
// value is rounded to the mask's decimals, halves to even.
std::string FormatNumber(std::string_view mask, double value);

// The full caption with the statistics, whatever "ShowStatus" says.
std::string StatusCaption(const Options& options, const World& world, const GameClock& clock);

}  // namespace grainbox
