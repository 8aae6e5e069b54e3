// What a write or a delete of a file came to.
#pragma once

#include <string>

namespace grainbox {

// The reason a write or a delete failed, as the system words it ("No space left on device",
// "Read-only file system", "Is a directory"), or nothing when it worked.
struct [[nodiscard]] WriteResult {
  std::string failure;

  bool Ok() const { return failure.empty(); }
  explicit operator bool() const { return Ok(); }
};

}  // namespace grainbox
