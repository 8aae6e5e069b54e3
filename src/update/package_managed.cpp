// Telling a package-managed executable by its place and by asking dpkg.
#include "update/package_managed.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace grainbox {

bool LiesInPackageManagersTree(const std::filesystem::path& path) {
  auto part = path.begin();
  if (part == path.end() || *part != "/") return false;
  if (++part == path.end() || *part != "usr") return false;
  if (++part == path.end()) return false;  // /usr itself holds no program
  return *part != "local";
}

bool DpkgOwnsFile(const std::filesystem::path& path) {
  // dpkg-query reads "*", "?" and "[" as wildcards and a backslash as their escape; an absolute
  // pattern without wildcards is looked up as the literal path.
  std::string pattern;
  for (const char c : path.string()) {
    if (c == '*' || c == '?' || c == '[' || c == '\\') pattern += '\\';
    pattern += c;
  }
  std::string program = "dpkg-query";
  std::string option = "--search";
  char* arguments[] = {program.data(), option.data(), pattern.data(), nullptr};

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  // The query's answer goes nowhere; a child that could not be given /dev/null is not started.
  const bool quiet =
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0;
  pid_t child = 0;
  const int spawned =
      quiet ? posix_spawnp(&child, program.c_str(), &actions, nullptr, arguments, environ) : -1;
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool IsPackageManaged(const std::filesystem::path& executable) {
  std::vector<std::filesystem::path> names = {executable.lexically_normal()};
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::canonical(executable, error);
  if (!error && resolved != names.front()) names.push_back(resolved);
  for (const std::filesystem::path& name : names) {
    if (name.is_absolute() && LiesInPackageManagersTree(name)) return true;
  }
  for (const std::filesystem::path& name : names) {
    if (name.is_absolute() && DpkgOwnsFile(name)) return true;
  }
  return false;
}

}  // namespace grainbox
