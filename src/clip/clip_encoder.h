// Frames of the playfield to a lossless animated WebP file, encoded by libwebp's animation
// encoder and written to the file as the clip goes on, so that memory stays bounded however
// long the clip runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "clip/clip_file.h"

struct WebPAnimEncoder;

namespace grainbox {

// How hard the encoder works: libwebp's lossless preset levels, 0 (fastest) to 9 (smallest).
// On an aged 1920 x 1080 pile, where every frame changes a million pixels, level 1 takes twice
// level 0's time for 1.4 % fewer bytes, and level 0 alone comes near a frame per timer tick; on a
// fresh game level 1 halves frames that are small anyway (5 KB at level 0). bench/clip_bench.cpp
// measures them.
inline constexpr int kFastestClipLevel = 0;
inline constexpr int kClipLevel = 0;

// The encoder works in segments of this many frames: each is assembled on its own and its frames
// appended to the file, and the next begins with a whole picture. Memory holds one segment's
// encoded frames at most.
inline constexpr int kClipSegmentFrames = 64;

// The most a WebP file's RIFF size field can tell, less a margin for the last chunk's header.
inline constexpr uint64_t kMaxWebPFileBytes = 0xFFFFFFFFull - 64;
// A WebP frame is at most 16,384 pixels a side.
inline constexpr int32_t kMaxClipSide = 16384;

class ClipEncoder {
 public:
  // A clip of width x height pictures (1 ... kMaxClipSide each) into `file`, which must be empty,
  // of at most `maxBytes` bytes (at most kMaxWebPFileBytes); the file's header is written now.
  ClipEncoder(int32_t width, int32_t height, ClipFile& file, uint64_t maxBytes,
              int level = kClipLevel);
  ~ClipEncoder();
  ClipEncoder(const ClipEncoder&) = delete;
  ClipEncoder& operator=(const ClipEncoder&) = delete;

  // A picture of width x height words 0xFFRRGGBB (opaque; row by row, top row first), shown
  // from `timeMs`, milliseconds since the clip's start, no earlier than the previous picture's.
  // A picture equal to the one before lengthens that one instead of making a frame. False when
  // it was not taken: the clip has reached its size (SizeReached()) or failed (Failure()).
  [[nodiscard]] bool Add(const uint32_t* argb, int64_t timeMs);
  // The last picture lasts until `endMs`; the rest of the file is written. False when the clip
  // failed; a clip that reached its size is still whole up to where it stopped.
  [[nodiscard]] bool Finish(int64_t endMs);

  // Pictures taken by Add.
  int64_t Pictures() const { return pictures_; }
  // Frames in the file so far (equal pictures in a row share one).
  int64_t Frames() const { return frames_; }
  // The clip stopped taking pictures: one more segment would have made it larger than maxBytes.
  bool SizeReached() const { return sizeReached_; }
  // Where the clip stops when it reached its size: the start of the segment left out.
  int64_t StoppedAtMs() const { return stoppedAtMs_; }
  const std::string& Failure() const { return failure_; }

 private:
  bool StartSegment(int64_t timeMs);
  bool EndSegment(int64_t endMs);
  bool Fail(std::string reason);

  int32_t width_;
  int32_t height_;
  ClipFile& file_;
  uint64_t maxBytes_;
  int level_;
  WebPAnimEncoder* encoder_ = nullptr;  // the segment under way
  int segmentPictures_ = 0;
  int64_t segmentStartMs_ = 0;
  int64_t lastMs_ = 0;
  int64_t pictures_ = 0;
  int64_t frames_ = 0;
  uint32_t formatFlags_ = 0;  // the VP8X flags of every segment so far
  bool sizeReached_ = false;
  int64_t stoppedAtMs_ = 0;
  bool finished_ = false;
  std::string failure_;
};

}  // namespace grainbox
