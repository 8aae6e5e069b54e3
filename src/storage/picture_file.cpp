// Bounded, non-blocking reading of picture files.
#include "storage/picture_file.h"

#include <algorithm>
#include <utility>

#include "storage/bounded_read.h"

namespace grainbox {

// Reads a picture through the general bounded reader and translates its refusal into a picture
// status; whatever is not translated keeps the default, Unreadable.
PictureFileBytes ReadPictureFile(const std::filesystem::path& path, int64_t maxBytes) {
  // A negative limit becomes 0 first, as the cast would turn it into a huge one.
  BoundedRead read =
      ReadBoundedFile(path, static_cast<std::size_t>(std::max<int64_t>(maxBytes, 0)));
  PictureFileBytes result;
  switch (read.refusal) {
    case ReadRefusal::None:
      if (read.status == ReadStatus::Read) {
        result.status = PictureReadStatus::Read;
        result.bytes = std::move(read.bytes);
      }
      break;
    case ReadRefusal::NotRegular:
      result.status = PictureReadStatus::NotARegularFile;
      break;
    case ReadRefusal::TooLarge:
      result.status = PictureReadStatus::TooLarge;
      break;
    case ReadRefusal::Failed:
      break;
  }
  return result;
}

}  // namespace grainbox
