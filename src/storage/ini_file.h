// A small INI file kept as its lines, read and written the way the platform's profile functions
// do it, so that whatever a user added by hand survives the program's saves.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/write_result.h"

namespace grainbox {

// Whether two names are the same but for the case of ASCII letters, as section and key names
// and file extensions are compared.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The largest settings file that is read: the program's own is a few kilobytes, so this leaves
// room for any amount of hand-written notes while a runaway file (a link to a device, gigabytes
// of blank lines) costs at most a million lines: some 64 MB in memory and a fraction of a second
// to read (bench: ReadSettings).
inline constexpr std::size_t kMaxIniFileBytes = std::size_t{1} << 20;

// Reads take at most this many characters of a value, as the profile functions' buffers did.
inline constexpr std::size_t kMaxValueLength = 259;

// Sections ("[name]") and keys ("key=value") are matched without regard to case; the first
// section of a name and the first key of a name within it are the ones read and written. Lines
// that are no section or key (comments, blanks, anything else) are kept as they are, and so is
// every line the program does not write, down to its line ending.
class IniFile {
 public:
  IniFile() = default;

  // The file's lines; a missing file, or one that ReadBoundedFile refuses with kMaxIniFileBytes
  // (a folder, a FIFO, a device, a larger file), gives an empty one.
  static IniFile Load(const std::filesystem::path& path);
  static IniFile Parse(std::string_view text);

  // The value of `key` in `section` with its surrounding blanks removed, then a pair of matching
  // quotes (' or ") around it, then cut to kMaxValueLength characters; nothing when missing.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;

  // Replaces the value of the key's line in place, or appends the key to its section (after the
  // section's last line that is not blank), or appends the section and the key at the end. The
  // value ends at its first line break, so that no value can add lines of its own.
  void Set(std::string_view section, std::string_view key, std::string_view value);

  // Get of every key of one section, and Set of every entry in order, each in one pass over the
  // file: a settings file at kMaxIniFileBytes has up to a million lines, and a pass per key
  // would cost the start most of a second.
  std::vector<std::optional<std::string>> GetMany(std::string_view section,
                                                  std::span<const std::string_view> keys) const;
  struct Entry {
    std::string_view key;
    std::string_view value;
  };
  void SetMany(std::string_view section, std::span<const Entry> entries);

  // The whole file as it would be written.
  std::string Text() const;

  // Writes Text() to `path` with WriteFileSafely; on failure the old file stays as it was.
  WriteResult Save(const std::filesystem::path& path) const;

 private:
  struct Line {
    std::string text;  // without its line ending
    std::string end;   // "\n", "\r\n" or, on the last line, possibly ""
  };

  // The index of the line "[section]" or lines_.size().
  std::size_t FindSection(std::string_view section) const;

  std::vector<Line> lines_;
  // The ending of the lines the program adds: the file's first one, else the platform's.
#ifdef _WIN32
  std::string newline_ = "\r\n";
#else
  std::string newline_ = "\n";
#endif
};

}  // namespace grainbox
