// The safe replacement of a file against planted links and failures, the removal of stale
// temporary files, and the bounded read.
#include "storage/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace grainbox {
namespace {

using testing::EntryNames;
using testing::ReadText;
using testing::ScratchFolder;
using testing::WriteText;

// Runs the file helpers against real files, links, directories and a fifo, each test in a
// ScratchFolder of its own. Writing tests pass WriteFileSafely a callback that feeds a ByteSink
// and reports success; this helper is the plain case with a single write of the whole text.
// Afterwards the tests look at the folder itself, its names, contents and link status, as well as
// at the returned result. The same approach covers the removal of temporary files and reads
// limited to 10 bytes.
WriteResult SafeWrite(const std::filesystem::path& path, const std::string& text) {
  return WriteFileSafely(path,
                         [&](ByteSink& sink) { return sink.Write(text.data(), text.size()); });
}

// symlink_status describes the link itself, where status would follow it and describe the file it
// points to. A path that does not exist gives false.
bool IsLink(const std::filesystem::path& path) {
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path));
}

// Links planted in the folder of the file to be written, each pointing at a file outside it.
struct PlantedLinks {
  const char* name;
  std::vector<std::string> links;  // names in the folder
};

class PlantedLinkTest : public ::testing::TestWithParam<PlantedLinks> {};

TEST_P(PlantedLinkTest, NothingOutsideIsWrittenAndTheTargetBecomesAFile) {
  ScratchFolder scratch;
  const std::filesystem::path folder = scratch / "files";
  const std::filesystem::path outside = scratch / "outside";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(outside);
  std::vector<std::filesystem::path> victims;
  for (const std::string& link : GetParam().links) {
    // One victim for each link, with a text of its own, so a write that went through a link shows
    // up and can be told from the others.
    const std::filesystem::path victim = outside / (link + ".victim");
    WriteText(victim, "outside " + link);
    std::filesystem::create_symlink(victim, folder / link);
    victims.push_back(victim);
  }

  // Opening the target in the ordinary way would follow a planted link and overwrite the victim.
  // The checks below therefore require that the link itself has been replaced by a regular file.
  ASSERT_TRUE(SafeWrite(folder / "session.gam", "the new game"));
  EXPECT_FALSE(IsLink(folder / "session.gam"));
  EXPECT_EQ(ReadText(folder / "session.gam"), "the new game");
  for (std::size_t i = 0; i < victims.size(); ++i) {
    EXPECT_EQ(ReadText(victims[i]), "outside " + GetParam().links[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantedLinkTest,
                         ::testing::Values(PlantedLinks{"OldTemporaryName", {"session.gam.tmp"}},
                                           PlantedLinks{"Target", {"session.gam"}},
                                           PlantedLinks{"TargetAndTemporaryName",
                                                        {"session.gam", "session.gam.tmp"}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SafeWriteTest, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
  ScratchFolder folder;
  const auto path = folder / "grainbox.ini";
  WriteText(path, "old");
  // The callback hands over 7 bytes and then reports failure whatever the sink answered, so the
  // write breaks off after data has already been delivered, not before.
  const WriteResult result =
      WriteFileSafely(path, [](ByteSink& sink) { return sink.Write("partial", 7) && false; });
  EXPECT_FALSE(result);
  EXPECT_FALSE(result.failure.empty());
  EXPECT_EQ(ReadText(path), "old");
  EXPECT_EQ(EntryNames(folder.Path()), std::vector<std::string>{"grainbox.ini"});

  // Here the parent folder is missing, so nothing can be created; the failure text is expected to
  // be the system's own message for that error.
  EXPECT_EQ(SafeWrite(folder / "missing" / "grainbox.ini", "x").failure,
            "No such file or directory");
}

TEST(SafeWriteTest, LargeAndSmallWritesArriveInOrder) {
  ScratchFolder folder;
  const auto path = folder / "a.gam";
  // A large block between two 4-byte writes would arrive out of order if small writes were held
  // back while large ones went straight through. The write of 0 bytes must also report success, or
  // the chain of && would stop before the tail.
  const std::string big(300'000, 'b');
  ASSERT_TRUE(WriteFileSafely(path, [&](ByteSink& sink) {
    return sink.Write("head", 4) && sink.Write(big.data(), big.size()) && sink.Write("", 0) &&
           sink.Write("tail", 4);
  }));
  EXPECT_EQ(ReadText(path), "head" + big + "tail");
}

TEST(StaleTemporaryFilesTest, OnlyTheTemporaryFilesOfAcceptedTargetsGo) {
  ScratchFolder scratch;
  const std::filesystem::path folder = scratch / "files";
  std::filesystem::create_directories(folder);
  WriteText(scratch / "victim", "outside");
  const std::vector<std::string> stale = {"session.gam.tmp", "session.gam.tmp.Ab3dE9",
                                          "session.gam.tmp.linkXX"};
  // Each of these misses one condition: another target, the target itself, a suffix of three
  // characters instead of six, a character that is neither letter nor digit, a seventh character,
  // and a directory whose name would otherwise fit.
  const std::vector<std::string> kept = {"other.gam.tmp.Ab3dE9",    "session.gam",
                                         "session.gam.tmp.abc",     "session.gam.tmp.Ab3d!9",
                                         "session.gam.tmp.Ab3dE9x", "session.gam.tmp.folder"};
  for (const std::string& name : stale) {
    // The link has a matching name but leads outside the folder. Removal has to delete the link
    // and leave the victim's text alone, as the last check confirms.
    if (name.ends_with("linkXX")) {
      std::filesystem::create_symlink(scratch / "victim", folder / name);
    } else {
      WriteText(folder / name, "stale");
    }
  }
  for (const std::string& name : kept) {
    if (name.ends_with("folder")) {
      std::filesystem::create_directory(folder / name);
    } else {
      WriteText(folder / name, "kept");
    }
  }

  EXPECT_EQ(RemoveStaleTemporaryFiles(
                folder, [](const std::string& target) { return target == "session.gam"; }),
            3);
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(EntryNames(folder), expected);
  EXPECT_EQ(ReadText(scratch / "victim"), "outside");
}

struct BoundedReadCase {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
  ReadStatus status;
  // Holds the expected bytes when status is Read, otherwise the expected reason, which is empty
  // for a missing file.
  std::string bytesOrReason;
};

class BoundedReadTest : public ::testing::TestWithParam<BoundedReadCase> {};

TEST_P(BoundedReadTest, ReadsOnlyRegularFilesWithinTheLimit) {
  const BoundedReadCase& c = GetParam();
  ScratchFolder folder;
  const auto path = folder / "file";
  // The Missing case has no make function, and calling an empty std::function would throw.
  if (c.make) c.make(path);
  const BoundedRead read = ReadBoundedFile(path, 10);
  EXPECT_EQ(read.status, c.status);
  EXPECT_EQ(c.status == ReadStatus::Read ? read.bytes : read.reason, c.bytesOrReason);
  if (c.status != ReadStatus::Read) {
    EXPECT_TRUE(read.bytes.empty());
  }
}

// Ten bytes pass and eleven are refused, so the limit is inclusive. Opening a fifo for reading can
// block until a writer appears, and /dev/zero never ends, so both must be refused by file type.
// The links show that the judgement falls on what a link leads to: a dangling one counts as
// missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedReadTest,
    ::testing::Values(
        BoundedReadCase{"Missing", nullptr, ReadStatus::Missing, ""},
        BoundedReadCase{"Empty", [](const auto& path) { WriteText(path, ""); }, ReadStatus::Read,
                        ""},
        BoundedReadCase{"AtTheLimit", [](const auto& path) { WriteText(path, "0123456789"); },
                        ReadStatus::Read, "0123456789"},
        BoundedReadCase{"OverTheLimit", [](const auto& path) { WriteText(path, "0123456789A"); },
                        ReadStatus::Refused, "larger than 10 bytes"},
        BoundedReadCase{"Folder", [](const auto& path) { std::filesystem::create_directory(path); },
                        ReadStatus::Refused, "Is a directory"},
        BoundedReadCase{"Fifo", [](const auto& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
                        ReadStatus::Refused, "not a regular file"},
        BoundedReadCase{
            "LinkToDevZero",
            [](const auto& path) { std::filesystem::create_symlink("/dev/zero", path); },
            ReadStatus::Refused, "not a regular file"},
        BoundedReadCase{"DanglingLink",
                        [](const auto& path) { std::filesystem::create_symlink("nowhere", path); },
                        ReadStatus::Missing, ""},
        BoundedReadCase{"BelowAFile",
                        [](const auto& path) {
                          // The link leads through a regular file as if it were a folder. The
                          // system reports that with a different error from a plain missing name,
                          // yet the status must be the same.
                          WriteText(path.parent_path() / "plain", "x");
                          std::filesystem::create_symlink("plain/file", path);
                        },
                        ReadStatus::Missing, ""}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grainbox
