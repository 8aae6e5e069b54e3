// Whether the running executable belongs to the system's package manager, which then updates
// it: such a copy is told of a newer version but never replaces itself.
#pragma once

#include <filesystem>

namespace grainbox {

// What "Online Update" says to a package-managed copy when the server has a newer version.
inline constexpr char kPackageManagedUpdateText[] =
    "A newer version of Grainbox is available. This copy belongs to the system's package "
    "manager, which updates it; nothing was downloaded.";

// Whether `path`, absolute and normal, lies below /usr but not below /usr/local: the tree that
// only the package manager fills (Debian's policy; /usr/local is the administrator's own).
[[nodiscard]] bool LiesInPackageManagersTree(const std::filesystem::path& path);

// Whether dpkg says that an installed package owns `path`, an absolute path: `dpkg-query
// --search` with the path as a literal pattern (its wildcard characters escaped), its output
// discarded. False when dpkg-query cannot be run, as on a system without dpkg.
[[nodiscard]] bool DpkgOwnsFile(const std::filesystem::path& path);

// Whether the package manager keeps `executable`: the path given, or the file it resolves to
// with every link followed, lies in the package manager's tree or is owned by a package of
// dpkg's. A build folder, an unpacked copy, or an install below /usr/local, /opt or a home
// folder is not.
[[nodiscard]] bool IsPackageManaged(const std::filesystem::path& executable);

}  // namespace grainbox
