// Where the file formats' bytes go to and come from: files and memory behind one small
// interface, and the safe replacement of a file (the bounded read is in bounded_read.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "storage/bounded_read.h"
#include "storage/write_result.h"

namespace grainbox {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  [[nodiscard]] virtual bool Write(const void* data, std::size_t size) = 0;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Bytes from the current position to the end.
  virtual uint64_t Remaining() const = 0;
  // Reads exactly `size` bytes, or fails.
  [[nodiscard]] virtual bool Read(void* data, std::size_t size) = 0;
  // Passes over exactly `size` bytes, or fails.
  [[nodiscard]] virtual bool Skip(uint64_t size) = 0;
};

class MemorySink final : public ByteSink {
 public:
  [[nodiscard]] bool Write(const void* data, std::size_t size) override;
  std::vector<unsigned char>& Bytes() { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const unsigned char> bytes) : bytes_(bytes) {}
  uint64_t Remaining() const override { return bytes_.size() - position_; }
  [[nodiscard]] bool Read(void* data, std::size_t size) override;
  [[nodiscard]] bool Skip(uint64_t size) override;

 private:
  std::span<const unsigned char> bytes_;
  std::size_t position_ = 0;
};

// A file opened for reading; IsOpen() tells whether that worked.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(const std::filesystem::path& path);
  bool IsOpen() const { return open_; }
  uint64_t Remaining() const override { return size_ - position_; }
  [[nodiscard]] bool Read(void* data, std::size_t size) override;
  [[nodiscard]] bool Skip(uint64_t size) override;

 private:
  std::ifstream in_;
  bool open_ = false;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
};

// The system calls the safe write makes (storage/file_system.h, which tests replace).
class FileSystem;
FileSystem& SystemFileSystem();

// Replaces the file at `path` by what `write` puts into the sink, without ever leaving a partly
// written file under that name and without writing through a link. The bytes go to a new file
// TemporaryPathPattern names in the same folder, created exclusively (so a link or anything else
// already under that name makes the creation fail rather than be followed), flushed to the disk
// and renamed over `path`; the folder is flushed too. A link at `path` is itself replaced by the
// new file: what it pointed to is never written. On any failure the temporary file is removed,
// the old file stays as it was, and the result holds the reason. Every system call goes through
// `system`, in this order: open the folder, create the temporary file, write, fsync it, close it,
// rename it over `path`, fsync the folder, close the folder.
WriteResult WriteFileSafely(const std::filesystem::path& path,
                            const std::function<bool(ByteSink&)>& write,
                            FileSystem& system = SystemFileSystem());

// The temporary files of WriteFileSafely for `path` are named <path>.tmp.XXXXXX, X being letters
// and digits; `<name>.tmp` alone is what earlier versions used.
inline constexpr std::string_view kTemporaryMark = ".tmp";
inline constexpr std::size_t kTemporarySuffixLength = 6;

// A new temporary name for `target` in that form: <target>.tmp. and six random letters and
// digits. Files written in place by other means (a clip while it records) use it too, so that
// RemoveStaleTemporaryFiles knows what a killed program left.
std::string TemporaryName(const std::string& target);

// Removes the files in `folder` that a killed WriteFileSafely left behind: <target>.tmp.XXXXXX and
// <target>.tmp, for every target name that `isTarget` accepts. Entries of such a name that are
// folders are left alone; links are removed, never followed; a file that a writer holds (see
// HoldWhileWritten) is being written by another program, and stays. Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::filesystem::path& folder,
                              const std::function<bool(const std::string& target)>& isTarget);

// Marks the temporary file open as `fd` as being written, until it is closed (an flock of its
// own), so that RemoveStaleTemporaryFiles in another copy of the program leaves it alone.
// WriteFileSafely does so with each temporary file it makes.
void HoldWhileWritten(int fd);

// The regular files in `folder`, links to them included, in the order in which the folder lists
// them and at most `maxCount` of them: the listing stops there, however large the folder. Folders,
// dangling links and entries that cannot be told are passed over; no folder, none.
std::vector<std::filesystem::path> ListFolderFiles(
    const std::filesystem::path& folder,
    std::size_t maxCount = std::numeric_limits<std::size_t>::max());

}  // namespace grainbox
