// grainbox-tool record: every frame of the clip, decoded by libwebp, is what `render` draws of
// `run` after as many cycles, pixel for pixel, and lasts 25 ms; pictures equal in a row share one
// frame whose length is theirs together.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/clip_decode.h"
#include "support/scratch_folder.h"

namespace grainbox::testing {
namespace {

struct RecordCase {
  const char* name;
  const char* newArguments;  // for `new`, after --out
  const char* mixing;
  int cycles;
  int frames;  // in the file
};

class ClipToolTest : public ::testing::TestWithParam<RecordCase> {
 protected:
  void Tool(const std::string& arguments) {
    const std::string command = std::string(GRAINBOX_TOOL) + " " + arguments + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  std::string At(const std::string& name) { return (scratch / name).string(); }

  ScratchFolder scratch;
};

TEST_P(ClipToolTest, EachFrameIsTheRenderedRunOfAsManyCycles) {
  const RecordCase& c = GetParam();
  const std::string cycleArguments =
      std::string(" --client 160x300 --seed 11 --mixing ") + c.mixing;
  Tool("new --grid 160x120 --client 160x300 " + std::string(c.newArguments) + " --out " +
       At("start.gam"));
  Tool("record " + At("start.gam") + " --cycles " + std::to_string(c.cycles) + cycleArguments +
       " --out " + At("clip.webp"));
  const DecodedClip clip = DecodeClip(scratch / "clip.webp");
  ASSERT_TRUE(clip.valid);
  EXPECT_EQ(clip.width, 160);
  EXPECT_EQ(clip.height, 120);
  ASSERT_EQ(static_cast<int>(clip.frames.size()), c.frames);
  EXPECT_EQ(clip.frames.back().endMs, 25 * (c.cycles + 1));

  for (int k = 0; k <= c.cycles; ++k) {
    Tool("run " + At("start.gam") + " --cycles " + std::to_string(k) + cycleArguments + " --out " +
         At("run.gam"));
    Tool("render " + At("run.gam") + " --out " + At("run.png"));
    const QImage rendered =
        QImage(QString::fromStdString(At("run.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(rendered.width(), 160);
    ASSERT_EQ(rendered.height(), 120);
    const DecodedFrame* frame = FrameAt(clip, 25 * k);
    ASSERT_NE(frame, nullptr) << "cycle " << k;
    if (c.frames == c.cycles + 1) {
      EXPECT_EQ(frame->startMs, 25 * k);
      EXPECT_EQ(frame->endMs, 25 * (k + 1));
    }
    for (int y = 0; y < 120; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(rendered.constScanLine(y));
      for (int x = 0; x < 160; ++x) {
        ASSERT_EQ(frame->pixels[static_cast<std::size_t>(y) * 160 + x], row[x])
            << "cycle " << k << " at " << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Record, ClipToolTest,
    ::testing::Values(RecordCase{"SpoutsPouring", "", "1", 14, 15},
                      RecordCase{"SpoutsPouringWithoutMixing", "", "0", 6, 7},
                      // Nothing moves: every picture is the first, one frame of them all.
                      RecordCase{"NothingMoves", "--empty", "1", 4, 1}),
    [](const ::testing::TestParamInfo<RecordCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grainbox::testing
