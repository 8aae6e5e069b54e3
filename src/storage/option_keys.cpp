// The ordered settings key table.
#include "storage/option_keys.h"

#include <array>

namespace grainbox {
namespace {

// Ties each settings key to the place in Options where its value lives, and reaches number values
// through that tie. The constexpr helpers build the rows of one constant table, each filling one
// of the two member pointers or the custom index and leaving the rest at nullptr or -1. OptionKeys
// hands the table out as a span; a caller walks it and passes a row together with an Options
// object to NumberOption. The rows hold no values, so the same table serves any Options object.
constexpr OptionKey Number(std::string_view name, int32_t Options::*member) {
  return {name, "All", OptionType::Number, member, nullptr, -1};
}

// The number pointer stays null and the index -1, so a caller must look at the type before passing
// a row to NumberOption, which would go through the null pointer.
constexpr OptionKey Text(std::string_view name, std::string Options::*member) {
  return {name, "All", OptionType::Text, nullptr, member, -1};
}

// Keys the program adds, in a section of their own, so that they stay apart from the keys of
// "All" and "Custom".
constexpr OptionKey Added(std::string_view name, int32_t Options::*member) {
  return {name, "Grainbox", OptionType::Number, member, nullptr, -1};
}

// Both member pointers are null here, so the index alone leads to the value. It must stay below
// kCustomColourCount, as NumberOption does not check it.
constexpr OptionKey Custom(std::string_view name, int index) {
  return {name, "Custom", OptionType::Number, nullptr, nullptr, index};
}

// The order of the rows is the order of the file, so moving a row moves its key. The array's
// length follows from the rows.
constexpr std::array kKeys = {
    Number("Left", &Options::Left),
    Number("Top", &Options::Top),
    Number("Width", &Options::Width),
    Number("Height", &Options::Height),
    Text("FileName", &Options::FileName),
    Text("ImageName", &Options::ImageName),
    Text("CutName", &Options::CutName),
    Text("DrawName", &Options::DrawName),
    Text("FontName", &Options::FontName),
    Number("FontSize", &Options::FontSize),
    Number("FontAttr", &Options::FontAttr),
    Number("BGColor", &Options::BGColor),
    Number("BGRBGColor", &Options::BGRBGColor),
    Number("ShowStatus", &Options::ShowStatus),
    Number("PlaySounds", &Options::PlaySounds),
    Number("ActionMode", &Options::ActionMode),
    Number("PlayGame", &Options::PlayGame),
    Number("BGRBarrierColor", &Options::BGRBarrierColor),
    Number("GameSpeed", &Options::GameSpeed),
    Number("TimerInterval", &Options::TimerInterval),
    Number("CustomCursors", &Options::CustomCursors),
    Number("AutoSave", &Options::AutoSave),
    Number("AskConfirmation", &Options::AskConfirmation),
    Number("Landscape", &Options::Landscape),
    Number("PMax", &Options::PMax),
    Number("PenWidth", &Options::PenWidth),
    Number("DrawWidth", &Options::DrawWidth),
    Number("EraseWidth", &Options::EraseWidth),
    Number("SpoutType", &Options::SpoutType),
    Number("SpoutCloud", &Options::SpoutCloud),
    Number("HalfSize", &Options::HalfSize),
    Number("BSelection", &Options::BSelection),
    Number("CSelection", &Options::CSelection),
    Number("StartEmpty", &Options::StartEmpty),
    Number("ImportSize", &Options::ImportSize),
    Number("AllowMixing", &Options::AllowMixing),
    Number("FullCount", &Options::FullCount),
    Number("SandColor", &Options::SandColor),
    Number("OilColor", &Options::OilColor),
    Number("WaterColor", &Options::WaterColor),
    Number("SeedColor", &Options::SeedColor),
    Number("FireColor", &Options::FireColor),
    Number("SaltColor", &Options::SaltColor),
    Number("LaserColor", &Options::LaserColor),
    Number("CloudColor", &Options::CloudColor),
    Number("VirusColor", &Options::VirusColor),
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
    Added("ParallelMotion", &Options::ParallelMotion),
    Number("Debug", &Options::Debug),
};

}  // namespace

std::span<const OptionKey> OptionKeys() {
  // The table has static storage, so the span stays valid for the whole run.
  return kKeys;
}

int32_t& NumberOption(Options& options, const OptionKey& key) {
  // The index has to be tested first, since a custom row has no member pointer to fall back on.
  // "CustomColor07" has index 7 and gives CustomColor[7]; "TimerInterval" has -1 and goes on to
  // its member.
  if (key.customIndex >= 0) return options.CustomColor[static_cast<std::size_t>(key.customIndex)];
  return options.*key.number;
}

int32_t NumberOption(const Options& options, const OptionKey& key) {
  // The cast selects the other overload; without it this one would call itself. That overload only
  // forms a reference, and the value is copied on return, so the const object is never written.
  return NumberOption(const_cast<Options&>(options), key);
}

}  // namespace grainbox
