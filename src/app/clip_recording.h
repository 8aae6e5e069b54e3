// A clip of the running game: which presented frames become its pictures and when, where its
// file goes, and what the window says about it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "clip/clip_recorder.h"

namespace grainbox {

// A clip ends by itself after 10 minutes, or before its file would pass 256 MiB: a pile mixing
// a million grains fills that in about 25 s, a new game in far more than 10 minutes.
inline constexpr ClipLimits kGameClipLimits{10 * 60 * 1000, 256u << 20};

// What the caption shows after its text while a clip records.
inline constexpr std::string_view kClipRecordingMark = "Recording a clip (F9 ends it)";

// "grainbox-YYYY-MM-DD-HH-MM-SS.webp" for the local time `local` the clip began, with "-2", "-3"
// ... before ".webp" for a later clip of the same second.
std::string ClipFileName(const std::tm& local, int sequence);

class ClipRecording {
 public:
  // A clip of width x height pictures into `folder` (made when missing), its first picture
  // `pixels` (0x00RRGGBB words, `stride` words a row), begun at the local time `local` and at
  // `nowNs` of a steady clock, after `cycles` cycles of the game. Null with `failure` set when no
  // file could be made for it.
  static std::unique_ptr<ClipRecording> Start(const std::filesystem::path& folder,
                                              const std::tm& local, int32_t width, int32_t height,
                                              const uint32_t* pixels, std::ptrdiff_t stride,
                                              int64_t cycles, int64_t nowNs, ClipLimits limits,
                                              std::string& failure,
                                              ClipQueueFull whenFull = ClipQueueFull::Drop);

  // A frame was presented, showing the game after `cycles` cycles, at `nowNs`. It becomes a
  // picture only when cycles ran since the clip's last picture, so a paused game adds none and a
  // single step adds one. The clip's clock runs with the real time between presented frames, but
  // only over the presentations in which cycles ran: a pause does not lengthen the picture before
  // it. True when the clip has ended by itself (a limit, a failure) and should be finished.
  bool OnFrame(const uint32_t* pixels, std::ptrdiff_t stride, int64_t cycles, int64_t nowNs);

  struct Outcome {
    bool saved = false;
    std::filesystem::path path;
    std::string message;  // for the caption: where the clip is, or why it is not
    ClipSummary summary;
    ClipLimits limits;  // the limits it recorded with
  };
  // Ends the clip: the last picture lasts as long as the one before it (one timer interval,
  // `intervalMs`, for a clip of one picture), the file is finished and given the first free
  // name for the clip's start (never replacing a file or following a link). Once only.
  Outcome Finish(int64_t intervalMs);

 private:
  ClipRecording(const std::tm& local, ClipLimits limits, std::unique_ptr<ClipRecorder> recorder,
                int64_t cycles, int64_t nowNs);

  std::tm local_;
  ClipLimits limits_;
  std::unique_ptr<ClipRecorder> recorder_;
  int64_t cycles_;          // the cycles of the clip's last picture
  int64_t presentedNs_;     // when the last frame was presented
  int64_t clockNs_ = 0;     // the clip's clock
  int64_t lastStepNs_ = 0;  // how far the clock went at its last picture
};

// The caption's note at a clip's end: "Clip saved as PATH", with the frames, and what ended it or
// what was dropped; or "Clip not saved: REASON".
std::string ClipEndMessage(const ClipRecording::Outcome& outcome);

}  // namespace grainbox
