// Reading a picture file into memory: never blocking, never more than a bounded number of bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace grainbox {

// The most bytes a picture file may hold; a longer file is refused without being read further.
inline constexpr int64_t kMaxPictureFileBytes = int64_t{64} << 20;

enum class PictureReadStatus { Read, NotARegularFile, TooLarge, Unreadable };

struct [[nodiscard]] PictureFileBytes {
  PictureReadStatus status = PictureReadStatus::Unreadable;
  std::string bytes;  // the whole file when Read, otherwise empty
};

// The bytes of the picture file at `path`, at most `maxBytes` of them. Only a regular file on an
// ordinary file system is read: a pipe, a device, a folder, or a file of the kernel's own file
// systems (/proc, /sys), whose reading may block, never end or have effects, is refused before
// a byte is read. The file is opened without blocking, its reported size is not trusted, and a
// read that would block counts as unreadable.
PictureFileBytes ReadPictureFile(const std::filesystem::path& path,
                                 int64_t maxBytes = kMaxPictureFileBytes);

}  // namespace grainbox
