// Pictures of the playfield saved to files: their folder, their names by date and time, and the
// write that never replaces a picture already there.
#pragma once

#include <ctime>
#include <filesystem>
#include <span>
#include <string>

namespace grainbox {

// The folder below the program's files folder `base`: base/screenshots.
std::filesystem::path ScreenshotFolder(const std::filesystem::path& base);

// "grainbox-YYYY-MM-DD-HH-MM-SS.png" for the local time `local`; for a later picture of the same
// second (`sequence` 2, 3, ...) "grainbox-YYYY-MM-DD-HH-MM-SS-2.png" and so on.
std::string ScreenshotFileName(const std::tm& local, int sequence);

struct [[nodiscard]] ScreenshotResult {
  std::filesystem::path path;  // the file written, when it was
  std::string failure;         // why nothing was written, or empty
  bool Ok() const { return failure.empty(); }
};

// Writes `png` to a new file of the folder (made with its parents when missing) named for
// `local`: the first of ScreenshotFileName's names for that second that no file or link has yet,
// created exclusively, so an existing file is never written over or followed.
ScreenshotResult WriteScreenshot(const std::filesystem::path& folder, const std::tm& local,
                                 std::span<const unsigned char> png);

}  // namespace grainbox
