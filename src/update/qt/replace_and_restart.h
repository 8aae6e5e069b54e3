// Installing an accepted update on the way out, and starting the new version.
#pragma once

#include <filesystem>

namespace grainbox {

// Swaps the verified download (base name + ".new") in for `executable`, the running program's
// own file, keeping the running file as `executable` + ".old", then starts what the executable's
// path holds, detached, with no arguments, in its folder. When the swap fails the previous
// version is back in place and starts again. True when the new version was installed and started.
[[nodiscard]] bool ReplaceAndRestart(const std::filesystem::path& executable);

}  // namespace grainbox
