// The update server's conversation without the sockets: the request bytes, the reading of the
// version and size answers, and the bounds that a download must keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "update/update_config.h"

namespace grainbox {

// The version and size answers are read until the server closes or this many bytes arrived.
inline constexpr std::size_t kAnswerLimit = 4096;
// Only this many characters of the version answer are looked at, as the URLs and the host are
// cut to this length.
inline constexpr std::size_t kTextLimit = 259;
// The largest download body accepted: far above any build of the program, far below what would
// strain the machine. A larger announced length fails at once; no more is ever read or written.
inline constexpr uint64_t kDownloadCeiling = uint64_t{128} << 20;
// The download's header block must end within this many bytes; beyond it the answer counts as
// one without an empty line, whose file is empty.
inline constexpr std::size_t kHeaderBlockLimit = std::size_t{64} << 10;

// The URLs of one executable's update files and the files beside the executable.
struct UpdateFiles {
  std::string versionUrl;          // base URL + lower-cased base name + ".ver", at most kTextLimit
  std::string downloadUrl;         // base URL + lower-cased base name + ".new", at most kTextLimit
  std::filesystem::path download;  // executable's folder + base name + ".new"
  // Where the download is written while it arrives; it becomes `download` only once verified,
  // so that an interrupted or rejected download never leaves a ".new" behind.
  std::filesystem::path partial;
};

// The base name is the executable's file name without its extension.
UpdateFiles MakeUpdateFiles(const UpdateConfig& config, const std::filesystem::path& executable);

// "GET  " url "  HTTP/1.0" and three CR LF pairs.
std::string VersionRequest(std::string_view url);
// "HEAD  " url "  HTTP/1.0" and three CR LF pairs.
std::string SizeRequest(std::string_view url);
// "GET " url " HTTP/1.0" and two CR LF pairs.
std::string DownloadRequest(std::string_view url);

// The decimal number at the front of `text` after leading blanks (sign, digits, fraction,
// exponent), 0 when there is none or it lies beyond a double's range.
double ReadDecimal(std::string_view text);

// The version that the body of a version answer begins with, looking only at the answer's first
// kTextLimit characters; 0 when they hold no CR LF CR LF or no number follows it.
[[nodiscard]] double ServerVersion(std::string_view answer);

// Whether the server's version is above the running one's version text; both are decimal numbers,
// so 5.10 is below 5.2.
bool IsNewerVersion(double serverVersion, std::string_view versionText);

// The number after the first "Content-Length:" (exactly this case) up to the next CR LF, read by
// the program's number rule; 0 when the text does not occur. A negative length also gives 0.
[[nodiscard]] int64_t AnnouncedLength(std::string_view answer);

// The progress bar's position after `received` bytes of the answer (header block included) of
// an announced length, kept within 0 ... 100.
int ProgressPosition(uint64_t received, uint64_t announced);

// Where a box of size `inner` starts inside one of size `outer` to sit in its middle: half the
// difference, halves rounded to the even neighbour.
int CenteredOffset(int outer, int inner);

// Splits a download answer as it arrives into its header block, which is dropped, and the body,
// which is kept up to the announced length. Bytes after that are never taken.
class DownloadReceiver {
 public:
  explicit DownloadReceiver(uint64_t announced) : announced_(announced) {}

  // Takes the next bytes of the answer and returns those that belong to the file (a view into
  // `chunk` or into the receiver, valid until the next call).
  std::string_view Take(std::string_view chunk);

  // No more bytes are wanted: the body reached the announced length, or the header block
  // outgrew kHeaderBlockLimit.
  bool Finished() const { return bodyLength_ >= announced_ || headerTooLong_; }
  // Bytes taken so far, the header block included: the progress and the "empty answer" test.
  uint64_t ResponseLength() const { return responseLength_; }
  uint64_t BodyLength() const { return bodyLength_; }

 private:
  uint64_t announced_;
  uint64_t responseLength_ = 0;
  uint64_t bodyLength_ = 0;
  bool inBody_ = false;
  bool headerTooLong_ = false;
  std::string header_;  // the header block so far, until its empty line arrives
};

}  // namespace grainbox
