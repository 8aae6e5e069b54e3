// Telling a copy that the package manager keeps from one that may replace itself.
#include "update/package_managed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/scratch_folder.h"

namespace grainbox {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using testing::WriteText;

TEST(PackageManagedTest, ThePackageManagersTreeIsUsrWithoutUsrLocal) {
  const struct {
    const char* path;
    bool managed;
  } cases[] = {
      {"/usr/games/grainbox", true},        {"/usr/bin/grainbox", true},
      {"/usr/lib/grainbox/grainbox", true}, {"/usr/local/games/grainbox", false},
      {"/usr/local/bin/grainbox", false},   {"/usr", false},
      {"/usrx/games/grainbox", false},      {"/opt/grainbox/grainbox", false},
      {"/home/u/grainbox/grainbox", false}, {"usr/games/grainbox", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LiesInPackageManagersTree(c.path), c.managed) << c.path;
  }
}

class DpkgListsTest : public ::testing::Test {
 protected:
  DpkgListsTest() {
    fs::create_directories(info_);
    WriteText(info_ / "grainbox.list", "/.\n/opt\n/opt/gb\n/opt/gb/grainbox\n");
    WriteText(info_ / "other.list", "/.\n/srv\n/srv/tool\n");
    // Only the .list files name a package's paths; the others hold sums and scripts.
    WriteText(info_ / "other.md5sums", "0123  /srv/game/grainbox\n/srv/game/grainbox\n");
  }
  ScratchFolder scratch_;
  const fs::path info_ = scratch_ / "info";
};

TEST_F(DpkgListsTest, OnlyAWholeLineOfAListFileCounts) {
  EXPECT_TRUE(DpkgListsFile("/opt/gb/grainbox", info_));
  EXPECT_TRUE(DpkgListsFile("/srv/tool", info_));
  EXPECT_FALSE(DpkgListsFile("/opt/gb/grain", info_));
  EXPECT_FALSE(DpkgListsFile("/opt/gb/grainbox.old", info_));
  EXPECT_FALSE(DpkgListsFile("/srv/game/grainbox", info_));
  EXPECT_FALSE(DpkgListsFile("/opt/gb/grainbox", scratch_ / "missing"));
}

TEST_F(DpkgListsTest, AnExecutableIsJudgedByItsPathAndByTheFileItResolvesTo) {
  // Unlisted copies in a folder of their own replace themselves.
  const fs::path copy = scratch_ / "grainbox";
  WriteText(copy, "program");
  EXPECT_FALSE(IsPackageManaged(copy, info_));

  // Listed by dpkg, by the path given or, through a link, by the file it names.
  WriteText(info_ / "copy.list", copy.string() + "\n");
  EXPECT_TRUE(IsPackageManaged(copy, info_));
  const fs::path link = scratch_ / "link-to-copy";
  fs::create_symlink(copy, link);
  EXPECT_TRUE(IsPackageManaged(link, info_));

  // A link in a folder of its own to a program below /usr is the package manager's program.
  const fs::path system = scratch_ / "link-to-system";
  fs::create_symlink("/usr/bin/env", system);
  EXPECT_TRUE(IsPackageManaged(system, scratch_ / "missing"));
}

}  // namespace
}  // namespace grainbox
