// The safe replacement of a file against planted links and failures, its system calls in their
// order, the removal of stale temporary files, and the bounded read.
#include "storage/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "storage/file_system.h"
#include "support/scratch_folder.h"

namespace grainbox {
namespace {

using testing::EntryNames;
using testing::ReadText;
using testing::ScratchFolder;
using testing::WriteText;

// Hands the whole text to the sink in one Write and passes the sink's answer on as the writer's
// own, so a refused write makes the whole replacement fail.
WriteResult SafeWrite(const std::filesystem::path& path, const std::string& text) {
  return WriteFileSafely(path,
                         [&](ByteSink& sink) { return sink.Write(text.data(), text.size()); });
}

// symlink_status looks at the entry itself. Following the link would report the file it points at,
// and a link to a plain file would pass for a plain file. A missing path gives false.
bool IsLink(const std::filesystem::path& path) {
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path));
}

// Links planted in the folder of the file to be written, each pointing at a file outside it.
struct PlantedLinks {
  // Becomes the ending of the test's name, so it may hold just letters, digits and underscores.
  const char* name;
  std::vector<std::string> links;  // names in the folder
};

class PlantedLinkTest : public ::testing::TestWithParam<PlantedLinks> {};

// Each link gets its own victim, whose text names the link, so a write that went through one of
// them shows up and tells which.
TEST_P(PlantedLinkTest, NothingOutsideIsWrittenAndTheTargetBecomesAFile) {
  ScratchFolder scratch;
  const std::filesystem::path folder = scratch / "files";
  const std::filesystem::path outside = scratch / "outside";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(outside);
  // Filled in the order of the links, so victims[i] belongs to links[i] in the closing loop.
  std::vector<std::filesystem::path> victims;
  for (const std::string& link : GetParam().links) {
    const std::filesystem::path victim = outside / (link + ".victim");
    WriteText(victim, "outside " + link);
    std::filesystem::create_symlink(victim, folder / link);
    victims.push_back(victim);
  }

  ASSERT_TRUE(SafeWrite(folder / "session.gam", "the new game"));
  // Comparing the text is not enough: a write through the link would read back the same. The entry
  // itself must have been replaced.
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

// Two ways to fail without a system call being faked: the writer gives up halfway, and the
// target's folder does not exist.
TEST(SafeWriteTest, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
  ScratchFolder folder;
  const auto path = folder / "grainbox.ini";
  WriteText(path, "old");
  // The seven bytes go to the sink and "&& false" then turns the answer into a failure, whatever
  // the sink said, so the failure comes after data has been handed over.
  const WriteResult result =
      WriteFileSafely(path, [](ByteSink& sink) { return sink.Write("partial", 7) && false; });
  EXPECT_FALSE(result);
  EXPECT_FALSE(result.failure.empty());
  EXPECT_EQ(ReadText(path), "old");
  // The listing is compared whole, so a temporary file left under any name would fail the test.
  EXPECT_EQ(EntryNames(folder.Path()), std::vector<std::string>{"grainbox.ini"});

  EXPECT_EQ(SafeWrite(folder / "missing" / "grainbox.ini", "x").failure,
            "No such file or directory");
}

// Mixes pieces of 4, 300,000, 0 and 4 bytes. A sink that holds small pieces back and passes large
// ones straight on has to send "head" before the big block. The empty piece must report success,
// or the && chain stops before "tail".
TEST(SafeWriteTest, LargeAndSmallWritesArriveInOrder) {
  ScratchFolder folder;
  const auto path = folder / "a.gam";
  const std::string big(300'000, 'b');
  ASSERT_TRUE(WriteFileSafely(path, [&](ByteSink& sink) {
    return sink.Write("head", 4) && sink.Write(big.data(), big.size()) && sink.Write("", 0) &&
           sink.Write("tail", 4);
  }));
  EXPECT_EQ(ReadText(path), "head" + big + "tail");
}

// The system's calls, each written down as it passes (consecutive writes as one), with names
// for the temporary file taken from `names` and one call made to fail on request.
class RecordingFileSystem final : public FileSystem {
 public:
  // A folder is told from a file by O_DIRECTORY and logged without its name, since the scratch
  // path differs between runs. A file's line is its name plus the flags found, for example "open
  // session.gam.tmp.Abc123 O_CREAT O_EXCL".
  int OpenAt(int folder, const char* name, int flags, mode_t mode) override {
    const bool isFolder = (flags & O_DIRECTORY) != 0;
    std::string line = isFolder ? "open folder" : std::string("open ") + name;
    // Other flags and the mode are left out of the line, so the expected lists do not depend on
    // them. O_TRUNC is looked for so that its absence from those lists means something.
    for (const auto& [flag, text] : {std::pair{O_CREAT, " O_CREAT"}, std::pair{O_EXCL, " O_EXCL"},
                                     std::pair{O_TRUNC, " O_TRUNC"}}) {
      if ((flags & flag) != 0) line += text;
    }
    // Every open that is not of a folder answers to "create". When the failure is requested the
    // real open is skipped, so no file comes into being.
    const int fd = Fails(isFolder ? "open folder" : "create")
                       ? -1
                       : SystemFileSystem().OpenAt(folder, name, flags, mode);
    // An open that met an existing entry is written down as such, so the retry shows.
    calls.push_back(fd < 0 ? line + " failed" : line);
    // Later calls carry just a descriptor, and this gives them a readable name. The system reuses
    // numbers after a close, and the next successful open overwrites the old role.
    if (fd >= 0) roles[fd] = isFolder ? "folder" : "file";
    return fd;
  }
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    // How many pieces a text is split into is left open: 100,000 bytes give a single "write file"
    // line as long as no other call comes between the writes.
    if (calls.empty() || calls.back() != "write " + roles[fd])
      calls.push_back("write " + roles[fd]);
    if (Fails("write")) return -1;
    // Adds the size asked for, not the result, so the total equals the text's length when no byte
    // is offered twice.
    bytesWritten += size;
    return SystemFileSystem().Write(fd, data, size);
  }
  // Logged before the failure is decided, so a failed flush still appears in the list. The role
  // keeps the file's flush apart from the folder's.
  int Sync(int fd) override {
    calls.push_back("fsync " + roles[fd]);
    if (Fails("fsync " + roles[fd])) return -1;
    return SystemFileSystem().Sync(fd);
  }
  // The real close comes before Fails sets errno, so it cannot overwrite the requested error, and
  // the test leaks no descriptor.
  int Close(int fd) override {
    calls.push_back("close " + roles[fd]);
    const int result = SystemFileSystem().Close(fd);
    // The descriptor is closed either way; a failing close reports the failure after it.
    if (Fails("close " + roles[fd])) return -1;
    return result;
  }
  // The line is written even when the rename is made to fail, so its presence in a list shows an
  // attempt, not a success.
  int RenameAt(int fromFolder, const char* from, int toFolder, const char* to) override {
    calls.push_back(std::string("rename ") + from + " " + to);
    if (Fails("rename")) return -1;
    return SystemFileSystem().RenameAt(fromFolder, from, toFolder, to);
  }
  // Does not consult Fails: the clean-up after another failure really removes the file, which the
  // folder listings rely on.
  int UnlinkAt(int folder, const char* name) override {
    calls.push_back(std::string("unlink ") + name);
    return SystemFileSystem().UnlinkAt(folder, name);
  }
  // Hands out the planned names from the front, one per call, then falls back to the system's own.
  // A write that has to try again therefore gets the second planned name.
  std::string TemporaryName(const std::string& target) override {
    if (names.empty()) return SystemFileSystem().TemporaryName(target);
    std::string name = names.front();
    names.pop_front();
    return name;
  }

  std::deque<std::string> names;
  // Left empty, it matches no call, so nothing is made to fail.
  std::string failing;  // the call that fails: "create", "write", "fsync file", ...
  int failure = 0;      // with this error number
  std::vector<std::string> calls;
  std::size_t bytesWritten = 0;

 private:
  // Compares the whole string, so "fsync file" leaves "fsync folder" working. It fails each
  // matching call, not just the first, and sets errno because the reported reason is compared with
  // that error's text.
  bool Fails(const std::string& call) {
    if (call != failing) return false;
    errno = failure;
    return true;
  }
  std::map<int, std::string> roles;
};

// The order carries the guarantee. The data is flushed and the file closed before the rename, so
// an error in either still finds the old file in place, and the new name does not point at
// unflushed data. The folder's flush then makes the rename itself last.
TEST(SafeWriteTest, CreatesExclusivelyWritesFlushesClosesThenRenamesAndFlushesTheFolder) {
  ScratchFolder folder;
  WriteText(folder / "session.gam", "old");
  RecordingFileSystem system;
  system.names = {"session.gam.tmp.Abc123"};
  const std::string text(100'000, 'n');
  ASSERT_TRUE(WriteFileSafely(
      folder / "session.gam", [&](ByteSink& sink) { return sink.Write(text.data(), text.size()); },
      system));
  // The comparison is exact, so an extra call such as an unlink or a second open fails the test
  // too.
  EXPECT_EQ(system.calls, (std::vector<std::string>{
                              "open folder",
                              "open session.gam.tmp.Abc123 O_CREAT O_EXCL",
                              "write file",
                              "fsync file",
                              "close file",
                              "rename session.gam.tmp.Abc123 session.gam",
                              "fsync folder",
                              "close folder",
                          }));
  EXPECT_EQ(system.bytesWritten, text.size());
  EXPECT_EQ(ReadText(folder / "session.gam"), text);
  EXPECT_EQ(EntryNames(folder.Path()), std::vector<std::string>{"session.gam"});
}

// One system call fails: the reason is reported, nothing is renamed after the failure, the old
// file stays and the temporary file goes. Only the folder's flush is not reported, since the new
// file is in place by then.
struct FailedCall {
  const char* name;
  // Must be spelled exactly as RecordingFileSystem passes it to Fails, or nothing fails and the
  // case tests an ordinary write.
  std::string failing;
  int error;
  std::vector<std::string> calls;  // from the temporary file's creation on
};

class FailedCallTest : public ::testing::TestWithParam<FailedCall> {};

TEST_P(FailedCallTest, IsReportedAndKeepsTheOldFile) {
  const FailedCall& c = GetParam();
  ScratchFolder folder;
  WriteText(folder / "grainbox.ini", "old");
  RecordingFileSystem system;
  system.names = {"grainbox.ini.tmp.Abc123"};
  system.failing = c.failing;
  system.failure = c.error;
  const WriteResult result = WriteFileSafely(
      folder / "grainbox.ini", [](ByteSink& sink) { return sink.Write("new", 3); }, system);

  // Drops the opening of the folder, which comes first in each case and is not what the cases are
  // about.
  std::vector<std::string> calls(system.calls.begin() + 1, system.calls.end());
  EXPECT_EQ(calls, c.calls);
  if (c.failing == "fsync folder") {
    EXPECT_TRUE(result) << result.failure;
    EXPECT_EQ(ReadText(folder / "grainbox.ini"), "new");
  } else {
    // The reason must belong to the call that failed. The close and unlink that follow during
    // clean-up must not replace it.
    EXPECT_EQ(result.failure, ErrorText(c.error));
    EXPECT_EQ(ReadText(folder / "grainbox.ini"), "old");
  }
  // Holds in both branches: the temporary file was either renamed into place or removed.
  EXPECT_EQ(EntryNames(folder.Path()), std::vector<std::string>{"grainbox.ini"});
}

// The temporary name is the one the test puts into `names`; change them together.
const std::string kCreate = "open grainbox.ini.tmp.Abc123 O_CREAT O_EXCL";
const std::string kRename = "rename grainbox.ini.tmp.Abc123 grainbox.ini";
const std::string kUnlink = "unlink grainbox.ini.tmp.Abc123";

// The clean-up depends on how far the write got. A failed create leaves no file to close or
// unlink. A failed close is not tried again, so "close file" stands once. After a failed rename
// the temporary name still exists and is unlinked, while after a failed folder flush it has
// already become the target, so there is no unlink.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedCallTest,
    ::testing::Values(
        FailedCall{"Create", "create", EACCES, {kCreate + " failed", "close folder"}},
        FailedCall{"Write",
                   "write",
                   ENOSPC,
                   {kCreate, "write file", "close file", kUnlink, "close folder"}},
        FailedCall{"FlushOfTheFile",
                   "fsync file",
                   EIO,
                   {kCreate, "write file", "fsync file", "close file", kUnlink, "close folder"}},
        FailedCall{"Close",
                   "close file",
                   EDQUOT,
                   {kCreate, "write file", "fsync file", "close file", kUnlink, "close folder"}},
        FailedCall{
            "Rename",
            "rename",
            EXDEV,
            {kCreate, "write file", "fsync file", "close file", kRename, kUnlink, "close folder"}},
        FailedCall{"FlushOfTheFolder",
                   "fsync folder",
                   EINVAL,
                   {kCreate, "write file", "fsync file", "close file", kRename, "fsync folder",
                    "close folder"}}),
    [](const auto& row) { return std::string(row.param.name); });

// Something already at the very name the write first tries for its temporary file: a file of
// someone else's, or a link to one outside. The write takes another name and leaves both alone.
class PlantedAtTheTemporaryNameTest : public ::testing::TestWithParam<bool> {};

TEST_P(PlantedAtTheTemporaryNameTest, IsNeitherOpenedNorFollowed) {
  const bool link = GetParam();
  ScratchFolder scratch;
  const std::filesystem::path folder = scratch / "files";
  std::filesystem::create_directories(folder);
  // The same name as the first entry in `names` below, which makes the first attempt meet it.
  const std::filesystem::path planted = folder / "session.gam.tmp.Plant1";
  WriteText(scratch / "victim", "outside");
  if (link) {
    std::filesystem::create_symlink(scratch / "victim", planted);
  } else {
    WriteText(planted, "planted");
  }
  RecordingFileSystem system;
  system.names = {"session.gam.tmp.Plant1", "session.gam.tmp.Fresh2"};

  ASSERT_TRUE(WriteFileSafely(
      folder / "session.gam", [](ByteSink& sink) { return sink.Write("the new game", 12); },
      system));
  EXPECT_EQ(ReadText(folder / "session.gam"), "the new game");
  EXPECT_EQ(IsLink(planted), link);
  // Reading follows the link, so in the link case this gives the victim's text; in the file case
  // it gives the planted file's own.
  EXPECT_EQ(ReadText(planted), link ? "outside" : "planted");
  EXPECT_EQ(ReadText(scratch / "victim"), "outside");
  // Stops here if fewer than three calls were logged, since the next lines index them. Entry 0 is
  // the opening of the folder.
  ASSERT_GE(system.calls.size(), 3u);
  // O_CREAT with O_EXCL refuses a name that exists, even as a link, and does not follow it. That
  // is why the same flags serve both the planted file and the planted link.
  EXPECT_EQ(system.calls[1], "open session.gam.tmp.Plant1 O_CREAT O_EXCL failed");
  EXPECT_EQ(system.calls[2], "open session.gam.tmp.Fresh2 O_CREAT O_EXCL");
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantedAtTheTemporaryNameTest, ::testing::Bool(),
                         [](const auto& row) { return row.param ? "Link" : "File"; });

TEST(StaleTemporaryFilesTest, OnlyTheTemporaryFilesOfAcceptedTargetsGo) {
  ScratchFolder scratch;
  const std::filesystem::path folder = scratch / "files";
  std::filesystem::create_directories(folder);
  WriteText(scratch / "victim", "outside");
  // The two accepted forms: the target with ".tmp", and the same with a dot and six letters or
  // digits. The last one is planted as a link, which has to go without its victim being touched.
  const std::vector<std::string> stale = {"session.gam.tmp", "session.gam.tmp.Ab3dE9",
                                          "session.gam.tmp.linkXX"};
  // Each name misses by one thing: a target the test's predicate refuses, no temporary ending,
  // three characters, a "!" among the six, seven characters. The last has a well-formed ending, as
  // "folder" is six letters, but is a directory.
  const std::vector<std::string> kept = {"other.gam.tmp.Ab3dE9",    "session.gam",
                                         "session.gam.tmp.abc",     "session.gam.tmp.Ab3d!9",
                                         "session.gam.tmp.Ab3dE9x", "session.gam.tmp.folder"};
  for (const std::string& name : stale) {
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

  // The predicate sees the target's name with the temporary ending taken off. The result is the
  // number of entries removed, here the three in `stale`.
  EXPECT_EQ(RemoveStaleTemporaryFiles(
                folder, [](const std::string& target) { return target == "session.gam"; }),
            3);
  // `kept` is listed by the reason for keeping, not by name, so it is sorted to match the listing.
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(EntryNames(folder), expected);
  EXPECT_EQ(ReadText(scratch / "victim"), "outside");
}

// Another copy of the program that starts while this one saves removes what killed programs left
// beside the file, and leaves alone the temporary file being written: the save ends well.
TEST(StaleTemporaryFilesTest, TheFileBeingWrittenStays) {
  ScratchFolder folder;
  WriteText(folder / "session.gam", "old");
  WriteText(folder / "session.gam.tmp.Left01", "left by a killed program");
  const auto isSession = [](const std::string& target) { return target == "session.gam"; };
  // No count of removed files can be -1, so the later check also shows that the writer ran.
  int removedMeanwhile = -1;
  // Running the removal inside the writer puts it in the middle of the save, with no second
  // process or timing needed.
  const WriteResult saved = WriteFileSafely(folder / "session.gam", [&](ByteSink& sink) {
    removedMeanwhile = RemoveStaleTemporaryFiles(folder.Path(), isSession);
    return sink.Write("new", 3);
  });
  EXPECT_TRUE(saved) << saved.failure;
  // Just the file ending in "Left01" counts. A count of 2 would mean that the save's own temporary
  // file went as well, and the rename would then have nothing to move.
  EXPECT_EQ(removedMeanwhile, 1);
  EXPECT_EQ(ReadText(folder / "session.gam"), "new");
  EXPECT_EQ(EntryNames(folder.Path()), std::vector<std::string>{"session.gam"});
}

struct BoundedReadCase {
  const char* name;
  // Creates the entry at the given path. Empty for the case in which nothing is there.
  std::function<void(const std::filesystem::path&)> make;
  ReadStatus status;
  // The expected bytes when the status is Read, otherwise the expected reason, which is empty for
  // a missing file.
  std::string bytesOrReason;
};

class BoundedReadTest : public ::testing::TestWithParam<BoundedReadCase> {};

TEST_P(BoundedReadTest, ReadsOnlyRegularFilesWithinTheLimit) {
  const BoundedReadCase& c = GetParam();
  ScratchFolder folder;
  const auto path = folder / "file";
  if (c.make) c.make(path);
  // With a limit of 10 bytes, the ten characters "0123456789" are read whole and one more is
  // refused; the limit itself is allowed.
  const BoundedRead read = ReadBoundedFile(path, 10);
  EXPECT_EQ(read.status, c.status);
  EXPECT_EQ(c.status == ReadStatus::Read ? read.bytes : read.reason, c.bytesOrReason);
  // A file over the limit must not hand back its first ten bytes as if they were the content.
  if (c.status != ReadStatus::Read) {
    EXPECT_TRUE(read.bytes.empty());
  }
}

// The Fifo and LinkToDevZero cases guard against hanging as well: a plain open of a fifo for
// reading waits for a writer, and /dev/zero has no end. A link is followed and judged by what it
// leads to, so a dangling one counts as missing.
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
                          // The link's path runs through a plain file as if it were a folder. The
                          // system reports that with a different error from a missing entry, yet
                          // the result must be Missing too.
                          WriteText(path.parent_path() / "plain", "x");
                          std::filesystem::create_symlink("plain/file", path);
                        },
                        ReadStatus::Missing, ""}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grainbox
