// Putting a verified download in the place of the running executable.
#pragma once

#include <filesystem>
#include <functional>

namespace grainbox {

// The three files of a swap, all in the executable's folder.
struct SwapPlan {
  std::filesystem::path current;   // the running executable's own path
  std::filesystem::path previous;  // the current path + ".old": where the running file goes
  std::filesystem::path fresh;     // base name + ".new": the verified download
};

SwapPlan PlanSwap(const std::filesystem::path& executable);

// Deletes an older previous file, moves the current file to the previous path and the new file
// to the current path, with the permissions of the file it replaces, so that it can be started.
// When the second move fails after the first succeeded, the previous file is moved back, so that
// the current path always holds a program. True when the new file is in place.
[[nodiscard]] bool SwapExecutables(const SwapPlan& plan);

// The same with the moves made by `rename`, which returns whether the move succeeded; tests
// make it fail.
using RenameFile =
    std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)>;
[[nodiscard]] bool SwapExecutables(const SwapPlan& plan, const RenameFile& rename);

}  // namespace grainbox
