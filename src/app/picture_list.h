// The picture toolbar's list: which files of the images folder become picture buttons, in which
// order, under which command and name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_ids.h"

namespace grainbox {

// base/images
std::filesystem::path ImagesFolder(const std::filesystem::path& base);

// One command id per button, CmdPicturesFirst + 1 ... CmdPicturesLast: a fuller folder shows its
// first files only.
inline constexpr std::size_t kMaxPictureButtons = CmdPicturesLast - CmdPicturesFirst;

// The full paths of the files in base/images as the start finds them, in the order in which the
// folder lists them, at most kMaxPictureButtons: every regular file (or link to one), whether it
// holds a picture or not. A file that does not decode keeps its place: its button shows a
// placeholder and its stamp a message. No folder, or a file in its place: no pictures.
std::vector<std::string> ListPictureFiles(const std::filesystem::path& base);

// What one button of the picture toolbar is made from.
struct PictureButton {
  int32_t id = 0;              // CmdPicturesFirst + i for entry i (from 1) of the list
  std::filesystem::path path;  // the file its thumbnail is decoded from
  std::string name;            // the file's name, which the button reads out
};

// The buttons for the list, one per entry in its order.
std::vector<PictureButton> PictureButtons(const std::vector<std::string>& imagePaths);

}  // namespace grainbox
