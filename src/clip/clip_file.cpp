// The clip's temporary file and how it is put in place.
#include "clip/clip_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "storage/bounded_read.h"
#include "storage/file_io.h"

namespace grainbox {
namespace {

// Names tried before giving up: far more than anyone takes in a second.
constexpr int kMaxSequence = 1000;

// Renames `from` to `to` in one folder, failing with EEXIST when anything is at `to`. Where the
// file system cannot rename that way, a hard link (which fails the same way) and an unlink do.
int RenameWithoutReplacing(int directory, const char* from, const char* to) {
  if (renameat2(directory, from, directory, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  if (linkat(directory, from, directory, to, 0) != 0) return errno;
  unlinkat(directory, from, 0);
  return 0;
}

}  // namespace

std::unique_ptr<ClipFile> ClipFile::Create(const std::filesystem::path& folder,
                                           const std::string& target, bool makeFolder,
                                           std::string& failure) {
  if (makeFolder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error && !std::filesystem::is_directory(folder)) {
      failure = folder.string() + ": " + error.message();
      return nullptr;
    }
  }
  const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) {
    failure = folder.string() + ": " + ErrorText(errno);
    return nullptr;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(target);
    // O_EXCL with O_CREAT fails on any existing entry, a link included, and never follows one.
    const int fd =
        openat(directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      HoldWhileWritten(fd);
      return std::unique_ptr<ClipFile>(new ClipFile(directory, fd, folder, std::move(name)));
    }
    if (errno != EEXIST) {
      failure = folder.string() + ": " + ErrorText(errno);
      close(directory);
      return nullptr;
    }
  }
  failure = folder.string() + ": " + ErrorText(EEXIST);
  close(directory);
  return nullptr;
}

ClipFile::ClipFile(int directory, int fd, std::filesystem::path folder, std::string name)
    : directory_(directory),
      fd_(fd),
      folder_(std::move(folder)),
      name_(std::move(name)),
      temporary_(folder_ / name_) {}

ClipFile::~ClipFile() {
  if (fd_ >= 0) close(fd_);
  if (!placed_) unlinkat(directory_, name_.c_str(), 0);
  close(directory_);
}

bool ClipFile::Fail(int error) {
  // Named by its folder: the temporary name means nothing to whoever reads the reason.
  if (failure_.empty()) failure_ = folder_.string() + ": " + ErrorText(error);
  return false;
}

bool ClipFile::Append(std::span<const unsigned char> bytes) {
  if (!failure_.empty()) return false;
  if (!Overwrite(size_, bytes)) return false;
  size_ += bytes.size();
  return true;
}

bool ClipFile::Overwrite(uint64_t offset, std::span<const unsigned char> bytes) {
  if (!failure_.empty()) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool ClipFile::Flush() {
  if (!failure_.empty()) return false;
  if (fsync(fd_) != 0) return Fail(errno);
  const int fd = std::exchange(fd_, -1);
  // On some file systems the close is where a full disk shows first.
  if (close(fd) != 0) return Fail(errno);
  return true;
}

bool ClipFile::PlaceReplacing(const std::filesystem::path& path) {
  if (!Flush()) return false;
  // rename replaces a link at the target by the new file; it never writes through it.
  if (renameat(directory_, name_.c_str(), AT_FDCWD, path.c_str()) != 0) {
    failure_ = path.string() + ": " + ErrorText(errno);
    return false;
  }
  placed_ = true;
  return true;
}

std::filesystem::path ClipFile::PlaceAsNew(const std::function<std::string(int)>& nameFor) {
  if (!Flush()) return {};
  for (int sequence = 1; sequence <= kMaxSequence; ++sequence) {
    const std::string name = nameFor(sequence);
    const int error = RenameWithoutReplacing(directory_, name_.c_str(), name.c_str());
    if (error == EEXIST) continue;
    if (error != 0) {
      failure_ = (folder_ / name).string() + ": " + ErrorText(error);
      return {};
    }
    placed_ = true;
    fsync(directory_);  // not reported: the file is in place, and some folders cannot be flushed
    return folder_ / name;
  }
  failure_ = folder_.string() + ": every name for this second is taken";
  return {};
}

}  // namespace grainbox
