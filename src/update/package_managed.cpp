// Telling a package-managed executable by its place and by dpkg's file lists.
#include "update/package_managed.h"

#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace grainbox {

bool LiesInPackageManagersTree(const std::filesystem::path& path) {
  auto part = path.begin();
  if (part == path.end() || *part != "/") return false;
  if (++part == path.end() || *part != "usr") return false;
  if (++part == path.end()) return false;  // /usr itself holds no program
  return *part != "local";
}

bool DpkgListsFile(const std::filesystem::path& path, const std::filesystem::path& infoFolder) {
  const std::string wanted = path.string();
  std::error_code error;
  for (std::filesystem::directory_iterator it(infoFolder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() != ".list") continue;
    std::error_code kindError;
    if (!it->is_regular_file(kindError)) continue;
    const std::uintmax_t size = it->file_size(kindError);
    if (kindError || size > kDpkgListLimit) continue;
    std::ifstream list(it->path());
    std::string line;
    while (std::getline(list, line)) {
      if (line == wanted) return true;
    }
  }
  return false;
}

bool IsPackageManaged(const std::filesystem::path& executable,
                      const std::filesystem::path& infoFolder) {
  std::vector<std::filesystem::path> names = {executable.lexically_normal()};
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::canonical(executable, error);
  if (!error && resolved != names.front()) names.push_back(resolved);
  for (const std::filesystem::path& name : names) {
    if (name.is_absolute() && LiesInPackageManagersTree(name)) return true;
  }
  for (const std::filesystem::path& name : names) {
    if (name.is_absolute() && DpkgListsFile(name, infoFolder)) return true;
  }
  return false;
}

}  // namespace grainbox
