// Pictures read for the playfield: the toolbar thumbnails and the scaled picture that a
// double-click stamps. Decoding is Qt's (every format its image plugins read, SVG included);
// this header itself needs no Qt.
//
// Every decode works on the file's bytes in memory (read by ReadPictureFile: never blocking, at
// most kMaxPictureFileBytes), refuses an SVG document that refers to anything but itself
// (SvgIsSelfContained), and is given up, as undecodable, once it has run for its time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "world/image_stamp.h"

class QImage;

namespace grainbox {

// Decoded pictures are refused above this size before any pixel is decoded, so a small file that
// claims 50,000 x 50,000 pixels costs nothing. A load holds at most twice this much: the decoded
// picture and its conversion to premultiplied 32-bit pixels.
inline constexpr int32_t kPictureMemoryLimitMiB = 128;
// A scaled picture is never made whole (only what lands on the grid is computed), but the search
// of the piled-up overhang may visit all of it: above this many pixels it is refused.
inline constexpr int64_t kMaxScaledPixels = int64_t{1} << 27;

inline constexpr int32_t kIconSide = 24;
// A thumbnail is made from at most this many decoded pixels when the decoder cannot shrink the
// picture while decoding (JPEG and SVG can, the others decode every pixel): a 24 x 24 icon is not
// worth inflating a 5000 x 5000 picture that a 70 KB file can hold. The picture still stamps.
inline constexpr int64_t kMaxThumbnailSourcePixels = int64_t{4096} * 4096;
// How long one picture may take to decode. Most decoders are stopped at their next read once it
// has passed; the rest (SVG) finish, and their result is thrown away.
inline constexpr std::chrono::milliseconds kPictureDecodeTime{2000};

// When a decode is given up: at `deadline`, or as soon as `*cancel` (if given) becomes true.
struct DecodeBudget {
  std::chrono::steady_clock::time_point deadline;
  const std::atomic<bool>* cancel = nullptr;

  // kPictureDecodeTime from now.
  static DecodeBudget FromNow(const std::atomic<bool>* cancel = nullptr) {
    return {std::chrono::steady_clock::now() + kPictureDecodeTime, cancel};
  }
  bool Spent() const {
    return std::chrono::steady_clock::now() >= deadline ||
           (cancel != nullptr && cancel->load(std::memory_order_relaxed));
  }
};

// A picture scaled to Width() x Height() and drawn onto black: pixel (i, j) is the nearest
// source pixel, its transparent part blended onto black. The pixels are computed when fetched.
class ScaledImage final : public StampSource {
 public:
  ScaledImage();
  ~ScaledImage() override;
  ScaledImage(ScaledImage&&) noexcept;
  ScaledImage& operator=(ScaledImage&&) noexcept;

  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  void Fetch(int32_t i0, int32_t j0, int32_t cols, int32_t rows, uint32_t* out) const override;

 private:
  friend ScaledImage LoadScaledImage(const std::filesystem::path& path, float scale,
                                     const DecodeBudget& budget);
  struct Source;
  std::unique_ptr<Source> source_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

// The picture file at `scale`: each side the source side times `scale`, to the nearest integer
// with halves to even. 0 x 0 when the file is not a readable picture (or is too large, see the
// limits above), takes longer than its budget, or a side rounds to 0.
ScaledImage LoadScaledImage(const std::filesystem::path& path, float scale,
                            const DecodeBudget& budget = DecodeBudget::FromNow());

// A 24 x 24 thumbnail of the picture file (fitted, proportions kept, on transparency), or a null
// image when it cannot be decoded within the limits and the budget. Safe on any thread.
QImage LoadImageIcon(const std::filesystem::path& path,
                     const DecodeBudget& budget = DecodeBudget::FromNow());

}  // namespace grainbox
