// The lock that makes one running copy the owner of one set of files.
#include "storage/owner_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

namespace grainbox {
namespace {

// The lock file opened without following a link: for writing where that may be, else for
// reading (flock needs no write access, so a lock file in a folder that became read-only still
// tells the copies apart). -1 with errno set when neither works or it is not a regular file.
int OpenLockFile(const std::filesystem::path& file) {
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  }
  if (fd < 0) return -1;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

pid_t ReadPid(int fd) {
  std::array<char, 32> text{};
  const ssize_t length = pread(fd, text.data(), text.size() - 1, 0);
  if (length <= 0) return 0;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + length, pid);
  return error == std::errc() && end != text.data() && pid > 0 ? pid : 0;
}

// Best effort: the pid is for people, and the lock works without it.
void WritePid(int fd) {
  const std::string text = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = pwrite(fd, text.data(), text.size(), 0);
  }
}

}  // namespace

OwnerLock OwnerLock::Take(std::span<const std::filesystem::path> folders) {
  OwnerLock lock;
  for (const std::filesystem::path& folder : folders) {
    const std::filesystem::path file = folder / kOwnerLockName;
    const int fd = OpenLockFile(file);
    if (fd < 0) {
      if (!lock.problem_.empty()) lock.problem_ += "; ";
      lock.problem_ += "\"" + file.string() + "\": " + std::strerror(errno);
      continue;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lock.state_ = Ownership::Owner;
      lock.fd_ = fd;
      WritePid(fd);
    } else if (errno == EWOULDBLOCK) {
      lock.state_ = Ownership::OtherCopy;
      lock.ownerPid_ = ReadPid(fd);
      close(fd);
    } else {
      // A file system without locks: try the next folder.
      if (!lock.problem_.empty()) lock.problem_ += "; ";
      lock.problem_ += "\"" + file.string() + "\": " + std::strerror(errno);
      close(fd);
      continue;
    }
    lock.file_ = file;
    lock.problem_.clear();
    return lock;
  }
  return lock;
}

OwnerLock::OwnerLock(OwnerLock&& other) noexcept {
  *this = std::move(other);
}

OwnerLock& OwnerLock::operator=(OwnerLock&& other) noexcept {
  if (this != &other) {
    Release();
    state_ = std::exchange(other.state_, Ownership::NoLock);
    fd_ = std::exchange(other.fd_, -1);
    file_ = std::move(other.file_);
    ownerPid_ = std::exchange(other.ownerPid_, 0);
    problem_ = std::move(other.problem_);
  }
  return *this;
}

OwnerLock::~OwnerLock() {
  Release();
}

void OwnerLock::Release() {
  if (fd_ >= 0) close(fd_);  // closing the only descriptor of the open file lets go of the lock
  fd_ = -1;
}

}  // namespace grainbox
