// The file a clip is written into: a temporary file beside its final name, written as the
// frames are encoded, and put in place only once it is whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace grainbox {

class ClipFile {
 public:
  // A new, empty temporary file in `folder` (made with its parents when missing and
  // `makeFolder` is set), named <target>.tmp.XXXXXX as every safe write names its temporary
  // files, created exclusively so that nothing already there is followed or written over. Null
  // with `failure` set when that could not be done.
  static std::unique_ptr<ClipFile> Create(const std::filesystem::path& folder,
                                          const std::string& target, bool makeFolder,
                                          std::string& failure);
  // Removes the temporary file unless it was put in place.
  ~ClipFile();
  ClipFile(const ClipFile&) = delete;
  ClipFile& operator=(const ClipFile&) = delete;

  // Adds bytes at the end; false once any write failed (Failure() says why).
  [[nodiscard]] bool Append(std::span<const unsigned char> bytes);
  // Writes over bytes already appended, at `offset` from the start.
  [[nodiscard]] bool Overwrite(uint64_t offset, std::span<const unsigned char> bytes);
  uint64_t Size() const { return size_; }
  const std::string& Failure() const { return failure_; }
  const std::filesystem::path& TemporaryPath() const { return temporary_; }

  // Flushes the file to the disk and renames it to `path`, replacing what is there (a link
  // itself, never what it points to). False with Failure() set when it could not; the temporary
  // file is then removed.
  [[nodiscard]] bool PlaceReplacing(const std::filesystem::path& path);
  // Flushes the file and gives it the first of `nameFor(1)`, `nameFor(2)` ... (in the file's
  // folder, at most 1,000 tried) that nothing has yet, a link included: an existing entry is
  // never replaced or followed. The path it took, or an empty path with Failure() set.
  std::filesystem::path PlaceAsNew(const std::function<std::string(int sequence)>& nameFor);

 private:
  ClipFile(int directory, int fd, std::filesystem::path folder, std::string name);
  bool Flush();
  bool Fail(int error);

  int directory_;  // the folder's descriptor: every step stays in that one folder
  int fd_;
  std::filesystem::path folder_;
  std::string name_;  // the temporary file's name in the folder
  std::filesystem::path temporary_;
  uint64_t size_ = 0;
  std::string failure_;
  bool placed_ = false;
};

}  // namespace grainbox
