// Bounded, non-blocking reading of picture files (POSIX).
#include "storage/picture_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace grainbox {
namespace {

// The kernel's interfaces that look like files: reading them can block (/proc/kmsg), consume
// what it reads, or never end.
bool IsKernelFileSystem(const struct statfs& system) {
  switch (static_cast<unsigned long>(system.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

PictureFileBytes ReadPictureFile(const std::filesystem::path& path, int64_t maxBytes) {
  PictureFileBytes result;
  // Looked at by name first, so that a device or a pipe is not even opened (opening some devices
  // does something), then again through the open file, which is what is read.
  struct stat info {};
  struct statfs system {};
  if (stat(path.c_str(), &info) != 0) return result;
  if (!S_ISREG(info.st_mode) ||
      (statfs(path.c_str(), &system) == 0 && IsKernelFileSystem(system))) {
    result.status = PictureReadStatus::NotARegularFile;
    return result;
  }
  const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.Get() < 0) return result;
  if (fstat(file.Get(), &info) != 0 || fstatfs(file.Get(), &system) != 0) return result;
  if (!S_ISREG(info.st_mode) || IsKernelFileSystem(system)) {
    result.status = PictureReadStatus::NotARegularFile;
    return result;
  }
  // The reported size only sizes the first allocation; the reading goes on to the end of the
  // file, and one byte past the limit tells a file that is too long.
  const int64_t limit = std::max<int64_t>(maxBytes, 0);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(std::clamp<int64_t>(info.st_size, 0, limit) + 1));
  constexpr std::size_t kChunk = 64 * 1024;
  while (true) {
    const std::size_t have = bytes.size();
    const auto room = static_cast<std::size_t>(
        std::min<int64_t>(static_cast<int64_t>(kChunk), limit + 1 - static_cast<int64_t>(have)));
    bytes.resize(have + room);
    const ssize_t got = read(file.Get(), bytes.data() + have, room);
    if (got < 0 && errno == EINTR) {
      bytes.resize(have);
      continue;
    }
    if (got < 0) return result;  // an error, or a file that would block
    bytes.resize(have + static_cast<std::size_t>(got));
    if (got == 0) break;
    if (static_cast<int64_t>(bytes.size()) > limit) {
      result.status = PictureReadStatus::TooLarge;
      return result;
    }
  }
  result.status = PictureReadStatus::Read;
  result.bytes = std::move(bytes);
  return result;
}

}  // namespace grainbox
