// Reading a whole file that the program does not trust: a descriptor that closes itself, the
// system's text for an error number, and the read that never blocks and never takes more than a
// bound. Plain POSIX, no Qt: the settings reader and the picture input share it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace grainbox {

// A file descriptor that is closed when it goes out of scope.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  int Get() const { return fd_; }
  // Closes now, with the error of the close (on some file systems the first word of a full disk).
  [[nodiscard]] int Close();

 private:
  int fd_;
};

// The system's text for an error number.
std::string ErrorText(int error);

enum class ReadStatus {
  Read,     // `bytes` holds the whole file
  Missing,  // nothing at the path
  Refused,  // something is there that is not read (`refusal` and `reason` say why)
};

enum class ReadRefusal {
  None,
  NotRegular,  // a folder, a FIFO, a device, or a file of the kernel's own file systems
  TooLarge,    // more bytes than the limit
  Failed,      // it could not be opened or read (a read that would block among them)
};

struct [[nodiscard]] BoundedRead {
  ReadStatus status = ReadStatus::Missing;
  std::string bytes;
  std::string reason;
  ReadRefusal refusal = ReadRefusal::None;
};

// Reads the file at `path` when it is a regular file (a link to one counts) of at most `limit`
// bytes. Anything else there is refused without being read: a folder, a FIFO, a device, a file
// of the kernel's interfaces that look like files (/proc, /sys and their kind, whose reading can
// block, consume what it reads or never end), a larger file, or one that cannot be opened. The
// type is looked at by name before any open (opening some devices does something) and again on
// the open file, the open itself never waits, and the reported size is not trusted: a file that
// turns out longer than `limit` while it is read is refused too.
BoundedRead ReadBoundedFile(const std::filesystem::path& path, std::size_t limit);

}  // namespace grainbox
