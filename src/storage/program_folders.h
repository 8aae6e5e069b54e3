// Where a copy of the program keeps its files: beside itself when it runs from a folder of its
// own (a build or an unpacked copy), or in the user's XDG folders when it is installed.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace grainbox {

// The folder below the XDG base folders that an installed copy keeps its files in.
inline constexpr char kProgramFolderName[] = "grainbox";

struct ProgramFolders {
  std::filesystem::path settingsFile;  // the settings file ("grainbox.ini" for ./grainbox)
  std::filesystem::path data;          // holds games/, files/, images/ and screenshots/
  std::filesystem::path shipped;       // holds the shipped images/ and the help page sw/
  bool installed = false;              // data is the user's XDG folder, seeded from shipped
  std::string problem;                 // why an installed copy keeps files beside itself
};

// What the file system says about the executable's folder.
struct ExecutableFolderFacts {
  bool writable = true;         // the running user may create files in it
  bool beneathInstall = false;  // the install's shared folder (see InstalledSharedFolder) is there
};

// The value of an environment variable, nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// Where an installed copy's shared files lie, from its executable's folder: the layout Debian
// keeps games in (games/ beside share/games/grainbox), then the general one (bin/ beside
// share/grainbox), which older installs have.
inline constexpr const char* kGamesSharedFromExecutable = "../share/games/grainbox";
inline constexpr const char* kSharedFromExecutable = "../share/grainbox";

// The shared folder an installed executable's files lie in: the first of `fromExecutable`
// (paths from the executable's folder) that is a folder, made normal; the first one when none
// is, which ProbeExecutableFolder then finds missing.
std::filesystem::path InstalledSharedFolder(
    const std::filesystem::path& executable,
    std::initializer_list<std::filesystem::path> fromExecutable = {kGamesSharedFromExecutable,
                                                                   kSharedFromExecutable});

// Looks at the executable's folder and whether `sharedFolder` is a folder.
ExecutableFolderFacts ProbeExecutableFolder(const std::filesystem::path& executable,
                                            const std::filesystem::path& sharedFolder);

// A copy in a writable folder that is not beneath an install keeps everything beside the
// executable, as a build does. Any other copy is installed: the settings file goes to
// $XDG_CONFIG_HOME/grainbox and the rest to $XDG_DATA_HOME/grainbox, each base folder taken
// from its variable only when that holds an absolute path (the XDG rule), else
// $HOME/.config and $HOME/.local/share. Without an absolute HOME either, that file or folder's
// path stays beside the executable and `problem` says so: the program then keeps nothing (it
// must never keep an installed copy's files beside it). Only a data folder of XDG's counts as
// `installed`. The help page comes from the shared folder whenever the copy is not beside
// itself. No file system access.
[[nodiscard]] ProgramFolders ChooseProgramFolders(const std::filesystem::path& executable,
                                                  const std::filesystem::path& sharedFolder,
                                                  const ExecutableFolderFacts& facts,
                                                  const EnvironmentLookup& environment);

// Makes the settings file's folder and the data folder when missing, and for an installed
// copy whose data/images does not exist (no file, folder or link of that name) fills that with
// the regular files of shipped/images. The pictures are copied into a scratch folder that is
// renamed at the end, so that a copy cut short is done again at the next start. Returns one
// line for each step that failed.
[[nodiscard]] std::vector<std::string> PrepareProgramFolders(const ProgramFolders& folders);

}  // namespace grainbox
