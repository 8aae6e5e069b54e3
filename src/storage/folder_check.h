// Whether a folder the program keeps files in can serve: found at start, so that the player
// hears of it before a save fails at the close.
#pragma once

#include <filesystem>
#include <string>

namespace grainbox {

enum class FolderUse {
  Read,         // only read from: it must be a folder
  Written,      // files are made in it: a folder the user may write to
  MadeOnWrite,  // made by the first save into it: a writable folder, or missing in one
};

// Why `folder` cannot serve its use, worded for a message ("it is a file, not a folder",
// "it does not exist", "it cannot be written: Permission denied"), or the empty text when it can.
// A link to a folder counts as the folder.
std::string FolderProblem(const std::filesystem::path& folder, FolderUse use);

}  // namespace grainbox
