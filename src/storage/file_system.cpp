// The system's file calls, and the random temporary names of file_io.h.
#include "storage/file_system.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "storage/file_io.h"

namespace grainbox {
namespace {

// Passes the safe write's file operations straight to POSIX with no retry, so short writes and
// EINTR reach the caller, whose loop must handle them.
class SystemCalls final : public FileSystem {
 public:
  int OpenAt(int folder, const char* name, int flags, mode_t mode) override {
    return openat(folder, name, flags, mode);
  }
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    return write(fd, data, size);
  }
  int Sync(int fd) override { return fsync(fd); }
  int Close(int fd) override { return close(fd); }
  int RenameAt(int fromFolder, const char* from, int toFolder, const char* to) override {
    return renameat(fromFolder, from, toFolder, to);
  }
  // With flags 0 a folder is refused, not removed.
  int UnlinkAt(int folder, const char* name) override { return unlinkat(folder, name, 0); }

  std::string TemporaryName(const std::string& target) override {
    // Unqualified, the name would find this method itself and recurse without end.
    return grainbox::TemporaryName(target);
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  // Built on the first call, exactly once even when threads race to it.
  static SystemCalls calls;
  return calls;
}

}  // namespace grainbox
