// Telling a copy that the package manager keeps from one that may replace itself.
#include "update/package_managed.h"

#include <gtest/gtest.h>

#include <filesystem>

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

// These ask this machine's dpkg, which owns its own configuration and programs.
TEST(PackageManagedTest, DpkgIsAskedForTheLiteralPath) {
  EXPECT_TRUE(DpkgOwnsFile("/etc/dpkg/dpkg.cfg"));
  EXPECT_TRUE(DpkgOwnsFile("/usr/bin/dpkg-query"));
  // Wildcards in a path are its own characters, never a pattern that matches another file.
  EXPECT_FALSE(DpkgOwnsFile("/usr/bin/dpkg-quer?"));
  EXPECT_FALSE(DpkgOwnsFile("/etc/dpkg/*.cfg"));
  ScratchFolder scratch;
  WriteText(scratch / "grainbox", "program");
  EXPECT_FALSE(DpkgOwnsFile(scratch / "grainbox"));
}

TEST(PackageManagedTest, AnExecutableIsJudgedByItsPathAndByTheFileItResolvesTo) {
  ScratchFolder scratch;
  // An unowned copy in a folder of its own replaces itself.
  const fs::path copy = scratch / "grainbox";
  WriteText(copy, "program");
  EXPECT_FALSE(IsPackageManaged(copy));
  // A file dpkg owns outside /usr, and links to it or to a program below /usr, are the package
  // manager's.
  EXPECT_TRUE(IsPackageManaged("/etc/dpkg/dpkg.cfg"));
  fs::create_symlink("/etc/dpkg/dpkg.cfg", scratch / "link-to-owned");
  EXPECT_TRUE(IsPackageManaged(scratch / "link-to-owned"));
  fs::create_symlink("/usr/bin/env", scratch / "link-to-system");
  EXPECT_TRUE(IsPackageManaged(scratch / "link-to-system"));
}

}  // namespace
}  // namespace grainbox
