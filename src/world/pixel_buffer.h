// The playfield's image: W and H as two 32-bit words, then W x H pixel values 0x00RRGGBB, row
// after row from the top, no padding. The pixel grid is this block's pixel part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/huge_pages.h"

namespace grainbox {

class PixelBuffer {
 public:
  PixelBuffer(int32_t width, int32_t height)
      : words_(kHeaderWords + static_cast<std::size_t>(width > 0 ? width : 0) *
                                  static_cast<std::size_t>(height > 0 ? height : 0)) {
    words_[0] = static_cast<uint32_t>(width > 0 ? width : 0);
    words_[1] = static_cast<uint32_t>(height > 0 ? height : 0);
  }

  int32_t Width() const { return static_cast<int32_t>(words_[0]); }
  int32_t Height() const { return static_cast<int32_t>(words_[1]); }
  std::size_t PixelCount() const { return words_.size() - kHeaderWords; }

  uint32_t* Pixels() { return words_.data() + kHeaderWords; }
  const uint32_t* Pixels() const { return words_.data() + kHeaderWords; }

  // The whole block, header included: 8 + 4 * W * H bytes.
  const uint32_t* Data() const { return words_.data(); }
  std::size_t SizeInBytes() const { return words_.size() * sizeof(uint32_t); }

 private:
  static constexpr std::size_t kHeaderWords = 2;
  std::vector<uint32_t, HugePageAllocator<uint32_t>> words_;
};

}  // namespace grainbox
