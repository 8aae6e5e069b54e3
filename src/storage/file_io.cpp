// Byte sinks and sources over memory and files, and the safe replacement of a file.
#include "storage/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <random>

#include "storage/file_system.h"

namespace grainbox {
namespace {

// Writes through a buffer, so that the game file's small header words cost no system call each;
// keeps the error number of the first failure.
class FileSink final : public ByteSink {
 public:
  FileSink(FileSystem& system, int fd) : system_(system), fd_(fd) {}

  bool Write(const void* data, std::size_t size) override {
    if (error_ != 0) return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (used_ + size <= buffer_.size()) {
      std::memcpy(buffer_.data() + used_, bytes, size);
      used_ += size;
      return true;
    }
    return Flush() && WriteAll(bytes, size);
  }

  bool Flush() {
    if (error_ != 0) return false;
    const bool ok = WriteAll(buffer_.data(), used_);
    used_ = 0;
    return ok;
  }

  int Error() const { return error_; }

 private:
  bool WriteAll(const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
      const ssize_t written = system_.Write(fd_, bytes, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        error_ = errno;
        return false;
      }
      bytes += written;
      size -= static_cast<std::size_t>(written);
    }
    return true;
  }

  FileSystem& system_;
  int fd_;
  int error_ = 0;
  std::size_t used_ = 0;
  std::array<unsigned char, 1 << 16> buffer_{};
};

// A descriptor of `system`, closed at the end of its scope unless closed before.
class Descriptor {
 public:
  Descriptor(FileSystem& system, int fd) : system_(system), fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) system_.Close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fd_; }
  // Closes now; the error number of the close, or 0.
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    return system_.Close(fd) == 0 ? 0 : errno;
  }

 private:
  FileSystem& system_;
  int fd_;
};

// The target's name when `name` is one of its temporary names, else the empty text.
std::string TargetOfTemporary(const std::string& name) {
  const std::size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string::npos || mark == 0) return {};
  const std::string_view rest = std::string_view(name).substr(mark + kTemporaryMark.size());
  if (!rest.empty()) {
    if (rest.size() != kTemporarySuffixLength + 1 || rest.front() != '.') return {};
    for (const char c : rest.substr(1)) {
      const bool letterOrDigit =
          (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      if (!letterOrDigit) return {};
    }
  }
  return name.substr(0, mark);
}

}  // namespace

std::string TemporaryName(const std::string& target) {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string name = target;
  name += kTemporaryMark;
  name += '.';
  for (std::size_t i = 0; i < kTemporarySuffixLength; ++i) name += kLetters[pick(device)];
  return name;
}

bool MemorySink::Write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  bytes_.insert(bytes_.end(), bytes, bytes + size);
  return true;
}

bool MemorySource::Read(void* data, std::size_t size) {
  if (size > Remaining()) return false;
  if (size > 0) std::memcpy(data, bytes_.data() + position_, size);
  position_ += size;
  return true;
}

bool MemorySource::Skip(uint64_t size) {
  if (size > Remaining()) return false;
  position_ += static_cast<std::size_t>(size);
  return true;
}

FileSource::FileSource(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return;
  in_.open(path, std::ios::binary);
  open_ = in_.is_open();
  size_ = size;
}

bool FileSource::Read(void* data, std::size_t size) {
  if (size > Remaining()) return false;
  if (size == 0) return true;
  in_.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
  if (static_cast<std::size_t>(in_.gcount()) != size) return false;
  position_ += size;
  return true;
}

bool FileSource::Skip(uint64_t size) {
  if (size > Remaining()) return false;
  in_.seekg(static_cast<std::streamoff>(size), std::ios::cur);
  if (!in_) return false;
  position_ += size;
  return true;
}

WriteResult WriteFileSafely(const std::filesystem::path& path,
                            const std::function<bool(ByteSink&)>& write, FileSystem& system) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const std::string name = path.filename().string();
  if (name.empty()) return {ErrorText(EISDIR)};
  // Every step below works relative to the folder's handle, so the temporary file and the rename
  // stay in the one folder even if its path is changed meanwhile.
  Descriptor directory(
      system, system.OpenAt(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (directory.Get() < 0) return {ErrorText(errno)};

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = system.TemporaryName(name);
    // O_EXCL with O_CREAT fails on any existing entry, a link included, and never follows one.
    fd = system.OpenAt(directory.Get(), temporary.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return {ErrorText(errno)};
  }
  if (fd < 0) return {ErrorText(EEXIST)};
  Descriptor file(system, fd);
  HoldWhileWritten(fd);

  FileSink sink(system, fd);
  const bool written = write(sink) && sink.Flush();
  int error = written ? 0 : (sink.Error() != 0 ? sink.Error() : EIO);
  if (error == 0 && system.Sync(fd) != 0) error = errno;
  // Closed before the rename in every case: a close can report the first word of a full disk.
  const int closeError = file.Close();
  if (error == 0) error = closeError;
  // rename replaces a link at the target by the new file; it never writes through it.
  if (error == 0 &&
      system.RenameAt(directory.Get(), temporary.c_str(), directory.Get(), name.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    system.UnlinkAt(directory.Get(), temporary.c_str());
    return {ErrorText(error)};
  }
  // The rename is on the disk only once the folder is. A failure here is not reported: the new
  // file has already taken the old one's place, and some file systems cannot flush a folder.
  system.Sync(directory.Get());
  return {};
}

int RemoveStaleTemporaryFiles(const std::filesystem::path& folder,
                              const std::function<bool(const std::string& target)>& isTarget) {
  int removed = 0;
  std::error_code error;
  struct Stale {
    std::filesystem::path path;
    bool regular;
  };
  std::vector<Stale> stale;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    const std::string target = TargetOfTemporary(name);
    if (target.empty() || !isTarget(target)) continue;
    std::error_code typeError;
    const auto type = it->symlink_status(typeError).type();
    if (typeError || type == std::filesystem::file_type::directory) continue;
    stale.push_back({it->path(), type == std::filesystem::file_type::regular});
  }
  for (const Stale& file : stale) {
    // A regular file that another program holds is being written now (another copy's save, or
    // its clip while it records): it stays. Nothing else is opened.
    const int fd =
        file.regular ? open(file.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      close(fd);
      continue;
    }
    // unlink removes a link itself, never what it points to.
    if (unlink(file.path.c_str()) == 0) ++removed;
    if (fd >= 0) close(fd);
  }
  return removed;
}

void HoldWhileWritten(int fd) {
  // Advisory and best effort: a file system without locks still takes the file.
  if (fd >= 0) flock(fd, LOCK_EX | LOCK_NB);
}

std::vector<std::filesystem::path> ListFolderFiles(const std::filesystem::path& folder,
                                                   std::size_t maxCount) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end;
       !error && it != end && files.size() < maxCount; it.increment(error)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError)) files.push_back(it->path());
  }
  return files;
}

}  // namespace grainbox
