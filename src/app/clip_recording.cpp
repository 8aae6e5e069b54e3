// The running game's clips.
#include "app/clip_recording.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/screenshots.h"

namespace grainbox {
namespace {

// Records the playfield as a clip whose time runs only while the game's cycles advance. Start
// creates the file, hands it to a recorder and queues the first frame at time 0; OnFrame adds a
// frame for each change of the cycle number; Finish closes the recording, puts the file in place
// and words the outcome. Finish gives up the recorder, so it must be the last call, and OnFrame
// must not follow it.
constexpr int64_t kNsPerMs = 1000000;

// A limit in whole minutes (else seconds) or MiB (else bytes), as it was set.
std::string LimitText(ClipEnd end, ClipLimits limits) {
  // 300000 ms reads "5 minutes", but 90000 ms is no whole number of minutes and reads "90 s".
  if (end == ClipEnd::Length) {
    const std::string length = limits.maxMs % 60000 == 0
                                   ? std::to_string(limits.maxMs / 60000) + " minutes"
                                   : std::to_string(limits.maxMs / 1000) + " s";
    return "it ended by itself at its limit of " + length;
  }
  const std::string size = limits.maxBytes % (1u << 20) == 0
                               ? std::to_string(limits.maxBytes >> 20) + " MiB"
                               : std::to_string(limits.maxBytes) + " bytes";
  return "it ended by itself before passing its limit of " + size;
}

}  // namespace

std::string ClipFileName(const std::tm& local, int sequence) {
  // The screenshot's name with the clip's extension.
  std::string name = ScreenshotFileName(local, sequence);
  // Relies on the screenshot's name ending in a four-character extension, which is cut off
  // whatever it is.
  return name.substr(0, name.size() - std::string_view(".png").size()) + ".webp";
}

std::unique_ptr<ClipRecording> ClipRecording::Start(const std::filesystem::path& folder,
                                                    const std::tm& local, int32_t width,
                                                    int32_t height, const uint32_t* pixels,
                                                    std::ptrdiff_t stride, int64_t cycles,
                                                    int64_t nowNs, ClipLimits limits,
                                                    std::string& failure, ClipQueueFull whenFull) {
  // Checked before the file is created, so a refused size leaves nothing on the disk.
  if (width > kMaxClipSide || height > kMaxClipSide) {
    failure =
        "the playfield is larger than a clip's " + std::to_string(kMaxClipSide) + " pixels a side";
    return nullptr;
  }
  std::unique_ptr<ClipFile> file = ClipFile::Create(folder, ClipFileName(local, 1), true, failure);
  if (!file) return nullptr;
  auto recorder = std::make_unique<ClipRecorder>(width, height, std::move(file), limits, whenFull);
  // The first frame must be queued for the recording to count as started; otherwise the recorder
  // is finished at once to learn the reason, with a general text if it gives none.
  if (recorder->Ended() || recorder->Add(pixels, stride, 0) != ClipRecorder::Offer::Queued) {
    failure = recorder->Finish(0).failure;
    if (failure.empty()) failure = "the clip could not begin";
    return nullptr;
  }
  return std::unique_ptr<ClipRecording>(
      new ClipRecording(local, limits, std::move(recorder), cycles, nowNs));
}

ClipRecording::ClipRecording(const std::tm& local, ClipLimits limits,
                             std::unique_ptr<ClipRecorder> recorder, int64_t cycles, int64_t nowNs)
    : local_(local),
      limits_(limits),
      recorder_(std::move(recorder)),
      cycles_(cycles),
      presentedNs_(nowNs) {}

bool ClipRecording::OnFrame(const uint32_t* pixels, std::ptrdiff_t stride, int64_t cycles,
                            int64_t nowNs) {
  // A clock that steps backwards counts as no time, so frame times never decrease.
  const int64_t sincePresented = std::max<int64_t>(nowNs - presentedNs_, 0);
  presentedNs_ = nowNs;
  // The presentation time has already moved on, so a pause adds nothing to the clip. With a
  // repaint at 20 ms and the next cycle at 35 ms, the clock advances by 15 ms, not 35.
  if (cycles == cycles_) return recorder_->Ended();
  cycles_ = cycles;
  clockNs_ += sincePresented;
  lastStepNs_ = sincePresented;
  // The sum is kept in nanoseconds and cut to milliseconds only here, so the cuts do not add up:
  // three steps of 16.7 ms give 50 ms, not 48. Only an ended recorder returns true; a frame that
  // was not queued for another reason lets the clip go on.
  return recorder_->Add(pixels, stride, clockNs_ / kNsPerMs) == ClipRecorder::Offer::Ended;
}

ClipRecording::Outcome ClipRecording::Finish(int64_t intervalMs) {
  Outcome outcome;
  outcome.limits = limits_;
  // No later frame tells how long the last one stays, so it gets the length of the step before it,
  // or the game's interval if no step took any time.
  const int64_t lastNs = lastStepNs_ > 0 ? lastStepNs_ : intervalMs * kNsPerMs;
  outcome.summary = recorder_->Finish((clockNs_ + lastNs) / kNsPerMs);
  if (outcome.summary.end != ClipEnd::Failed) {
    // The name is made anew from the start time for whichever sequence number is asked for. The
    // failure text must be read before the recorder is released below.
    outcome.path = recorder_->File().PlaceAsNew(
        [this](int sequence) { return ClipFileName(local_, sequence); });
    outcome.saved = !outcome.path.empty();
    if (!outcome.saved) outcome.summary.failure = recorder_->File().Failure();
  }
  // The temporary file goes with the recorder when it was not put in place.
  recorder_.reset();
  outcome.message = ClipEndMessage(outcome);
  return outcome;
}

std::string ClipEndMessage(const ClipRecording::Outcome& outcome) {
  if (!outcome.saved) return "Clip not saved: " + outcome.summary.failure;
  const ClipSummary& summary = outcome.summary;
  char length[32];
  std::snprintf(length, sizeof length, "%.1f s", static_cast<double>(summary.lengthMs) / 1000);
  std::string message = "Clip saved as " + outcome.path.string() + " (" +
                        std::to_string(summary.frames) +
                        (summary.frames == 1 ? " frame, " : " frames, ") + length + ")";
  if (summary.dropped > 0) {
    message += "; " + std::to_string(summary.dropped) +
               (summary.dropped == 1 ? " frame was" : " frames were") +
               " dropped because the encoder fell behind";
  }
  // Only an end by a limit is explained; LimitText treats whatever is not Length as a size.
  if (summary.end == ClipEnd::Length || summary.end == ClipEnd::Size) {
    message += "; " + LimitText(summary.end, outcome.limits);
  }
  return message;
}

}  // namespace grainbox
