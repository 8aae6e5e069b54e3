// The settings file's key table: every option's key, its section and where its value lives in
// Options, in the order in which the file is read and written.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "world/options.h"

namespace grainbox {

enum class OptionType { Number, Text };

// One settings key. Exactly one of `number`, `text` and `customIndex` (>= 0) says where the
// value lives in Options; its default is that member's value in a default-constructed Options.
struct OptionKey {
  std::string_view name;     // the key as stored, e.g. "TimerInterval" or "CustomColor07"
  std::string_view section;  // "All", "Custom", or "Grainbox" for the keys the program adds
  OptionType type;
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
