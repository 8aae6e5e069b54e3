// A clip file decoded with libwebp's own animation decoder, for comparing frames with pictures.
#pragma once

#include <webp/demux.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace grainbox::testing {

struct DecodedFrame {
  std::vector<uint32_t> pixels;  // the whole canvas, 0xAARRGGBB
  int startMs = 0;
  int endMs = 0;
};

struct DecodedClip {
  bool valid = false;
  int width = 0;
  int height = 0;
  std::vector<DecodedFrame> frames;
};

inline DecodedClip DecodeClip(const std::vector<unsigned char>& bytes) {
  DecodedClip clip;
  WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return clip;
  options.color_mode = MODE_BGRA;  // in memory blue, green, red, alpha: 0xAARRGGBB words
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) return clip;
  WebPAnimInfo info;
  if (WebPAnimDecoderGetInfo(decoder, &info)) {
    clip.valid = true;
    clip.width = static_cast<int>(info.canvas_width);
    clip.height = static_cast<int>(info.canvas_height);
    int previous = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
      uint8_t* canvas = nullptr;
      int timestamp = 0;  // when the frame ends
      if (!WebPAnimDecoderGetNext(decoder, &canvas, &timestamp)) {
        clip.valid = false;
        break;
      }
      DecodedFrame frame;
      frame.pixels.resize(static_cast<std::size_t>(clip.width) * clip.height);
      std::memcpy(frame.pixels.data(), canvas, frame.pixels.size() * 4);
      frame.startMs = previous;
      frame.endMs = timestamp;
      previous = timestamp;
      clip.frames.push_back(std::move(frame));
    }
  }
  WebPAnimDecoderDelete(decoder);
  return clip;
}

inline DecodedClip DecodeClip(const std::filesystem::path& path) {
  return DecodeClip(ReadBytes(path));
}

// The frame shown at `timeMs`, or null past the end.
inline const DecodedFrame* FrameAt(const DecodedClip& clip, int timeMs) {
  for (const DecodedFrame& frame : clip.frames) {
    if (timeMs >= frame.startMs && timeMs < frame.endMs) return &frame;
  }
  return nullptr;
}

}  // namespace grainbox::testing
