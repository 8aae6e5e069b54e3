// Fuzzes the INI reader, the settings read and written over it, and the number rule.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "storage/ini_file.h"
#include "storage/number_text.h"
#include "storage/option_keys.h"
#include "storage/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace grainbox;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)ReadNumber(text);

  IniFile file = IniFile::Parse(text);
  // A file the program only reads comes back exactly as it was.
  if (file.Text() != text) std::abort();

  Options options;
  ReadSettings(file, options, 1920, 1080);
  // The settings are read and written a section at a time: they must come out as key after key.
  IniFile sequential = file;
  for (const OptionKey& key : OptionKeys()) {
    if (key.name == "Debug") continue;
    const auto value = file.Get(key.section, key.name);
    if (key.type == OptionType::Text) {
      if (value && *value != "All" && *value != options.*key.text) std::abort();
      sequential.Set(key.section, key.name, options.*key.text);
    } else {
      sequential.Set(key.section, key.name, WriteNumber(NumberOption(options, key)));
    }
  }
  const auto debug = file.Get("All", "Debug");
  WriteSettings(
      file, options,
      WindowPlacement{options.Left, options.Top, options.Width, options.Height, false, false});
  if (file.Text() != sequential.Text()) std::abort();
  // Saving keeps a hand-added "Debug", and every number reads back as it was written.
  if (file.Get("All", "Debug") != debug) std::abort();
  const IniFile saved = IniFile::Parse(file.Text());
  Options again;
  ReadSettings(saved, again, 1920, 1080);
  for (const OptionKey& key : OptionKeys()) {
    if (key.type == OptionType::Number && key.name != "Debug" &&
        NumberOption(again, key) != NumberOption(options, key)) {
      std::abort();
    }
  }
  return 0;
}
