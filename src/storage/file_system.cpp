// The system's file calls and random temporary names.
#include "storage/file_system.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <random>
#include <string_view>

#include "storage/file_io.h"

namespace grainbox {
namespace {

class SystemCalls final : public FileSystem {
 public:
  int OpenAt(int folder, const char* name, int flags, mode_t mode) override {
    return openat(folder, name, flags, mode);
  }
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    return write(fd, data, size);
  }
  int Sync(int fd) override { return fsync(fd); }
  int Close(int fd) override { return close(fd); }
  int RenameAt(int fromFolder, const char* from, int toFolder, const char* to) override {
    return renameat(fromFolder, from, toFolder, to);
  }
  int UnlinkAt(int folder, const char* name) override { return unlinkat(folder, name, 0); }

  std::string TemporaryName(const std::string& target) override {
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
};

}  // namespace

FileSystem& SystemFileSystem() {
  static SystemCalls calls;
  return calls;
}

}  // namespace grainbox
