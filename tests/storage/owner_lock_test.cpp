// The owner's lock between real processes: taken by one, refused to the others while it runs,
// free again however it ended, never inherited by a program it starts.
#include "storage/owner_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "support/scratch_folder.h"

extern char** environ;

namespace grainbox {
namespace {

using testing::ReadText;
using testing::ScratchFolder;
using testing::WriteText;

// A process that takes the lock on `folders`, reports what it got, and holds it until it is told
// to end (a byte, or the pipe's close) or is killed.
class LockHolder {
 public:
  explicit LockHolder(std::vector<std::filesystem::path> folders) {
    int report[2];
    int hold[2];
    if (pipe(report) != 0 || pipe(hold) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(report[0]);
      close(hold[1]);
      OwnerLock lock = OwnerLock::Take(folders);
      const char state = static_cast<char>('0' + static_cast<int>(lock.State()));
      if (write(report[1], &state, 1) != 1) _exit(2);
      char byte;
      [[maybe_unused]] const ssize_t got = read(hold[0], &byte, 1);
      _exit(0);
    }
    close(report[1]);
    close(hold[0]);
    report_ = report[0];
    hold_ = hold[1];
  }
  ~LockHolder() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
    if (report_ >= 0) close(report_);
    if (hold_ >= 0) close(hold_);
  }

  pid_t Pid() const { return pid_; }
  // What the lock came to in the holder.
  Ownership State() {
    char state = '?';
    EXPECT_EQ(read(report_, &state, 1), 1);
    return static_cast<Ownership>(state - '0');
  }
  void End() {
    const char byte = 1;
    EXPECT_EQ(write(hold_, &byte, 1), 1);
    Wait();
  }
  void Kill() {
    kill(pid_, SIGKILL);
    Wait();
  }

 private:
  void Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int report_ = -1;
  int hold_ = -1;
};

TEST(OwnerLockTest, OneOwnerWhileItRunsThenFreeHoweverItEnded) {
  ScratchFolder folder;
  const std::vector<std::filesystem::path> folders{folder.Path()};
  {
    LockHolder owner(folders);
    ASSERT_EQ(owner.State(), Ownership::Owner);
    const OwnerLock second = OwnerLock::Take(folders);
    EXPECT_EQ(second.State(), Ownership::OtherCopy);
    EXPECT_EQ(second.OwnerPid(), owner.Pid());
    EXPECT_EQ(second.File(), folder / kOwnerLockName);
    owner.End();
  }
  {
    OwnerLock mine = OwnerLock::Take(folders);
    ASSERT_EQ(mine.State(), Ownership::Owner);
    EXPECT_EQ(ReadText(folder / kOwnerLockName), std::to_string(getpid()) + "\n");
    LockHolder shutOut(folders);
    EXPECT_EQ(shutOut.State(), Ownership::OtherCopy);
  }
  // Killed without a chance to tidy up: the lock file stays, its lock does not.
  LockHolder killed(folders);
  ASSERT_EQ(killed.State(), Ownership::Owner);
  killed.Kill();
  EXPECT_TRUE(std::filesystem::exists(folder / kOwnerLockName));
  EXPECT_EQ(OwnerLock::Take(folders).State(), Ownership::Owner);
}

TEST(OwnerLockTest, ALockFileOfACopyThatIsGoneIsTakenOver) {
  ScratchFolder folder;
  // What a power cut leaves: the file with a pid that no process has.
  WriteText(folder / kOwnerLockName, "2147483646\n");
  const std::vector<std::filesystem::path> folders{folder.Path()};
  const OwnerLock lock = OwnerLock::Take(folders);
  EXPECT_EQ(lock.State(), Ownership::Owner);
  EXPECT_EQ(ReadText(folder / kOwnerLockName), std::to_string(getpid()) + "\n");
}

TEST(OwnerLockTest, EightCopiesAtOnceMakeExactlyOneOwner) {
  ScratchFolder folder;
  const std::vector<std::filesystem::path> folders{folder.Path()};
  std::vector<std::unique_ptr<LockHolder>> copies;
  for (int i = 0; i < 8; ++i) copies.push_back(std::make_unique<LockHolder>(folders));
  int owners = 0;
  for (auto& copy : copies) owners += copy->State() == Ownership::Owner ? 1 : 0;
  EXPECT_EQ(owners, 1);
}

TEST(OwnerLockTest, AReleasedLockIsFreeAndAStartedProgramNeverHoldsIt) {
  ScratchFolder folder;
  const std::vector<std::filesystem::path> folders{folder.Path()};
  OwnerLock lock = OwnerLock::Take(folders);
  ASSERT_EQ(lock.State(), Ownership::Owner);
  // A program started while the lock is held, as the updated copy or a browser is.
  pid_t child = -1;
  char sleepPath[] = "/bin/sleep";
  char seconds[] = "30";
  char* arguments[] = {sleepPath, seconds, nullptr};
  ASSERT_EQ(posix_spawn(&child, sleepPath, nullptr, nullptr, arguments, environ), 0);
  lock.Release();
  EXPECT_EQ(OwnerLock::Take(folders).State(), Ownership::Owner);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

TEST(OwnerLockTest, AFolderThatCannotHoldTheFileGivesWayToTheNext) {
  ScratchFolder folder;
  WriteText(folder / "data", "a file, not a folder");
  std::filesystem::create_directory(folder / "config");
  std::filesystem::create_directory(folder / "linked");
  // A link planted at the lock's name is not followed.
  WriteText(folder / "target", "left alone");
  std::filesystem::create_symlink(folder / "target", folder / "linked" / kOwnerLockName);

  const std::vector<std::filesystem::path> folders{folder / "data", folder / "linked",
                                                   folder / "config"};
  const OwnerLock lock = OwnerLock::Take(folders);
  EXPECT_EQ(lock.State(), Ownership::Owner);
  EXPECT_EQ(lock.File(), folder / "config" / kOwnerLockName);
  EXPECT_EQ(ReadText(folder / "target"), "left alone");

  const std::vector<std::filesystem::path> none{folder / "data", folder / "linked"};
  const OwnerLock noLock = OwnerLock::Take(none);
  EXPECT_EQ(noLock.State(), Ownership::NoLock);
  EXPECT_NE(noLock.Problem().find((folder / "data" / kOwnerLockName).string()), std::string::npos)
      << noLock.Problem();
}

}  // namespace
}  // namespace grainbox
