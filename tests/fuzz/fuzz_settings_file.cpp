// Fuzzes the settings file as the program reads and writes it on the disk: the bounded read,
// with a bound the input picks, then the INI reader, the settings rules and the save over it.
// The first input byte chooses the bound (times 16 bytes), the rest is the file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "storage/file_io.h"
#include "storage/ini_file.h"
#include "storage/option_keys.h"
#include "storage/settings.h"

namespace {

// One folder for the whole run, on a memory file system where there is one: every input is
// written and saved there, and a disk would spend most of the time in fsync.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::error_code error;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, error)) base = std::filesystem::temp_directory_path();
    std::filesystem::path path = base / ("grainbox-fuzz-settings-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace grainbox;
  if (size == 0) return 0;
  const std::size_t limit = std::size_t{data[0]} * 16;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::filesystem::path path = Folder() / "grainbox.ini";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  const BoundedRead bounded = ReadBoundedFile(path, limit);
  if (text.size() <= limit) {
    if (bounded.status != ReadStatus::Read || bounded.bytes != text) std::abort();
  } else if (bounded.status != ReadStatus::Refused || !bounded.bytes.empty()) {
    std::abort();
  }

  const SettingsFile settings = ReadSettingsFile(path);
  if (!settings.problem.empty() || settings.file.Text() != text) std::abort();
  Options options;
  ReadSettings(settings.file, options, 1920, 1080);
  const WindowPlacement window{options.Left,   options.Top, options.Width,
                               options.Height, false,       false};
  if (!SaveSettings(path, options, window)) std::abort();
  // Saved through a temporary file that is gone, and every number reads back as written.
  if (RemoveStaleTemporaryFiles(Folder(), [](const std::string&) { return true; }) != 0) {
    std::abort();
  }
  Options again;
  LoadSettings(path, again, 1920, 1080);
  for (const OptionKey& key : OptionKeys()) {
    if (key.type == OptionType::Number && key.name != "Debug" &&
        NumberOption(again, key) != NumberOption(options, key)) {
      std::abort();
    }
  }
  return 0;
}
