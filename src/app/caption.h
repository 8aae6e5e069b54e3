// The main window's caption: the title, and while "ShowStatus" is set the game's statistics.
#pragma once

#include <string>
#include <string_view>

#include "app/version.h"
#include "world/game_cycle.h"
#include "world/options.h"
#include "world/world.h"

namespace grainbox {

// `value` by one of the masks "#,###,##0", "#00.0", "#,##0.0" and "##0": '0' a digit always
// shown, '#' one shown when significant, ',' thousands separators, '.' the decimal point; the
// value is rounded to the mask's decimals, halves to even.
std::string FormatNumber(std::string_view mask, double value);

// What the caption adds after the statistics while "ParallelMotion" is set.
inline constexpr std::string_view kParallelCaption = "    Parallel Motion";

// The full caption with the statistics, whatever "ShowStatus" says; with "ParallelMotion" set,
// kParallelCaption after them.
std::string StatusCaption(const Options& options, const World& world, const GameClock& clock);

}  // namespace grainbox
