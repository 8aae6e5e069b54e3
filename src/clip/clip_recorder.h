// A clip recorded while the game runs: the window's thread hands over pictures, a worker thread
// encodes them behind a bounded queue, and pictures that find the queue full are dropped, so that
// a slow encoder never holds up the game.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clip/clip_encoder.h"
#include "clip/clip_file.h"

namespace grainbox {

// Where a recording stops by itself.
struct ClipLimits {
  int64_t maxMs;      // the clip's length
  uint64_t maxBytes;  // the file's size
};

// The queue holds at most this many pictures and this many bytes of them (but always one), so a
// 1920 x 1080 playfield queues 3 pictures (24 MiB) and a 3840 x 2160 one 2 (64 MiB).
inline constexpr int kClipQueuePictures = 3;
inline constexpr std::size_t kClipQueueBytes = 64u << 20;

enum class ClipEnd {
  ByRequest,  // Finish was called before any limit
  Length,     // the clip reached ClipLimits::maxMs
  Size,       // one more segment would have passed ClipLimits::maxBytes
  Failed,     // the encoder or the file failed
};

// What a picture that finds the queue full does: it is dropped (the running game, which must
// never wait for the encoder), or it waits for a place (whoever must keep every picture).
enum class ClipQueueFull { Drop, Wait };

struct ClipSummary {
  int64_t pictures = 0;  // pictures encoded
  int64_t dropped = 0;   // pictures that found the queue full
  int64_t frames = 0;    // frames in the file (equal pictures in a row share one)
  int64_t lengthMs = 0;  // the clip's length
  uint64_t bytes = 0;
  ClipEnd end = ClipEnd::ByRequest;
  std::string failure;  // for ClipEnd::Failed
};

class ClipRecorder {
 public:
  // Records width x height pictures into `file` (empty) with `limits`; the worker starts now.
  ClipRecorder(int32_t width, int32_t height, std::unique_ptr<ClipFile> file, ClipLimits limits,
               ClipQueueFull whenFull = ClipQueueFull::Drop, int level = kClipLevel);
  // Stops the worker without finishing the clip; the temporary file goes with the recorder
  // unless it was put in place.
  ~ClipRecorder();
  ClipRecorder(const ClipRecorder&) = delete;
  ClipRecorder& operator=(const ClipRecorder&) = delete;

  enum class Offer { Queued, Dropped, Ended };
  // A picture of the playfield (width x height words 0x00RRGGBB, `stride` words from one row to
  // the next) shown from `timeMs`, milliseconds since the clip's first picture and never earlier
  // than the one before. Copied now, with the alpha byte set, into a free place of the queue;
  // Dropped when there is none (or, with ClipQueueFull::Wait, waits for one). Ended once the clip
  // reached a limit or failed: the caller then finishes it. One thread only.
  Offer Add(const uint32_t* pixels, std::ptrdiff_t stride, int64_t timeMs);
  // The clip stopped taking pictures by itself (a limit, a failure). Any thread.
  bool Ended() const;
  // Encodes what is queued, ends the clip at `endMs` (or where a limit ended it), writes the rest
  // of the file and stops the worker. The file is then whole unless the summary says Failed.
  ClipSummary Finish(int64_t endMs);
  // The file, for putting it in place after Finish.
  ClipFile& File() { return *file_; }

 private:
  struct Job {
    std::size_t buffer;
    int64_t timeMs;
  };
  void Work();

  int32_t width_;
  int32_t height_;
  std::unique_ptr<ClipFile> file_;
  ClipLimits limits_;
  ClipQueueFull whenFull_;
  ClipEncoder encoder_;  // the worker's alone while it runs
  std::vector<std::vector<uint32_t>> buffers_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;   // the worker: a picture queued, or the finish
  std::condition_variable freed_;  // Add: a buffer free again, or the clip ended
  std::deque<Job> queue_;          // pictures waiting for the worker, oldest first
  std::vector<std::size_t> free_;  // buffers neither queued nor being encoded
  bool finishing_ = false;         // Finish was called: encode what is queued, then stop
  int64_t endMs_ = 0;
  bool ended_ = false;  // a limit or a failure: no more pictures
  ClipEnd end_ = ClipEnd::ByRequest;
  int64_t lastMs_ = 0;   // the newest picture's time (window's thread)
  int64_t dropped_ = 0;  // window's thread
  bool finished_ = false;
  std::thread worker_;
};

}  // namespace grainbox
