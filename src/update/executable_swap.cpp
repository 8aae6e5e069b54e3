// The executable swap on the file system.
#include "update/executable_swap.h"

#include <system_error>

namespace grainbox {

// Puts a new executable in place by renaming files, with a way back. PlanSwap derives the paths;
// the one-argument SwapExecutables supplies the real rename to the other overload, which does the
// work.
SwapPlan PlanSwap(const std::filesystem::path& executable) {
  SwapPlan plan;
  plan.current = executable;
  plan.previous = executable;
  plan.previous += ".old";
  // The new name replaces the extension while the old one is appended: "game.exe" gives "game.new"
  // and "game.exe.old".
  plan.fresh = executable.parent_path() / (executable.stem().string() + ".new");
  return plan;
}

bool SwapExecutables(const SwapPlan& plan) {
  return SwapExecutables(plan,
                         [](const std::filesystem::path& from, const std::filesystem::path& to) {
                           std::error_code error;
                           std::filesystem::rename(from, to, error);
                           return !error;
                         });
}

bool SwapExecutables(const SwapPlan& plan, const RenameFile& rename) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_regular_file(plan.fresh, error)) return false;
  // The new file takes the permissions of the one it replaces; at least its owner may run it.
  fs::perms permissions = fs::status(plan.current, error).permissions();
  if (error || permissions == fs::perms::unknown) permissions = fs::perms::owner_all;
  permissions |= fs::perms::owner_exec;
  // Set before any move, so a failure here leaves the current file untouched.
  fs::permissions(plan.fresh, permissions, fs::perm_options::replace, error);
  if (error) return false;

  fs::remove(plan.previous, error);
  const bool moved = rename(plan.current, plan.previous);
  // Tried even if the first move failed, for instance because there was no current file.
  if (rename(plan.fresh, plan.current)) return true;
  // Only a file moved in this call is put back; the result is false either way.
  if (moved) rename(plan.previous, plan.current);
  return false;
}

}  // namespace grainbox
