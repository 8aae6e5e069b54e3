// The ordered settings key table and the defaults it gives every option.
#include "storage/options.h"

namespace grainbox {
namespace {

// Keeps key, section, storage place and default of every option in one constant table, and fills a
// new Options from it. The constructor walks the rows and writes each default through the row's
// text pointer or through NumberOption, the same lookup that callers use with the rows from
// OptionKeys. A new option therefore needs both a member in Options and a row here. The table is a
// compile-time constant, so it is ready even for an Options object constructed before main.
constexpr OptionKey Number(std::string_view name, int32_t Options::*member, int32_t value) {
  return {name, "All", OptionType::Number, value, {}, member, nullptr, -1};
}

// The default is held as a view of a string literal, which outlives every use; the constructor
// makes the option's own copy of it.
constexpr OptionKey Text(std::string_view name, std::string Options::*member,
                         std::string_view value) {
  return {name, "All", OptionType::Text, 0, value, nullptr, member, -1};
}

// Custom colours all start at 0, so this builder takes no default.
constexpr OptionKey Custom(std::string_view name, int index) {
  return {name, "Custom", OptionType::Number, 0, {}, nullptr, nullptr, index};
}

// Row order is the settings file's order, so a new key belongs where the file should have it, not
// simply at the end.
constexpr std::array kKeys = {
    Number("Left", &Options::Left, 400),
    Number("Top", &Options::Top, 400),
    Number("Width", &Options::Width, 680),
    Number("Height", &Options::Height, 600),
    Text("FileName", &Options::FileName, ""),
    Text("ImageName", &Options::ImageName, "Soldier"),
    Text("CutName", &Options::CutName, "All"),
    Text("DrawName", &Options::DrawName, "Barrier"),
    Text("FontName", &Options::FontName, "Tahoma"),
    Number("FontSize", &Options::FontSize, 10),
    Number("FontAttr", &Options::FontAttr, 0),
    Number("BGColor", &Options::BGColor, 0),
    Number("BGRBGColor", &Options::BGRBGColor, 0),
    Number("ShowStatus", &Options::ShowStatus, 0),
    Number("PlaySounds", &Options::PlaySounds, 1),
    Number("ActionMode", &Options::ActionMode, ModeDraw),
    Number("PlayGame", &Options::PlayGame, 1),
    Number("BGRBarrierColor", &Options::BGRBarrierColor, 255),
    Number("GameSpeed", &Options::GameSpeed, 1),
    Number("TimerInterval", &Options::TimerInterval, 25),
    Number("CustomCursors", &Options::CustomCursors, 1),
    Number("AutoSave", &Options::AutoSave, 1),
    Number("AskConfirmation", &Options::AskConfirmation, 1),
    Number("Landscape", &Options::Landscape, 1),
    Number("PMax", &Options::PMax, 1000000),
    Number("PenWidth", &Options::PenWidth, 10),
    Number("DrawWidth", &Options::DrawWidth, 10),
    Number("EraseWidth", &Options::EraseWidth, 50),
    Number("SpoutType", &Options::SpoutType, 0),
    Number("SpoutCloud", &Options::SpoutCloud, 0),
    Number("HalfSize", &Options::HalfSize, 1),
    Number("BSelection", &Options::BSelection, 516),
    Number("CSelection", &Options::CSelection, 0),
    Number("StartEmpty", &Options::StartEmpty, 0),
    Number("ImportSize", &Options::ImportSize, 100),
    Number("AllowMixing", &Options::AllowMixing, 1),
    Number("FullCount", &Options::FullCount, 1),
    Number("SandColor", &Options::SandColor, 9221330),
    Number("OilColor", &Options::OilColor, 8421504),
    Number("WaterColor", &Options::WaterColor, 15453831),
    Number("SeedColor", &Options::SeedColor, 65280),
    Number("FireColor", &Options::FireColor, 255),
    Number("SaltColor", &Options::SaltColor, 16777215),
    Number("LaserColor", &Options::LaserColor, 16711935),
    Number("CloudColor", &Options::CloudColor, 11920639),
    Number("VirusColor", &Options::VirusColor, 8388736),
    Custom("CustomColor00", 0),
    Custom("CustomColor01", 1),
    Custom("CustomColor02", 2),
    Custom("CustomColor03", 3),
    Custom("CustomColor04", 4),
    Custom("CustomColor05", 5),
    Custom("CustomColor06", 6),
    Custom("CustomColor07", 7),
    Custom("CustomColor08", 8),
    Custom("CustomColor09", 9),
    Custom("CustomColor10", 10),
    Custom("CustomColor11", 11),
    Custom("CustomColor12", 12),
    Custom("CustomColor13", 13),
    Custom("CustomColor14", 14),
    Custom("CustomColor15", 15),
    Number("Debug", &Options::Debug, 0),
};

}  // namespace

// The number members have no initialisers of their own, so one without a row here would be left
// with an indeterminate value.
Options::Options() {
  for (const OptionKey& key : kKeys) {
    if (key.type == OptionType::Text) {
      // The type decides first, because a text row has neither a number pointer nor an index for
      // NumberOption to follow.
      this->*key.text = std::string(key.defaultText);
    } else {
      // Going through NumberOption lets this one line cover the plain members and the sixteen
      // array elements alike.
      NumberOption(*this, key) = key.defaultNumber;
    }
  }
}

std::span<const OptionKey> OptionKeys() {
  return kKeys;
}

// Takes number rows only. The custom index has to be tested before the pointer is used, since it
// is null in the custom rows; their indices 0 to 15 match kCustomColourCount.
int32_t& NumberOption(Options& options, const OptionKey& key) {
  if (key.customIndex >= 0) return options.CustomColor[static_cast<std::size_t>(key.customIndex)];
  return options.*key.number;
}

// Shares the lookup above, which only finds the variable and writes nothing, so casting away const
// changes nothing in the object.
int32_t NumberOption(const Options& options, const OptionKey& key) {
  return NumberOption(const_cast<Options&>(options), key);
}

}  // namespace grainbox
