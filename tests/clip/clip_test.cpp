// Pictures to a clip file: the frames decode to the pictures at their times across the
// encoder's segments, equal pictures share a frame, the size and length limits end a clip with a
// whole file, a full queue drops pictures and counts them, and the file is put in place without
// replacing anything or leaving a broken file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "clip/clip_encoder.h"
#include "clip/clip_file.h"
#include "clip/clip_recorder.h"
#include "storage/file_io.h"
#include "support/clip_decode.h"
#include "support/scratch_folder.h"

namespace grainbox::testing {
namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// A picture as the playfield holds it (0x00RRGGBB): black, a grey bar, and a square of noise
// whose place and content follow `step`, so that each step changes a rectangle of its own (at odd
// columns and rows too).
std::vector<uint32_t> Picture(int width, int height, int step, double noise = 1.0) {
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
  for (int x = 0; x < width; ++x)
    pixels[static_cast<std::size_t>(height - 1) * width + x] = 0x808080;
  std::mt19937 engine(static_cast<uint32_t>(step));
  const int side = std::max(1, static_cast<int>(std::min(width, height) * noise / 3));
  const int left = (step * 7) % std::max(1, width - side);
  const int top = (step * 5) % std::max(1, height - side - 1);
  for (int y = top; y < top + side; ++y) {
    for (int x = left; x < left + side; ++x) {
      pixels[static_cast<std::size_t>(y) * width + x] = engine() & 0xFFFFFF;
    }
  }
  return pixels;
}

std::vector<uint32_t> Opaque(std::vector<uint32_t> pixels) {
  for (uint32_t& pixel : pixels) pixel |= kOpaque;
  return pixels;
}

std::unique_ptr<ClipFile> NewFile(const std::filesystem::path& folder) {
  std::string failure;
  auto file = ClipFile::Create(folder, "clip.webp", true, failure);
  EXPECT_TRUE(file) << failure;
  return file;
}

struct Shown {
  std::vector<uint32_t> pixels;  // opaque
  int timeMs;
};

// Every picture is what the decoded clip shows at its time.
void ExpectShows(const DecodedClip& clip, const std::vector<Shown>& shown) {
  ASSERT_TRUE(clip.valid);
  for (std::size_t k = 0; k < shown.size(); ++k) {
    const DecodedFrame* frame = FrameAt(clip, shown[k].timeMs);
    ASSERT_NE(frame, nullptr) << "picture " << k << " at " << shown[k].timeMs << " ms";
    ASSERT_TRUE(frame->pixels == shown[k].pixels) << "picture " << k;
  }
}

TEST(ClipEncoder, FramesDecodeToThePicturesAtTheirTimesAcrossSegments) {
  ScratchFolder scratch;
  constexpr int kWidth = 67;
  constexpr int kHeight = 41;
  auto file = NewFile(scratch.Path());
  ClipEncoder encoder(kWidth, kHeight, *file, kMaxWebPFileBytes);
  std::vector<Shown> shown;
  int time = 0;
  int distinct = 0;
  for (int k = 0; k < 2 * kClipSegmentFrames + 9; ++k) {
    // Every seventh picture repeats the one before, and the times are uneven.
    const int step = k % 7 == 6 ? k - 1 : k;
    distinct += step == k;
    shown.push_back({Opaque(Picture(kWidth, kHeight, step)), time});
    ASSERT_TRUE(encoder.Add(shown.back().pixels.data(), time)) << encoder.Failure();
    time += 10 + (k % 3) * 7;
  }
  ASSERT_TRUE(encoder.Finish(time)) << encoder.Failure();
  ASSERT_TRUE(file->PlaceReplacing(scratch / "clip.webp")) << file->Failure();

  const DecodedClip clip = DecodeClip(scratch / "clip.webp");
  EXPECT_EQ(clip.width, kWidth);
  EXPECT_EQ(clip.height, kHeight);
  ASSERT_NO_FATAL_FAILURE(ExpectShows(clip, shown));
  EXPECT_EQ(clip.frames.back().endMs, time);
  // A repeated picture lengthens its predecessor, except where a segment begins with it.
  EXPECT_EQ(static_cast<int64_t>(clip.frames.size()), encoder.Frames());
  EXPECT_LE(encoder.Frames(), distinct + 2);
  EXPECT_EQ(encoder.Pictures(), static_cast<int64_t>(shown.size()));
  EXPECT_EQ(EntryNames(scratch.Path()), std::vector<std::string>{"clip.webp"});
}

TEST(ClipEncoder, StopsBeforeTheSegmentThatWouldPassItsSize) {
  ScratchFolder scratch;
  constexpr int kSide = 64;
  auto file = NewFile(scratch.Path());
  // The first segment changes little, the second is noise all over: it cannot fit.
  ClipEncoder encoder(kSide, kSide, *file, 60000);
  std::vector<Shown> kept;
  int k = 0;
  for (; k < 3 * kClipSegmentFrames; ++k) {
    const bool quiet = k < kClipSegmentFrames;
    std::vector<uint32_t> picture = Opaque(Picture(kSide, kSide, k, quiet ? 0.05 : 3.0));
    if (!encoder.Add(picture.data(), 10 * k)) break;
    if (quiet) kept.push_back({std::move(picture), 10 * k});
  }
  EXPECT_TRUE(encoder.SizeReached());
  EXPECT_TRUE(encoder.Failure().empty()) << encoder.Failure();
  EXPECT_EQ(k, 2 * kClipSegmentFrames);  // refused when the noisy segment was to be written
  EXPECT_EQ(encoder.StoppedAtMs(), 10 * kClipSegmentFrames);
  ASSERT_TRUE(encoder.Finish(10 * k)) << encoder.Failure();
  ASSERT_TRUE(file->PlaceReplacing(scratch / "clip.webp"));
  EXPECT_LE(std::filesystem::file_size(scratch / "clip.webp"), 60000u);
  const DecodedClip clip = DecodeClip(scratch / "clip.webp");
  ASSERT_NO_FATAL_FAILURE(ExpectShows(clip, kept));
  EXPECT_EQ(clip.frames.back().endMs, 10 * kClipSegmentFrames);
}

TEST(ClipEncoder, AClipThatCannotBeMadeFailsWithAReason) {
  ScratchFolder scratch;
  {  // the first segment alone is larger than the limit
    auto file = NewFile(scratch.Path());
    ClipEncoder encoder(64, 64, *file, 2000);
    const std::vector<uint32_t> noise = Opaque(Picture(64, 64, 1, 3.0));
    ASSERT_TRUE(encoder.Add(noise.data(), 0));
    EXPECT_FALSE(encoder.Finish(25));
    EXPECT_NE(encoder.Failure().find("larger than its limit"), std::string::npos);
  }
  {  // a picture wider than a WebP frame can be
    auto file = NewFile(scratch.Path());
    ClipEncoder encoder(kMaxClipSide + 1, 2, *file, kMaxWebPFileBytes);
    EXPECT_NE(encoder.Failure().find("16384"), std::string::npos) << encoder.Failure();
    const std::vector<uint32_t> picture(2 * (kMaxClipSide + 1), kOpaque);
    EXPECT_FALSE(encoder.Add(picture.data(), 0));
  }
  // Files never put in place leave nothing behind.
  EXPECT_TRUE(EntryNames(scratch.Path()).empty());
}

TEST(ClipRecorder, DropsWhatFindsTheQueueFullAndCountsIt) {
  ScratchFolder scratch;
  constexpr int kWidth = 1920;
  constexpr int kHeight = 1080;
  ClipRecorder recorder(kWidth, kHeight, NewFile(scratch.Path()), {60000, kMaxWebPFileBytes});
  std::vector<Shown> queued;
  int64_t dropped = 0;
  int k = 0;
  // Handed over far faster than a whole playfield of noise is encoded.
  for (; k < 400 && (dropped < 3 || k < 10); ++k) {
    const std::vector<uint32_t> picture = Picture(kWidth, kHeight, k, 1.5);
    const auto offer = recorder.Add(picture.data(), kWidth, k);
    ASSERT_NE(offer, ClipRecorder::Offer::Ended);
    if (offer == ClipRecorder::Offer::Dropped) {
      ++dropped;
    } else {
      queued.push_back({Opaque(picture), k});
    }
  }
  const ClipSummary summary = recorder.Finish(k);
  ASSERT_EQ(summary.end, ClipEnd::ByRequest) << summary.failure;
  EXPECT_GE(dropped, 3);
  EXPECT_EQ(summary.dropped, dropped);
  EXPECT_EQ(summary.pictures, static_cast<int64_t>(queued.size()));
  ASSERT_TRUE(recorder.File().PlaceReplacing(scratch / "clip.webp"));
  const DecodedClip clip = DecodeClip(scratch / "clip.webp");
  EXPECT_EQ(static_cast<int64_t>(clip.frames.size()), summary.frames);
  // A dropped picture's time goes to the picture before it.
  ASSERT_NO_FATAL_FAILURE(ExpectShows(clip, queued));
}

TEST(ClipRecorder, EndsByItselfAtItsLength) {
  ScratchFolder scratch;
  ClipRecorder recorder(32, 24, NewFile(scratch.Path()), {100, kMaxWebPFileBytes});
  std::vector<Shown> shown;
  for (const int time : {0, 40, 80}) {
    const std::vector<uint32_t> picture = Picture(32, 24, time);
    ASSERT_EQ(recorder.Add(picture.data(), 32, time), ClipRecorder::Offer::Queued);
    shown.push_back({Opaque(picture), time});
  }
  EXPECT_FALSE(recorder.Ended());
  const std::vector<uint32_t> late = Picture(32, 24, 120);
  EXPECT_EQ(recorder.Add(late.data(), 32, 120), ClipRecorder::Offer::Ended);
  EXPECT_TRUE(recorder.Ended());
  const ClipSummary summary = recorder.Finish(5000);
  EXPECT_EQ(summary.end, ClipEnd::Length);
  EXPECT_EQ(summary.lengthMs, 100);
  EXPECT_EQ(summary.pictures, 3);
  ASSERT_TRUE(recorder.File().PlaceReplacing(scratch / "clip.webp"));
  const DecodedClip clip = DecodeClip(scratch / "clip.webp");
  ASSERT_NO_FATAL_FAILURE(ExpectShows(clip, shown));
  EXPECT_EQ(clip.frames.back().endMs, 100);
}

TEST(ClipRecorder, EndsByItselfAtItsSize) {
  ScratchFolder scratch;
  ClipRecorder recorder(64, 64, NewFile(scratch.Path()), {1 << 30, 100000});
  int time = 0;
  // The first segment changes little; the worker ends the clip once the second, noise all over,
  // would pass 100,000 bytes. A picture that finds the queue full is handed over again.
  while (!recorder.Ended() && time < 100000) {
    const std::vector<uint32_t> picture =
        Picture(64, 64, time, time < kClipSegmentFrames ? 0.05 : 3.0);
    if (recorder.Add(picture.data(), 64, time) == ClipRecorder::Offer::Dropped) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    ++time;
  }
  const ClipSummary summary = recorder.Finish(time);
  EXPECT_EQ(summary.end, ClipEnd::Size) << summary.failure;
  EXPECT_LE(summary.bytes, 100000u);
  EXPECT_EQ(summary.lengthMs, kClipSegmentFrames);
  ASSERT_TRUE(recorder.File().PlaceReplacing(scratch / "clip.webp"));
  const DecodedClip clip = DecodeClip(scratch / "clip.webp");
  ASSERT_FALSE(clip.frames.empty());
  EXPECT_EQ(clip.frames.back().endMs, summary.lengthMs);
}

std::string Named(int sequence) {
  return sequence == 1 ? "clip.webp" : "clip-" + std::to_string(sequence) + ".webp";
}

TEST(ClipFile, TakesTheFirstFreeNameAndNeverReplacesAFileOrFollowsALink) {
  ScratchFolder scratch;
  WriteText(scratch / "clip.webp", "an older clip");
  std::filesystem::create_symlink(scratch / "elsewhere", scratch / "clip-2.webp");
  auto file = NewFile(scratch.Path());
  ASSERT_TRUE(file->Append(std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(file->PlaceAsNew(Named), scratch / "clip-3.webp") << file->Failure();
  EXPECT_EQ(ReadText(scratch / "clip.webp"), "an older clip");
  EXPECT_FALSE(std::filesystem::exists(scratch / "elsewhere"));
  EXPECT_EQ(ReadBytes(scratch / "clip-3.webp"), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(EntryNames(scratch.Path()),
            (std::vector<std::string>{"clip-2.webp", "clip-3.webp", "clip.webp"}));
}

// Another copy of the program that starts while this one records leaves the recording alone.
TEST(ClipFile, AnotherCopysStartLeavesARecordingAlone) {
  ScratchFolder scratch;
  auto file = NewFile(scratch.Path());
  ASSERT_TRUE(file->Append(std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(RemoveStaleTemporaryFiles(scratch.Path(),
                                      [](const std::string& target) {
                                        return std::filesystem::path(target).extension() == ".webp";
                                      }),
            0);
  EXPECT_EQ(file->PlaceAsNew(Named), scratch / "clip.webp") << file->Failure();
  EXPECT_EQ(ReadBytes(scratch / "clip.webp"), (std::vector<unsigned char>{1, 2, 3}));
}

TEST(ClipFile, AFolderGoneIsAReasonAndLeavesNoFile) {
  ScratchFolder scratch;
  const std::filesystem::path folder = scratch / "screenshots";
  auto file = NewFile(folder);
  ASSERT_TRUE(file->Append(std::vector<unsigned char>{1}));
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(file->PlaceAsNew(Named).empty());
  EXPECT_NE(file->Failure().find("screenshots"), std::string::npos) << file->Failure();
  EXPECT_FALSE(std::filesystem::exists(folder));

  std::string failure;
  WriteText(scratch / "file", "not a folder");
  EXPECT_FALSE(ClipFile::Create(scratch / "file" / "screenshots", "clip.webp", true, failure));
  EXPECT_NE(failure.find("file"), std::string::npos) << failure;
}

}  // namespace
}  // namespace grainbox::testing
