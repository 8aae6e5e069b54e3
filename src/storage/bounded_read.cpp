// The bounded, non-blocking read of an untrusted file (POSIX).
#include "storage/bounded_read.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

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

BoundedRead Refuse(ReadRefusal refusal, std::string reason) {
  return BoundedRead{ReadStatus::Refused, {}, std::move(reason), refusal};
}

// The refusal of something that is not an ordinary regular file, or none.
std::optional<BoundedRead> RefuseIrregular(const struct stat& info, bool kernelFileSystem) {
  if (S_ISDIR(info.st_mode)) return Refuse(ReadRefusal::NotRegular, ErrorText(EISDIR));
  if (!S_ISREG(info.st_mode)) return Refuse(ReadRefusal::NotRegular, "not a regular file");
  if (kernelFileSystem) return Refuse(ReadRefusal::NotRegular, "a file of the kernel's");
  return std::nullopt;
}

}  // namespace

FileHandle::~FileHandle() {
  if (fd_ >= 0) close(fd_);
}

int FileHandle::Close() {
  const int result = close(fd_);
  fd_ = -1;
  return result == 0 ? 0 : errno;
}

std::string ErrorText(int error) {
  return std::system_category().message(error);
}

BoundedRead ReadBoundedFile(const std::filesystem::path& path, std::size_t limit) {
  const std::string tooLarge = "larger than " + std::to_string(limit) + " bytes";

  struct stat info {};
  struct statfs system {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return Refuse(ReadRefusal::Failed, ErrorText(errno));
  }
  const bool kernelByName = statfs(path.c_str(), &system) == 0 && IsKernelFileSystem(system);
  if (auto refused = RefuseIrregular(info, kernelByName)) return *std::move(refused);
  if (static_cast<uintmax_t>(info.st_size) > limit) return Refuse(ReadRefusal::TooLarge, tooLarge);

  // Without O_NONBLOCK a FIFO put in the file's place since the check would make the open wait
  // for a writer; the check on the open file catches whatever was swapped in.
  FileHandle file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Get() < 0) return Refuse(ReadRefusal::Failed, ErrorText(errno));
  if (fstat(file.Get(), &info) != 0 || fstatfs(file.Get(), &system) != 0) {
    return Refuse(ReadRefusal::Failed, ErrorText(errno));
  }
  if (auto refused = RefuseIrregular(info, IsKernelFileSystem(system))) return *std::move(refused);
  if (static_cast<uintmax_t>(info.st_size) > limit) return Refuse(ReadRefusal::TooLarge, tooLarge);

  // The reported size only sizes the first allocation; the reading goes on to the end of the
  // file, and one byte past the limit tells a file that is too long.
  BoundedRead result{ReadStatus::Read, {}, {}, ReadRefusal::None};
  result.bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t used = 0;
  while (true) {
    if (used == result.bytes.size()) {
      if (used > limit) return Refuse(ReadRefusal::TooLarge, tooLarge);
      result.bytes.resize(std::min(limit + 1, used * 2 + 1));
    }
    const ssize_t got = read(file.Get(), result.bytes.data() + used, result.bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Refuse(ReadRefusal::Failed, ErrorText(errno));
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  if (used > limit) return Refuse(ReadRefusal::TooLarge, tooLarge);
  result.bytes.resize(used);
  return result;
}

}  // namespace grainbox
