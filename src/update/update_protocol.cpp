// Request bytes, answer reading and the download bounds of the update check.
#include "update/update_protocol.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>

#include "storage/number_text.h"
#include "world/rounding.h"

namespace grainbox {
namespace {

// The four bytes that end a header block. ServerVersion and DownloadReceiver::Take both find the
// body by adding this length to the position of the match.
constexpr std::string_view kEmptyLine = "\r\n\r\n";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Limits a URL to kTextLimit characters by dropping its tail, so what is lost first is the end of
// the name and the extension.
std::string Cut(std::string text) {
  if (text.size() > kTextLimit) text.resize(kTextLimit);
  return text;
}

// The same run of blanks goes on both sides of the URL. The first CR LF ends the request line and
// the second makes the empty line that ends the request, so lineEnds must be at least 2.
std::string Request(std::string_view method, std::string_view blanks, std::string_view url,
                    int lineEnds) {
  std::string request;
  request.append(method).append(blanks).append(url).append(blanks).append("HTTP/1.0");
  for (int i = 0; i < lineEnds; ++i) request.append("\r\n");
  return request;
}

}  // namespace

UpdateFiles MakeUpdateFiles(const UpdateConfig& config, const std::filesystem::path& executable) {
  const std::string base = executable.stem().string();
  std::string lower = base;
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The base URL is cut by itself and the finished URL is cut again. With a base of 250 characters
  // and a name of 10, the prefix has 260, so the second cut drops the name's last character and
  // the whole extension.
  const std::string prefix = Cut(config.baseUrl) + lower;
  UpdateFiles files;
  files.versionUrl = Cut(prefix + ".ver");
  files.downloadUrl = Cut(prefix + ".new");
  // Local paths are never cut: a shortened path would name some other file.
  files.download = executable.parent_path() / (base + ".new");
  files.partial = executable.parent_path() / (base + ".new.part");
  return files;
}

std::string VersionRequest(std::string_view url) {
  return Request("GET", "  ", url, 3);
}
std::string SizeRequest(std::string_view url) {
  return Request("HEAD", "  ", url, 3);
}
std::string DownloadRequest(std::string_view url) {
  return Request("GET", " ", url, 2);
}

double ReadDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t intStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  // Digits on either side of the point are enough: "5." and ".5" are numbers, while "-" and "."
  // alone give 0.
  bool digits = i > intStart;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fracStart = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    digits = digits || i > fracStart;
  }
  if (!digits) return 0;
  // The exponent belongs to the number only when a digit follows the letter and its sign.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // A second index looks ahead so that i moves only for a complete exponent: "5e+" reads as 5
    // and "5e+2" as 500.
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  // from_chars takes no leading '+' and reads the same whatever the process's locale.
  std::string_view number = text.substr(start, i - start);
  // The digit check above guarantees that number is not empty here and that no second sign follows
  // the '+'.
  if (number.front() == '+') number.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                            std::chars_format::general);
  (void)end;
  return error == std::errc() ? value : 0;
}

double ServerVersion(std::string_view answer) {
  // The limit covers the header lines too. If the empty line starts at character 250, the body
  // starts at 254 and only 5 of its characters are read.
  answer = answer.substr(0, kTextLimit);
  const std::size_t split = answer.find(kEmptyLine);
  if (split == std::string_view::npos) return 0;
  return ReadDecimal(answer.substr(split + kEmptyLine.size()));
}

bool IsNewerVersion(double serverVersion, std::string_view versionText) {
  // The comparison is strict, so an equal version is not newer, and an unreadable answer, read as
  // 0, never beats a version text of 0 or more.
  return serverVersion > ReadDecimal(versionText);
}

int64_t AnnouncedLength(std::string_view answer) {
  constexpr std::string_view kKey = "Content-Length:";
  const std::size_t key = answer.find(kKey);
  if (key == std::string_view::npos) return 0;
  std::string_view value = answer.substr(key + kKey.size());
  // Without a closing CR LF, find gives npos and substr keeps everything to the end of the answer.
  value = value.substr(0, value.find("\r\n"));
  return std::max<int64_t>(ReadNumber(value), 0);
}

int ProgressPosition(uint64_t received, uint64_t announced) {
  if (announced == 0) return 0;
  // Received bytes include the header block but the announced length does not, so the quotient can
  // pass 100 and is capped below. For example, 1200 of 1000 gives 120, shown as 100.
  const double position = static_cast<double>(received) * 100.0 / static_cast<double>(announced);
  return RoundHalfEven(std::min(position, 100.0));
}

int CenteredOffset(int outer, int inner) {
  // The subtraction is done in double because the difference of two ints can overflow. Sizes 100
  // and 95 give 2.5, rounded to 2; 100 and 93 give 3.5, rounded to 4.
  return RoundHalfEven((static_cast<double>(outer) - static_cast<double>(inner)) / 2.0);
}

std::string_view DownloadReceiver::Take(std::string_view chunk) {
  if (Finished()) return {};
  if (!inBody_) {
    // The empty line may straddle two chunks, so it is looked for in the whole block so far,
    // starting where the previous search could not yet have seen it.
    const std::size_t from = header_.size() < 3 ? 0 : header_.size() - 3;
    // This cannot wrap below zero: a header that fills the limit plus the empty line without a
    // match sets headerTooLong_, and Finished() then returns before this point.
    const std::size_t room = kHeaderBlockLimit + kEmptyLine.size() - header_.size();
    const std::size_t taken = std::min(chunk.size(), room);
    header_.append(chunk.substr(0, taken));
    responseLength_ += taken;
    const std::size_t split = header_.find(kEmptyLine, from);
    if (split == std::string::npos || split > kHeaderBlockLimit) {
      if (header_.size() >= kHeaderBlockLimit + kEmptyLine.size()) headerTooLong_ = true;
      return {};
    }
    inBody_ = true;
    // What followed the empty line is body; the rest of the chunk comes after it.
    const std::size_t bodyStart = split + kEmptyLine.size();
    const std::size_t inHeader = header_.size() - bodyStart;
    // Body bytes that were counted with the header are taken out, then only those within the
    // announced length are added back. With a 100-byte header, 20 body bytes and 10 announced, the
    // count goes 120, 100, 110.
    responseLength_ -= inHeader;
    header_.erase(0, bodyStart);
    std::string rest = std::move(header_);
    rest.append(chunk.substr(taken));
    // From here on header_ holds the first piece of the body, because the returned view needs
    // storage that outlives this call.
    header_ = std::move(rest);
    const uint64_t keep = std::min<uint64_t>(header_.size(), announced_);
    header_.resize(static_cast<std::size_t>(keep));
    responseLength_ += keep;
    bodyLength_ = keep;
    return header_;
  }
  // Finished() was false, so bodyLength_ is below announced_ and the subtraction cannot wrap.
  const uint64_t keep = std::min<uint64_t>(chunk.size(), announced_ - bodyLength_);
  bodyLength_ += keep;
  responseLength_ += keep;
  return chunk.substr(0, static_cast<std::size_t>(keep));
}

}  // namespace grainbox
