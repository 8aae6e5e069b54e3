// The clip's encoder: libwebp's animation encoder over segments, and the animated WebP container
// around their frames.
#include "clip/clip_encoder.h"

#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

namespace grainbox {
namespace {

// The container, as the WebP format lays out an animation: "RIFF", the size of the rest, "WEBP";
// a VP8X chunk (flags, canvas width - 1, canvas height - 1); an ANIM chunk (background colour,
// loop count); then one ANMF chunk per frame. All numbers are little-endian.
constexpr uint64_t kRiffSizeOffset = 4;
constexpr uint64_t kFlagsOffset = 20;
constexpr std::size_t kHeaderBytes = 12 + 18 + 14;
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kFrameHeaderBytes = 16;  // an ANMF chunk's own fields before the image
constexpr uint32_t kMaxDuration = (1u << 24) - 1;

void Put16(std::vector<unsigned char>& out, uint32_t value) {
  out.push_back(static_cast<unsigned char>(value));
  out.push_back(static_cast<unsigned char>(value >> 8));
}
void Put24(std::vector<unsigned char>& out, uint32_t value) {
  Put16(out, value);
  out.push_back(static_cast<unsigned char>(value >> 16));
}
void Put32(std::vector<unsigned char>& out, uint32_t value) {
  Put24(out, value);
  out.push_back(static_cast<unsigned char>(value >> 24));
}
void PutTag(std::vector<unsigned char>& out, const char (&tag)[5]) {
  out.insert(out.end(), tag, tag + 4);
}

std::array<unsigned char, 4> Little32(uint32_t value) {
  return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
          static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

struct Demuxer {
  explicit Demuxer(const WebPData& data) : demux(WebPDemux(&data)) {}
  ~Demuxer() { WebPDemuxDelete(demux); }
  Demuxer(const Demuxer&) = delete;
  Demuxer& operator=(const Demuxer&) = delete;
  WebPDemuxer* demux;
};

}  // namespace

ClipEncoder::ClipEncoder(int32_t width, int32_t height, ClipFile& file, uint64_t maxBytes,
                         int level)
    : width_(width),
      height_(height),
      file_(file),
      maxBytes_(std::min(maxBytes, kMaxWebPFileBytes)),
      level_(level) {
  if (width < 1 || height < 1 || width > kMaxClipSide || height > kMaxClipSide) {
    Fail("a clip's picture is 1 to " + std::to_string(kMaxClipSide) + " pixels a side, not " +
         std::to_string(width) + " x " + std::to_string(height));
    return;
  }
  std::vector<unsigned char> header;
  header.reserve(kHeaderBytes);
  PutTag(header, "RIFF");
  Put32(header, 0);  // the size, written by Finish
  PutTag(header, "WEBP");
  PutTag(header, "VP8X");
  Put32(header, 10);
  Put32(header, ANIMATION_FLAG);  // the flags byte and three reserved ones; Finish adds the rest
  Put24(header, static_cast<uint32_t>(width - 1));
  Put24(header, static_cast<uint32_t>(height - 1));
  PutTag(header, "ANIM");
  Put32(header, 6);
  Put32(header, 0xFF000000);  // background: opaque black, in the byte order blue, green, red, alpha
  Put16(header, 0);           // loop for ever
  assert(header.size() == kHeaderBytes);
  if (!file_.Append(header)) Fail(file_.Failure());
}

ClipEncoder::~ClipEncoder() {
  WebPAnimEncoderDelete(encoder_);
}

bool ClipEncoder::Fail(std::string reason) {
  if (failure_.empty()) failure_ = std::move(reason);
  WebPAnimEncoderDelete(encoder_);
  encoder_ = nullptr;
  return false;
}

bool ClipEncoder::StartSegment(int64_t timeMs) {
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) return Fail("the WebP library does not match");
  // Key frames are left to the segments: each segment begins with a whole picture.
  options.anim_params.loop_count = 0;
  options.anim_params.bgcolor = 0xFF000000;
  encoder_ = WebPAnimEncoderNew(width_, height_, &options);
  if (encoder_ == nullptr) return Fail("out of memory for the clip's encoder");
  segmentPictures_ = 0;
  segmentStartMs_ = timeMs;
  return true;
}

bool ClipEncoder::Add(const uint32_t* argb, int64_t timeMs) {
  if (!failure_.empty() || sizeReached_ || finished_) return false;
  timeMs = std::max(timeMs, lastMs_);
  if (encoder_ != nullptr && segmentPictures_ >= kClipSegmentFrames) {
    if (!EndSegment(timeMs)) return false;
  }
  if (encoder_ == nullptr && !StartSegment(timeMs)) return false;

  WebPConfig config;
  if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, level_)) {
    return Fail("the WebP library does not match");
  }
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return Fail("the WebP library does not match");
  picture.use_argb = 1;
  picture.width = width_;
  picture.height = height_;
  // Only read: the encoder copies the picture into a canvas of its own.
  picture.argb = const_cast<uint32_t*>(argb);
  picture.argb_stride = width_;
  const int relative = static_cast<int>(timeMs - segmentStartMs_);
  if (!WebPAnimEncoderAdd(encoder_, &picture, relative, &config)) {
    return Fail(std::string("the picture could not be encoded: ") +
                WebPAnimEncoderGetError(encoder_));
  }
  ++segmentPictures_;
  ++pictures_;
  lastMs_ = timeMs;
  return true;
}

bool ClipEncoder::EndSegment(int64_t endMs) {
  endMs = std::max(endMs, lastMs_);
  WebPAnimEncoder* encoder = encoder_;
  encoder_ = nullptr;
  WebPData data;
  WebPDataInit(&data);
  const bool assembled =
      WebPAnimEncoderAdd(encoder, nullptr, static_cast<int>(endMs - segmentStartMs_), nullptr) &&
      WebPAnimEncoderAssemble(encoder, &data);
  std::string error = assembled ? std::string() : WebPAnimEncoderGetError(encoder);
  WebPAnimEncoderDelete(encoder);
  if (!assembled) return Fail("the clip could not be assembled: " + error);

  // The segment's frames as ANMF chunks, appended only when the whole segment fits.
  std::vector<unsigned char> chunks;
  int64_t frames = 0;
  bool readable = false;
  {
    const Demuxer demuxer(data);
    WebPIterator frame;
    if (demuxer.demux != nullptr && WebPDemuxGetFrame(demuxer.demux, 1, &frame)) {
      readable = true;
      const uint32_t flags = WebPDemuxGetI(demuxer.demux, WEBP_FF_FORMAT_FLAGS);
      // A segment of one frame comes back as a still picture, which has no duration of its own.
      const bool still = (flags & ANIMATION_FLAG) == 0;
      formatFlags_ |= flags & ALPHA_FLAG;
      do {
        if (frame.has_alpha) formatFlags_ |= ALPHA_FLAG;
        const int64_t duration = still ? endMs - segmentStartMs_ : frame.duration;
        PutTag(chunks, "ANMF");
        Put32(chunks, static_cast<uint32_t>(kFrameHeaderBytes + frame.fragment.size));
        Put24(chunks, static_cast<uint32_t>(frame.x_offset / 2));
        Put24(chunks, static_cast<uint32_t>(frame.y_offset / 2));
        Put24(chunks, static_cast<uint32_t>(frame.width - 1));
        Put24(chunks, static_cast<uint32_t>(frame.height - 1));
        Put24(chunks, static_cast<uint32_t>(std::clamp<int64_t>(duration, 0, kMaxDuration)));
        chunks.push_back(static_cast<unsigned char>(
            (frame.blend_method == WEBP_MUX_NO_BLEND ? 2 : 0) |
            (frame.dispose_method == WEBP_MUX_DISPOSE_BACKGROUND ? 1 : 0)));
        // The fragment is the frame's image chunks, headers and padding included.
        chunks.insert(chunks.end(), frame.fragment.bytes,
                      frame.fragment.bytes + frame.fragment.size);
        if (chunks.size() % 2 != 0) chunks.push_back(0);
        ++frames;
      } while (WebPDemuxNextFrame(&frame));
      WebPDemuxReleaseIterator(&frame);
    }
  }
  WebPDataClear(&data);
  if (!readable) return Fail("the encoder's segment could not be read back");
  if (file_.Size() + chunks.size() > maxBytes_) {
    sizeReached_ = true;
    stoppedAtMs_ = segmentStartMs_;
    return false;
  }
  if (!file_.Append(chunks)) return Fail(file_.Failure());
  frames_ += frames;
  return true;
}

bool ClipEncoder::Finish(int64_t endMs) {
  if (finished_) return failure_.empty();
  finished_ = true;
  if (!failure_.empty()) return false;
  if (encoder_ != nullptr && !EndSegment(endMs) && !failure_.empty()) return false;
  if (frames_ == 0) {
    return Fail(sizeReached_ ? "the clip's first pictures alone are larger than its limit"
                             : "the clip has no picture");
  }
  const uint64_t riffSize = file_.Size() - kChunkHeaderBytes;
  const unsigned char flags = static_cast<unsigned char>(ANIMATION_FLAG | formatFlags_);
  if (!file_.Overwrite(kRiffSizeOffset, Little32(static_cast<uint32_t>(riffSize))) ||
      !file_.Overwrite(kFlagsOffset, std::span(&flags, 1))) {
    return Fail(file_.Failure());
  }
  return true;
}

}  // namespace grainbox
