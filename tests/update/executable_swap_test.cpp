// Swapping the verified download in for the running executable.
#include "update/executable_swap.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch_folder.h"

namespace grainbox {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::WriteText;

// Runs the swap on real files in a scratch folder, where the running executable and the new file
// differ in text and mode, so the end state shows which file went where. The tests that swap plan
// from the executable's path and then look at the names left behind. One of them passes its own
// rename function to make a chosen move fail.
class ExecutableSwap : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText(executable_, "version 5.2");
    fs::permissions(executable_, fs::perms(0755));
    WriteText(folder_ / "grainbox.new", "version 5.3");
    fs::permissions(folder_ / "grainbox.new", fs::perms(0600));
  }
  testing::ScratchFolder folder_;
  const fs::path executable_ = folder_ / "grainbox";
};

TEST_F(ExecutableSwap, PlanNamesTheThreeFiles) {
  const SwapPlan plan = PlanSwap("/opt/Grain Box/GrainBox.bin");
  EXPECT_EQ(plan.current, "/opt/Grain Box/GrainBox.bin");
  EXPECT_EQ(plan.previous, "/opt/Grain Box/GrainBox.bin.old");
  // The new file's name replaces ".bin" with ".new", while the previous one appends ".old" to the
  // full name.
  EXPECT_EQ(plan.fresh, "/opt/Grain Box/GrainBox.new");
}

TEST_F(ExecutableSwap, NewFileTakesThePlaceAndThePermissions) {
  // A leftover from an earlier swap must give way to version 5.2 and not block the first move.
  WriteText(folder_ / "grainbox.old", "version 5.1");
  ASSERT_TRUE(SwapExecutables(PlanSwap(executable_)));
  EXPECT_EQ(ReadText(executable_), "version 5.3");
  EXPECT_EQ(fs::status(executable_).permissions(), fs::perms(0755));
  EXPECT_EQ(ReadText(folder_ / "grainbox.old"), "version 5.2");
  EXPECT_FALSE(fs::exists(folder_ / "grainbox.new"));
}

TEST_F(ExecutableSwap, FailedSecondMoveBringsThePreviousFileBack) {
  int moves = 0;
  const RenameFile failSecond = [&](const fs::path& from, const fs::path& to) {
    // The second move is refused after the running file has gone aside, so the third has to bring
    // it back.
    if (++moves == 2) return false;
    fs::rename(from, to);
    return true;
  };
  EXPECT_FALSE(SwapExecutables(PlanSwap(executable_), failSecond));
  EXPECT_EQ(moves, 3);
  EXPECT_EQ(ReadText(executable_), "version 5.2");
  EXPECT_FALSE(fs::exists(folder_ / "grainbox.old"));
}

TEST_F(ExecutableSwap, WithoutANewFileNothingMoves) {
  fs::remove(folder_ / "grainbox.new");
  EXPECT_FALSE(SwapExecutables(PlanSwap(executable_)));
  EXPECT_EQ(ReadText(executable_), "version 5.2");
  EXPECT_FALSE(fs::exists(folder_ / "grainbox.old"));
}

}  // namespace
}  // namespace grainbox
