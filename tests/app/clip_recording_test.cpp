// The running game's clips: a presented frame becomes a picture only after cycles ran, a pause
// neither adds pictures nor lengthens one, the file takes the first free name of the clip's start
// in the screenshots folder, and what the caption says at the end, saved or not.
#include "app/clip_recording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/clip_decode.h"
#include "support/scratch_folder.h"

namespace grainbox::testing {
namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 6;
constexpr int64_t kMs = 1000000;  // nanoseconds

std::tm Moment() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 31;
  t.tm_hour = 23;
  t.tm_min = 59;
  t.tm_sec = 58;
  return t;
}

// A picture of one colour, as the playfield holds it (0x00RRGGBB).
std::vector<uint32_t> Plain(uint32_t colour) {
  return std::vector<uint32_t>(kWidth * kHeight, colour);
}

std::unique_ptr<ClipRecording> StartWith(const std::filesystem::path& folder, uint32_t colour,
                                         ClipLimits limits = kGameClipLimits) {
  std::string failure;
  auto clip = ClipRecording::Start(folder, Moment(), kWidth, kHeight, Plain(colour).data(), kWidth,
                                   100, 0, limits, failure, ClipQueueFull::Wait);
  EXPECT_TRUE(clip) << failure;
  return clip;
}

TEST(ClipRecording, APauseAddsNoPictureAndNoTimeAndAStepAddsOne) {
  ScratchFolder scratch;
  auto clip = StartWith(scratch.Path(), 0x000001);
  EXPECT_FALSE(clip->OnFrame(Plain(0x000002).data(), kWidth, 101, 25 * kMs));
  // Paused: frames go on being presented, and an edit shows in them, but no cycle ran.
  EXPECT_FALSE(clip->OnFrame(Plain(0x000099).data(), kWidth, 101, 50 * kMs));
  EXPECT_FALSE(clip->OnFrame(Plain(0x000099).data(), kWidth, 101, 4000 * kMs));
  // A single step 20 ms after the last presented frame, then running again.
  EXPECT_FALSE(clip->OnFrame(Plain(0x000003).data(), kWidth, 102, 4020 * kMs));
  EXPECT_FALSE(clip->OnFrame(Plain(0x000004).data(), kWidth, 103, 4050 * kMs));
  const ClipRecording::Outcome outcome = clip->Finish(25);
  ASSERT_TRUE(outcome.saved) << outcome.message;
  EXPECT_EQ(outcome.path, scratch / "grainbox-2026-12-31-23-59-58.webp");
  EXPECT_EQ(outcome.message, "Clip saved as " + outcome.path.string() + " (4 frames, 0.1 s)");

  const DecodedClip decoded = DecodeClip(outcome.path);
  ASSERT_EQ(decoded.frames.size(), 4u);
  const std::vector<std::vector<int>> expected = {
      {0, 25, 1}, {25, 45, 2}, {45, 75, 3}, {75, 105, 4}};
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(decoded.frames[k].startMs, expected[k][0]) << k;
    EXPECT_EQ(decoded.frames[k].endMs, expected[k][1]) << k;
    EXPECT_EQ(decoded.frames[k].pixels[0], 0xFF000000u | static_cast<uint32_t>(expected[k][2]))
        << k;
  }
}

TEST(ClipRecording, AClipOfOnePictureLastsOneIntervalAndTakesAFreeName) {
  ScratchFolder scratch;
  WriteText(scratch / "grainbox-2026-12-31-23-59-58.webp", "an older clip");
  std::filesystem::create_symlink(scratch / "elsewhere",
                                  scratch / "grainbox-2026-12-31-23-59-58-2.webp");
  auto clip = StartWith(scratch.Path(), 0x123456);
  EXPECT_FALSE(clip->OnFrame(Plain(0x654321).data(), kWidth, 100, 30 * kMs));
  const ClipRecording::Outcome outcome = clip->Finish(40);
  ASSERT_TRUE(outcome.saved) << outcome.message;
  EXPECT_EQ(outcome.path, scratch / "grainbox-2026-12-31-23-59-58-3.webp");
  EXPECT_EQ(ReadText(scratch / "grainbox-2026-12-31-23-59-58.webp"), "an older clip");
  EXPECT_FALSE(std::filesystem::exists(scratch / "elsewhere"));
  const DecodedClip decoded = DecodeClip(outcome.path);
  ASSERT_EQ(decoded.frames.size(), 1u);
  EXPECT_EQ(decoded.frames[0].endMs, 40);
  EXPECT_EQ(decoded.frames[0].pixels[0], 0xFF123456u);
}

TEST(ClipRecording, EndsByItselfAtItsLimitAndSaysSo) {
  ScratchFolder scratch;
  auto clip = StartWith(scratch.Path(), 1, {2000, kGameClipLimits.maxBytes});
  int64_t cycles = 100;
  int64_t now = 0;
  bool ended = false;
  while (!ended && now < 5000 * kMs) {
    ++cycles;
    now += 25 * kMs;
    ended = clip->OnFrame(Plain(static_cast<uint32_t>(cycles)).data(), kWidth, cycles, now);
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(now, 2000 * kMs);
  const ClipRecording::Outcome outcome = clip->Finish(25);
  ASSERT_TRUE(outcome.saved) << outcome.message;
  EXPECT_EQ(outcome.summary.lengthMs, 2000);
  EXPECT_NE(outcome.message.find(" (80 frames, 2.0 s); it ended by itself at its limit of 2 s"),
            std::string::npos)
      << outcome.message;
}

TEST(ClipRecording, AFailedWriteIsToldAndLeavesNoFile) {
  ScratchFolder scratch;
  const std::filesystem::path folder = scratch / "screenshots";
  auto clip = StartWith(folder, 1);
  EXPECT_FALSE(clip->OnFrame(Plain(2).data(), kWidth, 101, 25 * kMs));
  std::filesystem::remove_all(folder);  // the folder is gone before the clip ends
  const ClipRecording::Outcome outcome = clip->Finish(25);
  EXPECT_FALSE(outcome.saved);
  EXPECT_EQ(outcome.message.rfind("Clip not saved: " + folder.string(), 0), 0u) << outcome.message;
  EXPECT_FALSE(std::filesystem::exists(folder));

  // A folder that cannot be made: the clip does not begin, and says why.
  WriteText(scratch / "base", "a file where the folder should be");
  std::string failure;
  EXPECT_FALSE(ClipRecording::Start(scratch / "base" / "screenshots", Moment(), kWidth, kHeight,
                                    Plain(1).data(), kWidth, 0, 0, kGameClipLimits, failure));
  EXPECT_NE(failure.find("base"), std::string::npos) << failure;
  EXPECT_EQ(EntryNames(scratch.Path()), std::vector<std::string>{"base"});
}

}  // namespace
}  // namespace grainbox::testing
