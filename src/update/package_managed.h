// Whether the running executable belongs to the system's package manager, which then updates
// it: such a copy is told of a newer version but never replaces itself.
#pragma once

#include <cstdint>
#include <filesystem>

namespace grainbox {

// Where dpkg lists the files of each installed package: one "PACKAGE.list" file each, one
// absolute path a line.
inline constexpr char kDpkgInfoFolder[] = "/var/lib/dpkg/info";
// A list file larger than this is not read: no package lists that many paths.
inline constexpr std::uintmax_t kDpkgListLimit = std::uintmax_t{64} << 20;

// What "Online Update" says to a package-managed copy when the server has a newer version.
inline constexpr char kPackageManagedUpdateText[] =
    "A newer version of Grainbox is available. This copy belongs to the system's package "
    "manager, which updates it; nothing was downloaded.";

// Whether `path`, absolute and normal, lies below /usr but not below /usr/local: the tree that
// only the package manager fills (Debian's policy; /usr/local is the administrator's own).
[[nodiscard]] bool LiesInPackageManagersTree(const std::filesystem::path& path);

// Whether a "*.list" file in `infoFolder` has `path` on a line of its own. A missing or
// unreadable folder or file lists nothing.
[[nodiscard]] bool DpkgListsFile(const std::filesystem::path& path,
                                 const std::filesystem::path& infoFolder);

// Whether the package manager keeps `executable`: the path given, or the file it resolves to
// with every link followed, lies in the package manager's tree or is listed by dpkg in
// `infoFolder`. A build folder, an unpacked copy, or an install below /usr/local, /opt or a home
// folder is not.
[[nodiscard]] bool IsPackageManaged(const std::filesystem::path& executable,
                                    const std::filesystem::path& infoFolder = kDpkgInfoFolder);

}  // namespace grainbox
