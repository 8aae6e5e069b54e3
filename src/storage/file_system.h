// The system calls of the safe write, behind a small interface that a test can watch or make fail.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace grainbox {

// Each call does what its POSIX namesake does (openat, write, fsync, close, renameat, unlinkat)
// and answers the same way: -1 on failure, the reason in errno. `folder` may be AT_FDCWD.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int OpenAt(int folder, const char* name, int flags, mode_t mode) = 0;
  virtual ssize_t Write(int fd, const void* data, std::size_t size) = 0;
  virtual int Sync(int fd) = 0;
  virtual int Close(int fd) = 0;
  virtual int RenameAt(int fromFolder, const char* from, int toFolder, const char* to) = 0;
  virtual int UnlinkAt(int folder, const char* name) = 0;
  // A name for a new file beside the file named `target` in the same folder; the system's is
  // TemporaryName of storage/file_io.h, random.
  virtual std::string TemporaryName(const std::string& target) = 0;
};

// The system's own calls. It holds no state, so every caller may share it.
FileSystem& SystemFileSystem();

}  // namespace grainbox
