// Where a copy of the program keeps its files, and the first start of an installed copy.
#include "storage/program_folders.h"

#include <unistd.h>

#include <system_error>

#include "storage/settings.h"

namespace grainbox {

namespace {

// The variable's value when it is an absolute path; relative and empty values are ignored.
std::optional<std::filesystem::path> AbsoluteFolder(const EnvironmentLookup& environment,
                                                    const char* name) {
  const std::optional<std::string> value = environment(name);
  // The test for an empty string must come before front(), which needs at least one character.
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return std::filesystem::path(*value);
}

// $VARIABLE/grainbox, or $HOME/FALLBACK/grainbox; nothing without either.
std::optional<std::filesystem::path> XdgFolder(const EnvironmentLookup& environment,
                                               const char* variable, const char* fallback) {
  // With XDG_CONFIG_HOME unset or relative, HOME at /home/user and the fallback .config, the
  // result is /home/user/.config/grainbox.
  if (const auto base = AbsoluteFolder(environment, variable)) return *base / kProgramFolderName;
  if (const auto home = AbsoluteFolder(environment, "HOME")) {
    return *home / fallback / kProgramFolderName;
  }
  return std::nullopt;
}

// Makes `folder` and its missing parents, each readable by the user alone, as the XDG rule asks of
// base folders that a program has to make.
void MakeFolders(const std::filesystem::path& folder, std::error_code& error) {
  std::filesystem::path partial;
  // For /a/b the loop visits /, /a and /a/b, so each parent exists before its child is made. An
  // empty path has no parts and makes nothing.
  for (const std::filesystem::path& part : folder) {
    partial /= part;
    if (std::filesystem::is_directory(partial, error)) continue;
    // This call resets the error that the folder test may have left for a missing path.
    const bool made = std::filesystem::create_directory(partial, error);
    if (error) return;
    // Only a folder made here has its permissions set; one that was there, or that another process
    // made in between, keeps its own.
    if (made) std::filesystem::permissions(partial, std::filesystem::perms::owner_all, error);
    if (error) return;
  }
}

// `what "path": reason`, the form of every line PrepareProgramFolders returns.
std::string Problem(std::string what, const std::filesystem::path& path,
                    const std::error_code& error) {
  what += " \"";
  what += path.string();
  what += "\": ";
  what += error.message();
  return what;
}

}  // namespace

std::filesystem::path InstalledSharedFolder(
    const std::filesystem::path& executable,
    std::initializer_list<std::filesystem::path> fromExecutable) {
  std::filesystem::path first;
  for (const std::filesystem::path& relative : fromExecutable) {
    // The path is made normal as text, without following links: /usr/games/grainbox with
    // ../share/games/grainbox gives /usr/share/games/grainbox.
    const std::filesystem::path folder = (executable.parent_path() / relative).lexically_normal();
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return folder;
    if (first.empty()) first = folder;
  }
  return first;
}

ExecutableFolderFacts ProbeExecutableFolder(const std::filesystem::path& executable,
                                            const std::filesystem::path& sharedFolder) {
  ExecutableFolderFacts facts;
  std::filesystem::path folder = executable.parent_path();
  // A bare file name has no parent path, and access() fails on an empty one, so the current folder
  // stands in.
  if (folder.empty()) folder = ".";
  facts.writable = access(folder.c_str(), W_OK) == 0;
  std::error_code error;
  facts.beneathInstall = std::filesystem::is_directory(sharedFolder, error);
  return facts;
}

ProgramFolders ChooseProgramFolders(const std::filesystem::path& executable,
                                    const std::filesystem::path& sharedFolder,
                                    const ExecutableFolderFacts& facts,
                                    const EnvironmentLookup& environment) {
  ProgramFolders folders;
  folders.settingsFile = SettingsPath(executable);
  folders.data = executable.parent_path();
  folders.shipped = executable.parent_path();
  // Both facts count: a user who may write to the install's own folder, such as root, still gets
  // the XDG folders.
  if (facts.writable && !facts.beneathInstall) return folders;

  folders.shipped = sharedFolder;
  if (const auto config = XdgFolder(environment, "XDG_CONFIG_HOME", ".config")) {
    // Only the folder changes; the file name derived from the executable is kept.
    folders.settingsFile = *config / folders.settingsFile.filename();
  } else {
    folders.problem = "neither XDG_CONFIG_HOME nor HOME is an absolute path";
  }
  // The two base folders are settled apart. With XDG_CONFIG_HOME at /c and neither of the other
  // variables usable, the settings go to /c/grainbox while data stays beside the executable and
  // installed stays false.
  if (const auto data = XdgFolder(environment, "XDG_DATA_HOME", ".local/share")) {
    folders.data = *data;
    folders.installed = true;
  } else {
    // A problem already noted means that the settings lookup failed too, so all three variables
    // are unusable.
    folders.problem = folders.problem.empty()
                          ? "neither XDG_DATA_HOME nor HOME is an absolute path"
                          : "none of XDG_CONFIG_HOME, XDG_DATA_HOME and HOME is an absolute path";
  }
  if (!folders.problem.empty()) {
    folders.problem += ", so this copy keeps no files";
  }
  return folders;
}

std::vector<std::string> PrepareProgramFolders(const ProgramFolders& folders) {
  std::vector<std::string> problems;
  for (const std::filesystem::path& folder : {folders.settingsFile.parent_path(), folders.data}) {
    // A fresh error for each folder keeps a failure of the first from being reported again for the
    // second, which is tried in either case.
    std::error_code error;
    MakeFolders(folder, error);
    if (error) problems.push_back(Problem("could not make the folder", folder, error));
  }
  if (!folders.installed) return problems;

  const std::filesystem::path images = folders.data / "images";
  // The status of the link itself is asked for, since a dangling link would otherwise look like a
  // missing name. A status that cannot be read is not not_found either, so seeding stops there
  // too.
  std::error_code error;
  if (std::filesystem::symlink_status(images, error).type() !=
      std::filesystem::file_type::not_found) {
    return problems;  // seeded before, or the user's own: left as it is
  }
  const std::filesystem::path scratch = folders.data / "images.seeding";
  std::filesystem::remove_all(scratch, error);  // what a start cut short left
  if (!std::filesystem::create_directory(scratch, error)) {
    problems.push_back(Problem("could not make the folder", scratch, error));
    return problems;
  }
  const std::filesystem::path source = folders.shipped / "images";
  // A folder that cannot be opened gives the end iterator and sets error, so the loop is skipped
  // and the check after it reports the failure. A failed increment ends the loop the same way.
  for (std::filesystem::directory_iterator it(source, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code kindError;
    // is_regular_file follows links, so links need a test of their own. The separate error keeps
    // an entry of unknown kind from ending the loop; it is passed over.
    if (!it->is_regular_file(kindError) || it->is_symlink(kindError)) continue;
    const std::filesystem::path target = scratch / it->path().filename();
    std::error_code copyError;
    std::filesystem::copy_file(it->path(), target, copyError);
    // One failed copy gives up the whole seeding: images stays missing, so the next start tries
    // again instead of keeping a partial set.
    if (copyError) {
      problems.push_back(Problem("could not copy the picture", target, copyError));
      std::filesystem::remove_all(scratch, copyError);
      return problems;
    }
  }
  if (error) {
    problems.push_back(Problem("could not read the shipped pictures", source, error));
    std::filesystem::remove_all(scratch, error);
    return problems;
  }
  // Both names lie in the data folder, so images appears in one step with all its pictures. If a
  // folder with files in it has taken the name meanwhile, the rename fails and that folder stays.
  std::filesystem::rename(scratch, images, error);
  if (error) {
    problems.push_back(Problem("could not make the picture folder", images, error));
    std::filesystem::remove_all(scratch, error);
  }
  return problems;
}

}  // namespace grainbox
