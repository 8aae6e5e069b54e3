// Byte sinks and sources over memory and files, and the safe replacement of a file.
#include "storage/file_io.h"

#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace grainbox {
namespace {

// Pushes the file's bytes past the operating system's cache, so that the rename that follows
// never makes a file whose content is not yet on the disk take the old file's place.
bool FlushToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(file)) == 0;
#else
  return fsync(fileno(file)) == 0;
#endif
}

class FileSink final : public ByteSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool Write(const void* data, std::size_t size) override {
    return size == 0 || std::fwrite(data, 1, size, file_) == size;
  }

 private:
  std::FILE* file_;
};

}  // namespace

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

bool WriteFileSafely(const std::filesystem::path& path,
                     const std::function<bool(ByteSink&)>& write) {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
#ifdef _WIN32
  std::FILE* file = _wfopen(temporary.c_str(), L"wb");
#else
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
#endif
  if (file == nullptr) return false;
  FileSink sink(file);
  bool ok = write(sink);
  ok = FlushToDisk(file) && ok;
  ok = std::fclose(file) == 0 && ok;
  std::error_code error;
  if (ok) {
    std::filesystem::rename(temporary, path, error);
    if (!error) return true;
  }
  std::filesystem::remove(temporary, error);
  return false;
}

}  // namespace grainbox
