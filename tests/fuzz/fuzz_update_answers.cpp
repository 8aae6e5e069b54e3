// Fuzzes the reading of update server answers: the version, the announced length, and the split
// of a download answer into its header block and the kept body, whatever pieces it arrives in.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/update_protocol.h"

namespace {

using namespace grainbox;

std::string Receive(DownloadReceiver& receiver, std::string_view answer, std::size_t piece) {
  std::string file;
  for (std::size_t at = 0; at < answer.size() && !receiver.Finished(); at += piece) {
    file.append(receiver.Take(answer.substr(at, piece)));
  }
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the announced length and the size of the pieces.
  const uint64_t announced = 1 + data[0] * 16u;
  const std::size_t piece = 1 + data[1] % 64u;
  const std::string_view answer(reinterpret_cast<const char*>(data) + 2, size - 2);

  // Only the first characters of a version answer count.
  const double version = ServerVersion(answer);
  const double cut = ServerVersion(answer.substr(0, std::min(answer.size(), kTextLimit)));
  if (!(version == cut || (version != version && cut != cut))) std::abort();
  (void)IsNewerVersion(version, "5.2");
  if (AnnouncedLength(answer) < 0) std::abort();

  // The kept body is the bytes after the first empty line within the header limit, cut to the
  // announced length, however the answer was split.
  std::string expected;
  const std::size_t split = answer.find("\r\n\r\n");
  if (split != std::string_view::npos && split <= kHeaderBlockLimit) {
    expected = std::string(answer.substr(split + 4, announced));
  }
  DownloadReceiver whole(announced);
  DownloadReceiver pieces(announced);
  if (Receive(whole, answer, answer.size() + 1) != expected) std::abort();
  if (Receive(pieces, answer, piece) != expected) std::abort();
  if (whole.ResponseLength() != pieces.ResponseLength()) std::abort();
  if (pieces.BodyLength() > announced) std::abort();
  const int position = ProgressPosition(pieces.ResponseLength(), announced);
  if (position < 0 || position > 100) std::abort();
  return 0;
}
