// The start's look at the program's folders.
#include "storage/folder_check.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace grainbox {

std::string FolderProblem(const std::filesystem::path& folder, FolderUse use) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(folder, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    if (use != FolderUse::MadeOnWrite) return "it does not exist and could not be made";
    const std::filesystem::path parent = folder.parent_path();
    const std::string problem = FolderProblem(parent.empty() ? "." : parent, FolderUse::Written);
    return problem.empty() ? ""
                           : "it cannot be made in \"" + parent.string() + "\", since " + problem;
  }
  if (error) return "it cannot be looked at: " + error.message();
  if (status.type() != std::filesystem::file_type::directory) return "it is not a folder";
  if (use == FolderUse::Read) return "";
  // Making a file takes both the right to write and the right to search the folder.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    return std::string("it cannot be written: ") + std::strerror(errno);
  }
  return "";
}

}  // namespace grainbox
