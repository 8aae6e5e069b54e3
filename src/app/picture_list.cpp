// The picture toolbar's list.
#include "app/picture_list.h"

#include "storage/file_io.h"

namespace grainbox {

// Turns the images folder into toolbar buttons: the paths of its files, capped at the number of
// command ids, become one button each in the same order.
std::filesystem::path ImagesFolder(const std::filesystem::path& base) {
  return base / "images";
}

std::vector<std::string> ListPictureFiles(const std::filesystem::path& base) {
  std::vector<std::string> paths;
  for (const std::filesystem::path& file :
       ListFolderFiles(ImagesFolder(base), kMaxPictureButtons)) {
    paths.push_back(file.string());
  }
  return paths;
}

std::vector<PictureButton> PictureButtons(const std::vector<std::string>& imagePaths) {
  std::vector<PictureButton> buttons;
  buttons.reserve(imagePaths.size());
  int32_t id = CmdPicturesFirst;
  for (const std::string& path : imagePaths) {
    const std::filesystem::path file(path);
    // The id is raised before use, so the first button gets CmdPicturesFirst + 1.
    buttons.push_back({++id, file, file.filename().string()});
  }
  return buttons;
}

}  // namespace grainbox
