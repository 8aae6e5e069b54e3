// Screenshot files: named by the local date and time, a suffix for later pictures of the same
// second, never written over an existing file or through a link; and the keys that take them.
#include "app/screenshots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/extra_keys.h"
#include "support/scratch_folder.h"

namespace grainbox::testing {
namespace {

std::tm Moment(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(ScreenshotName, IsTheDateAndTimeWithZerosAndASuffixFromTheSecondPictureOn) {
  const std::tm t = Moment(2026, 12, 1, 9, 5, 3);
  EXPECT_EQ(ScreenshotFileName(t, 1), "grainbox-2026-12-01-09-05-03.png");
  EXPECT_EQ(ScreenshotFileName(t, 2), "grainbox-2026-12-01-09-05-03-2.png");
  EXPECT_EQ(ScreenshotFileName(Moment(2027, 1, 31, 23, 59, 59), 10),
            "grainbox-2027-01-31-23-59-59-10.png");
  EXPECT_EQ(ScreenshotFolder("/games/here"), std::filesystem::path("/games/here/screenshots"));
}

TEST(ScreenshotWrite, MakesTheFolderAndNeverReplacesAFileOrFollowsALink) {
  ScratchFolder scratch;
  const std::filesystem::path folder = ScreenshotFolder(scratch / "base");
  const std::tm t = Moment(2026, 12, 21, 21, 5, 33);
  const std::vector<unsigned char> first = {1, 2, 3};
  const std::vector<unsigned char> second = {4, 5};

  const ScreenshotResult a = WriteScreenshot(folder, t, first);
  ASSERT_TRUE(a.Ok()) << a.failure;
  EXPECT_EQ(a.path, folder / "grainbox-2026-12-21-21-05-33.png");
  // A link where the second name would go is passed over, and what it points to stays.
  std::filesystem::create_symlink(scratch / "elsewhere",
                                  folder / "grainbox-2026-12-21-21-05-33-2.png");
  const ScreenshotResult b = WriteScreenshot(folder, t, second);
  ASSERT_TRUE(b.Ok()) << b.failure;
  EXPECT_EQ(b.path, folder / "grainbox-2026-12-21-21-05-33-3.png");

  EXPECT_EQ(ReadBytes(a.path), first);
  EXPECT_EQ(ReadBytes(b.path), second);
  EXPECT_FALSE(std::filesystem::exists(scratch / "elsewhere"));
}

TEST(ScreenshotWrite, AFolderThatCannotBeMadeIsAReasonNotAFile) {
  ScratchFolder scratch;
  WriteText(scratch / "base", "a file where the folder should be");
  const ScreenshotResult result =
      WriteScreenshot(ScreenshotFolder(scratch / "base"), Moment(2026, 1, 1, 0, 0, 0), {});
  EXPECT_FALSE(result.Ok());
  EXPECT_NE(result.failure.find("base"), std::string::npos) << result.failure;
}

TEST(ExtraKeys, NoneIsAnAcceleratorsKey) {
  for (const ExtraKeyBinding& extra : kExtraKeys) {
    for (const Accelerator& accelerator : Accelerators()) {
      EXPECT_NE(extra.keys, accelerator.keys);
    }
  }
}

}  // namespace
}  // namespace grainbox::testing
