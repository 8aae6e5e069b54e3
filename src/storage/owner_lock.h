// The claim of one running copy on one set of files (a settings file and a data folder): the
// first copy to start owns them for its whole run, and any copy started meanwhile leaves them be.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <span>
#include <string>

namespace grainbox {

// The lock file's name, in the folder it guards.
inline constexpr char kOwnerLockName[] = "grainbox.lock";

enum class Ownership {
  Owner,      // this copy holds the lock
  OtherCopy,  // a running copy holds it
  NoLock,     // no folder could hold a lock file: nothing can be told apart, so nothing is held
};

// An exclusive flock(2) on a lock file of ours. The kernel lets go of it when the process ends
// in any way (a kill, a crash), so a lock file left by a copy that is gone, whatever pid it
// holds, is free to the next start: there is no staleness to judge and nothing to ask. The file
// itself is never removed, since a copy that removed it at exit could leave a later copy holding
// a lock on a file that no longer has a name while a third makes a new one and owns it too. The
// owner writes its pid into the file, for a person who wonders which copy that is.
class OwnerLock {
 public:
  // Tries the folders in turn (the data folder, then the settings file's, which is where two
  // copies on one set of files meet when the data folder cannot hold a file): the first where the
  // lock file can be opened decides. The descriptor is closed on exec, so a program started
  // from this one (a browser, the updated copy) never holds the lock.
  static OwnerLock Take(std::span<const std::filesystem::path> folders);

  OwnerLock() = default;
  OwnerLock(OwnerLock&& other) noexcept;
  OwnerLock& operator=(OwnerLock&& other) noexcept;
  OwnerLock(const OwnerLock&) = delete;
  OwnerLock& operator=(const OwnerLock&) = delete;
  ~OwnerLock();

  Ownership State() const { return state_; }
  // The lock file that decided; empty for NoLock.
  const std::filesystem::path& File() const { return file_; }
  // For OtherCopy: the pid the owner wrote, 0 when it could not be read.
  pid_t OwnerPid() const { return ownerPid_; }
  // For NoLock: why each folder could not hold the lock file.
  const std::string& Problem() const { return problem_; }

  // Lets go of the lock now (an owner that starts its successor does so first).
  void Release();

 private:
  Ownership state_ = Ownership::NoLock;
  int fd_ = -1;
  std::filesystem::path file_;
  pid_t ownerPid_ = 0;
  std::string problem_;
};

}  // namespace grainbox
