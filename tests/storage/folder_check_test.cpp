// The start's look at a folder: what can serve and, for what cannot, why.
#include "storage/folder_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/scratch_folder.h"

namespace grainbox {
namespace {

using testing::ScratchFolder;
using testing::WriteText;

// Checks the text FolderProblem gives for a folder and a use, where an empty text means that the
// folder can serve. The first test makes a folder, a file and a link in a scratch folder and runs
// a table of paths and uses over them. The second takes the write bit from a folder and asks again
// for each use. The texts are compared whole, so a change of wording fails here.
TEST(FolderCheckTest, TellsWhyAFolderCannotServe) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "dir");
  WriteText(folder / "file", "x");
  std::filesystem::create_directory_symlink(folder / "dir", folder / "link");
  struct Case {
    const char* path;
    FolderUse use;
    const char* problem;
  };
  const Case cases[] = {
      {"dir", FolderUse::Written, ""},
      {"dir", FolderUse::Read, ""},
      {"link", FolderUse::Written, ""},
      {"file", FolderUse::Written, "it is not a folder"},
      {"file", FolderUse::Read, "it is not a folder"},
      {"missing", FolderUse::Written, "it does not exist and could not be made"},
      {"missing", FolderUse::Read, "it does not exist and could not be made"},
      {"missing", FolderUse::MadeOnWrite, ""},
      {"dir/missing", FolderUse::MadeOnWrite, ""},
      {"file/missing", FolderUse::MadeOnWrite,
       "it cannot be made in \"*\", since it is not a folder"},
  };
  for (const Case& c : cases) {
    std::string expected = c.problem;
    // The scratch path is known only at run time, so "*" stands for the path of "file"; rows
    // without a star are compared as they are.
    if (const auto star = expected.find('*'); star != std::string::npos) {
      expected.replace(star, 1, (folder / "file").string());
    }
    EXPECT_EQ(FolderProblem(folder / c.path, c.use), expected) << c.path;
  }
}

TEST(FolderCheckTest, AFolderThatCannotBeWrittenServesOnlyForReading) {
  if (geteuid() == 0) GTEST_SKIP() << "the permission bits do not bind root";
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "dir");
  // Read and search rights stay, so only writing fails.
  std::filesystem::permissions(
      folder / "dir", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_EQ(FolderProblem(folder / "dir", FolderUse::Written),
            "it cannot be written: Permission denied");
  EXPECT_EQ(FolderProblem(folder / "dir", FolderUse::Read), "");
  // The missing folder is not blamed itself: the text names the folder it would be made in, with
  // that folder's own problem.
  EXPECT_EQ(FolderProblem(folder / "dir/shots", FolderUse::MadeOnWrite),
            "it cannot be made in \"" + (folder / "dir").string() +
                "\", since it cannot be written: Permission denied");
  std::filesystem::permissions(folder / "dir", std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace grainbox
