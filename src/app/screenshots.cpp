// Screenshot files.
#include "app/screenshots.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace grainbox {
namespace {

// Names tried for one second before giving up: far more than anyone takes in a second.
constexpr int kMaxSequence = 1000;

// Writes all of `bytes` to the descriptor; false with errno set on failure.
bool WriteAll(int fd, std::span<const unsigned char> bytes) {
  std::size_t done = 0;
  // One write may take only part of the bytes, so the loop goes on from done until nothing is
  // left; an empty span writes nothing and succeeds.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      // A signal came before any byte was written, so the same range is tried again.
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::filesystem::path ScreenshotFolder(const std::filesystem::path& base) {
  return base / "screenshots";
}

std::string ScreenshotFileName(const std::tm& local, int sequence) {
  char text[80];
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  std::snprintf(text, sizeof text, "grainbox-%04d-%02d-%02d-%02d-%02d-%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string name = text;
  if (sequence >= 2) {
    name += '-';
    name += std::to_string(sequence);
  }
  name += ".png";
  return name;
}

ScreenshotResult WriteScreenshot(const std::filesystem::path& folder, const std::tm& local,
                                 std::span<const unsigned char> png) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // An error matters only when there is no folder to write into afterwards.
  if (error && !std::filesystem::is_directory(folder)) {
    return {{}, folder.string() + ": " + error.message()};
  }
  for (int sequence = 1; sequence <= kMaxSequence; ++sequence) {
    const std::filesystem::path path = folder / ScreenshotFileName(local, sequence);
    // O_EXCL makes the test for a free name and the creation one step, so two programs cannot both
    // take the same name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {{}, path.string() + ": " + std::strerror(errno)};
    }
    const bool written = WriteAll(fd, png);
    // Kept at once, because close may overwrite errno.
    const int writeError = errno;
    // close comes first in the test so that the descriptor is released even after a failed write.
    // It can also report a late write error, so the file counts as written only once it succeeds;
    // otherwise the partial file is removed.
    if (::close(fd) != 0 || !written) {
      const int reason = written ? errno : writeError;
      ::unlink(path.c_str());
      return {{}, path.string() + ": " + std::strerror(reason)};
    }
    return {path, {}};
  }
  return {{}, folder.string() + ": every name for this second is taken"};
}

}  // namespace grainbox
