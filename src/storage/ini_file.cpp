// Reading, editing and writing INI files line by line.
#include "storage/ini_file.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <unordered_map>

#include "storage/file_io.h"

namespace grainbox {
namespace {

// Holds an INI file as a list of lines, each text beside its own line ending, and edits that list
// directly. Parsing splits the text and Text() joins it again, so an unedited file comes back byte
// for byte. Get and Set are one-element calls of GetMany and SetMany, which find the section, then
// walk its lines up to the next section line, comparing keys in lower case. No lookup table
// outlives a call, so line indexes hold only until lines are inserted.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The name of a section line "[name]" (blanks inside the brackets removed), or nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // The bracket at index 0 puts close at 1 or more, so close - 1 cannot wrap. "[ Main ] x" gives
  // "Main", and "[]" gives an empty name.
  return Trim(line.substr(1, close - 1));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

// A line "key=value" outside a comment, split at its first '='.
std::optional<KeyLine> SplitKeyLine(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  // A line such as "[a=b", with no closing bracket, is therefore neither a section nor a key.
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
  const std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // Only the key is trimmed here: "a = b=c" gives key "a" and value " b=c", whose blanks GetMany
  // removes.
  return KeyLine{Trim(trimmed.substr(0, equals)), trimmed.substr(equals + 1)};
}

// At most `limit` characters of UTF-8 text, never ending inside a character.
std::string_view CutCharacters(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    // The cut falls at the first byte of the character after the last allowed one. With limit 2,
    // "aéb" counts a and é, skips the second byte of é and stops at b, returning 3 bytes.
    if (startsCharacter && count++ == limit) return text.substr(0, i);
  }
  return text;
}

// The name with its ASCII letters in lower case, as names are compared.
std::string LowerCase(std::string_view name) {
  std::string lower(name);
  // The cast matters because tolower is undefined for negative values, which bytes above 127 have
  // where char is signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

IniFile IniFile::Load(const std::filesystem::path& path) {
  const BoundedRead read = ReadBoundedFile(path, kMaxIniFileBytes);
  return read.status == ReadStatus::Read ? Parse(read.bytes) : IniFile();
}

IniFile IniFile::Parse(std::string_view text) {
  IniFile file;
  bool sawEnding = false;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    Line line;
    if (newline == std::string_view::npos) {
      line.text = std::string(text);
      text = {};
    } else {
      // The test for newline > 0 guards the look back when the line is empty. A '\r' elsewhere
      // stays in the text.
      const bool crlf = newline > 0 && text[newline - 1] == '\r';
      line.text = std::string(text.substr(0, crlf ? newline - 1 : newline));
      line.end = crlf ? "\r\n" : "\n";
      text.remove_prefix(newline + 1);
      if (!sawEnding) file.newline_ = line.end;
      sawEnding = true;
    }
    file.lines_.push_back(std::move(line));
  }
  return file;
}

std::size_t IniFile::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionName(lines_[i].text);
    if (name && SameNameIgnoringCase(*name, section)) return i;
  }
  return lines_.size();
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  // GetMany returns one element per key even when the section is missing, so front() exists.
  return std::move(GetMany(section, std::span(&key, 1)).front());
}

std::vector<std::optional<std::string>> IniFile::GetMany(
    std::string_view section, std::span<const std::string_view> keys) const {
  std::vector<std::optional<std::string>> values(keys.size());
  const std::size_t header = FindSection(section);
  if (header == lines_.size()) return values;
  // Each name's places in `keys`, and whether its first line has been met.
  std::unordered_map<std::string, std::vector<std::size_t>> wanted;
  // Keys that differ only in case share one entry: "A" and "a" become "a" with places 0 and 1, and
  // one line fills both.
  for (std::size_t i = 0; i < keys.size(); ++i) wanted[LowerCase(keys[i])].push_back(i);
  std::size_t missing = wanted.size();
  for (std::size_t i = header + 1; i < lines_.size() && missing > 0; ++i) {
    if (SectionName(lines_[i].text)) break;
    const auto line = SplitKeyLine(lines_[i].text);
    if (!line) continue;
    const auto found = wanted.find(LowerCase(line->key));
    // An emptied list marks a name already met, so a later duplicate line cannot override the
    // first.
    if (found == wanted.end() || found->second.empty()) continue;
    std::string_view value = Trim(line->value);
    // A lone quote is both front and back, hence the minimum size of 2.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    for (const std::size_t at : found->second)
      values[at] = std::string(CutCharacters(value, kMaxValueLength));
    found->second.clear();
    --missing;
  }
  return values;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  const Entry entry{key, value};
  SetMany(section, std::span(&entry, 1));
}

void IniFile::SetMany(std::string_view section, std::span<const Entry> entries) {
  // Each name once, in the order of its first entry, with the line of its last: what Set after
  // Set would leave.
  std::vector<std::string> names;
  std::vector<std::string> texts;
  std::unordered_map<std::string, std::size_t> index;
  for (const Entry& entry : entries) {
    // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on chains of operator+.
    std::string text(entry.key);
    text += '=';
    text += entry.value.substr(0, entry.value.find_first_of("\r\n"));
    std::string name = LowerCase(entry.key);
    // The name is copied into the map because it is moved into names below. Entries A=1, B=2, a=3
    // leave the texts "a=3" and "B=2".
    const auto [at, added] = index.emplace(name, names.size());
    if (added) {
      names.push_back(std::move(name));
      texts.push_back(std::move(text));
    } else {
      texts[at->second] = std::move(text);
    }
  }
  if (texts.empty()) return;

  const std::size_t header = FindSection(section);
  if (header == lines_.size()) {
    // A missing last line ending is given before anything is appended after that line.
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = newline_;
    // This runs after the ending fix above, which must see the old last line, not this new
    // separator.
    if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back({"", newline_});
    std::string heading = "[";
    heading += section;
    heading += ']';
    lines_.push_back({std::move(heading), newline_});
    for (std::string& text : texts) lines_.push_back({std::move(text), newline_});
    return;
  }

  std::vector<bool> placed(texts.size(), false);
  std::size_t end = header + 1;
  // The walk never stops early, even with every entry placed, because end must reach the section's
  // end for the insertion below.
  for (; end < lines_.size() && !SectionName(lines_[end].text); ++end) {
    const auto line = SplitKeyLine(lines_[end].text);
    if (!line) continue;
    const auto found = index.find(LowerCase(line->key));
    if (found == index.end() || placed[found->second]) continue;
    // Only the text changes, so the line keeps its ending but takes the entry's spelling of the
    // key.
    lines_[end].text = std::move(texts[found->second]);
    placed[found->second] = true;
  }
  std::vector<Line> added;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!placed[i]) added.push_back({std::move(texts[i]), newline_});
  }
  if (added.empty()) return;
  // With the header at 0, a key at 1, a blank at 2 and the next section at 3, at moves from 3 to 2
  // and the blank still separates the sections.
  std::size_t at = end;
  while (at > header + 1 && Trim(lines_[at - 1].text).empty()) --at;
  // Without an ending here, the first added key would run on from an unterminated last line.
  if (lines_[at - 1].end.empty()) lines_[at - 1].end = newline_;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

std::string IniFile::Text() const {
  std::string text;
  for (const Line& line : lines_) {
    text += line.text;
    text += line.end;
  }
  return text;
}

WriteResult IniFile::Save(const std::filesystem::path& path) const {
  const std::string text = Text();
  return WriteFileSafely(path,
                         [&](ByteSink& sink) { return sink.Write(text.data(), text.size()); });
}

}  // namespace grainbox
