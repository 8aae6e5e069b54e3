// Where the file formats' bytes go to and come from: files and memory behind one small
// interface, and the safe replacement of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <vector>

namespace grainbox {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool Write(const void* data, std::size_t size) = 0;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Bytes from the current position to the end.
  virtual uint64_t Remaining() const = 0;
  // Reads exactly `size` bytes, or fails.
  virtual bool Read(void* data, std::size_t size) = 0;
  // Passes over exactly `size` bytes, or fails.
  virtual bool Skip(uint64_t size) = 0;
};

class MemorySink final : public ByteSink {
 public:
  bool Write(const void* data, std::size_t size) override;
  std::vector<unsigned char>& Bytes() { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const unsigned char> bytes) : bytes_(bytes) {}
  uint64_t Remaining() const override { return bytes_.size() - position_; }
  bool Read(void* data, std::size_t size) override;
  bool Skip(uint64_t size) override;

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
  bool Read(void* data, std::size_t size) override;
  bool Skip(uint64_t size) override;

 private:
  std::ifstream in_;
  bool open_ = false;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
};

// Replaces the file at `path` by what `write` puts into the sink, without ever leaving a partly
// written file under that name: the bytes go to a temporary file in the same folder, which is
// flushed to the disk and then renamed over the old file. On any failure the temporary file is
// removed, the old file stays as it was, and the result is false.
bool WriteFileSafely(const std::filesystem::path& path,
                     const std::function<bool(ByteSink&)>& write);

}  // namespace grainbox
