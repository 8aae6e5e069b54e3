// The crash report: child processes that install the handler and die, and the start's notice.
#include "app/crash_report.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>

#include "app/version.h"
#include "support/scratch_folder.h"

namespace grainbox {
namespace {

using testing::ReadText;
using testing::ScratchFolder;
using testing::WriteText;

// Names just two ids, so one report can show commands with and without a name. For the others the
// view is empty, and the report's line is then the bare number, as in "  5" next to "  7 Seven".
std::string_view TestCommandName(int32_t id) {
  switch (id) {
    case 7:
      return "Seven";
    case 20:
      return "Twenty";
    default:
      return {};
  }
}

struct ChildEnd {
  pid_t pid = 0;
  int status = 0;
  std::string err;  // what the child wrote on standard error
};

// Runs `body` in a child process that has a crash reporter writing to `reportPath`, with the
// commands 1 ... `commandCount` recorded; the child's end and its standard error.
ChildEnd RunReportingChild(const std::filesystem::path& reportPath, uint32_t commandCount,
                           const std::function<void()>& body, const ScratchFolder& folder) {
  // The child's standard error goes to a file and not a pipe, so the parent can read it after the
  // child has died, without having to drain it meanwhile.
  const std::filesystem::path errPath = folder / "stderr.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    // These deaths are intended, so they should leave no core files behind. The limit is set after
    // the fork and so holds for the child alone.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The codes 90, 91 and 92 each mark a child that did not die by a signal: WIFSIGNALED is then
    // false and the test stops there. The raw wait status holds the code times 256, so 90 is
    // printed as 23040. `_exit` skips the exit handlers and the stream buffers that the child
    // copied from the test program, which would otherwise run or be written twice.
    if (err < 0 || dup2(err, STDERR_FILENO) < 0) _exit(90);
    // The parent never runs this branch, so each child begins with a fresh, empty record even
    // though the variable is static.
    static RecentCommands commands;
    for (uint32_t id = 1; id <= commandCount; ++id) commands.Record(static_cast<int32_t>(id));
    // Has to stay alive while `body` runs. `_exit` does not unwind the stack, so its destructor
    // never runs in the child and the handlers stay in place to the end.
    const CrashReporter reporter(reportPath, commands, &TestCommandName);
    if (!reporter.Installed()) _exit(91);
    body();
    _exit(92);  // the body was to end the child by a signal
  }
  ChildEnd end;
  end.pid = pid;
  // Waits for the child's end before the file is read; read earlier, the text could be missing or
  // cut short.
  waitpid(pid, &end.status, 0);
  end.err = ReadText(errPath);
  return end;
}

// Ends the child by the signal a kill would send, or by a fault of the processor's own.
[[gnu::noinline]] void WriteThroughNull() {
  // Both the pointer and what it points at are volatile: the first keeps the compiler from working
  // out that the address is null, the second keeps it from dropping the store. Without them the
  // undefined write could be removed or turned into another trap.
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

// Adding `frame[0]` after the inner call returns keeps this from becoming a tail call, which would
// loop in one frame and never use up the stack. Each call holds at least 512 bytes, so a stack of
// 1 MiB ends after at most 2048 calls.
[[gnu::noinline]] int Recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (frame[0] == 0 && depth < 0) return frame[0];  // never: the stack runs out first
  return Recurse(depth + 1) + frame[0];
}

// The report's lines after "Last commands, oldest first:" up to the backtrace's heading.
std::string CommandLines(const std::string& report) {
  // The heading includes its line end, so the result starts at the first command's line. If a
  // heading is missing or they stand in the wrong order, "?" comes back: the comparison then fails
  // legibly, where substr could throw.
  const std::string heading = "Last commands, oldest first:\n";
  const std::size_t start = report.find(heading);
  const std::size_t end = report.find("Backtrace, innermost first:\n");
  if (start == std::string::npos || end == std::string::npos || end < start) return "?";
  return report.substr(start + heading.size(), end - start - heading.size());
}

// Counts line ends from the heading to the end of the text; a last line without one is not
// counted. A missing heading gives 0, which fails the callers' lower bounds.
std::size_t LinesAfter(const std::string& report, const std::string& heading) {
  const std::size_t start = report.find(heading);
  if (start == std::string::npos) return 0;
  std::size_t lines = 0;
  for (std::size_t i = start + heading.size(); i < report.size(); ++i) lines += report[i] == '\n';
  return lines;
}

// `name` serves both as the text expected in the report and as the last part of the test's name.
struct SignalCase {
  const char* name;
  int signal;
};

class CrashBySignal : public ::testing::TestWithParam<SignalCase> {};

// Each fatal signal sent to the program: the report tells the version, the signal and its
// sender, the last sixteen commands of twenty with their names, and a backtrace; the program
// still dies by that signal, and stderr names the report.
TEST_P(CrashBySignal, WritesTheReportAndDiesByTheSignal) {
  const int signal = GetParam().signal;
  ScratchFolder folder;
  const std::filesystem::path report = folder / "crash-report.txt";
  WriteText(report, "an older report, to be replaced\n");
  // raise() returns only after a handler has run, so a signal that did not end the child would let
  // the body return and the child leave with 92.
  const ChildEnd end = RunReportingChild(
      report, 20, [signal] { raise(signal); }, folder);

  ASSERT_TRUE(WIFSIGNALED(end.status)) << "status " << end.status;
  EXPECT_EQ(WTERMSIG(end.status), signal);
  const std::string text = ReadText(report);
  // rfind with position 0 can match only at the very start, so this asks whether the text begins
  // with the title, without searching the rest.
  EXPECT_EQ(text.rfind(std::string(kTitleText) + " ended abnormally.\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nSignal: " + std::string(GetParam().name) + " ("), std::string::npos)
      << text;
  EXPECT_NE(text.find("\nSent by: the program itself (abort or raise)\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\nProcess: " + std::to_string(end.pid) + "\n"), std::string::npos) << text;
  // The moment of the crash is not known here, so only the first digits of the year are compared.
  EXPECT_NE(text.find("\nTime: 20"), std::string::npos) << text;
  std::string expected;
  // Twenty commands were recorded and sixteen are kept, so the oldest left is 20 - 16 + 1 = 5. Ids
  // 7 and 20 both fall in that range, so both names must appear.
  for (int id = 5; id <= 20; ++id) {
    expected += "  " + std::to_string(id) + (id == 7 ? " Seven" : id == 20 ? " Twenty" : "") + "\n";
  }
  EXPECT_EQ(CommandLines(text), expected);
  EXPECT_GE(LinesAfter(text, "Backtrace, innermost first:\n"), 2u) << text;
  EXPECT_EQ(text.find("older report"), std::string::npos);
  // The whole of standard error is compared, so any further output from the child would fail the
  // test too.
  EXPECT_EQ(end.err, "grainbox: ended by " + std::string(GetParam().name) +
                         "; the crash report is in \"" + report.string() + "\"\n");
}

INSTANTIATE_TEST_SUITE_P(FatalSignals, CrashBySignal,
                         ::testing::Values(SignalCase{"SIGSEGV", SIGSEGV},
                                           SignalCase{"SIGABRT", SIGABRT},
                                           SignalCase{"SIGBUS", SIGBUS},
                                           SignalCase{"SIGFPE", SIGFPE},
                                           SignalCase{"SIGILL", SIGILL}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(CrashReport, AnotherProcessIsNamedAsTheSender) {
  ScratchFolder folder;
  const std::filesystem::path report = folder / "crash-report.txt";
  const ChildEnd end = RunReportingChild(
      report, 0,
      [] {
        // A process of its own sends the signal, as `kill -SEGV` from a shell would.
        const pid_t target = getpid();
        // `target` is read before the fork because getpid() in the new process would give that
        // process's own id. The sender leaves by `_exit` so that it does not go on into the
        // waiting loop below.
        if (fork() == 0) {
          kill(target, SIGSEGV);
          _exit(0);
        }
        // pause() returns once a handler has run, so the loop keeps the child waiting until a
        // signal really ends it.
        for (;;) pause();
      },
      folder);

  ASSERT_TRUE(WIFSIGNALED(end.status));
  EXPECT_EQ(WTERMSIG(end.status), SIGSEGV);
  const std::string text = ReadText(report);
  EXPECT_NE(text.find("\nSent by: process "), std::string::npos) << text;
  // The sender is a grandchild whose id the test never learns, so it can only check that the
  // report does not give the child's own id.
  EXPECT_EQ(text.find("\nSent by: process " + std::to_string(end.pid) + "\n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("the program itself"), std::string::npos) << text;
}

TEST(CrashReport, AFaultNamesItsAddressAndTheFunction) {
  ScratchFolder folder;
  const std::filesystem::path report = folder / "crash-report.txt";
  const ChildEnd end = RunReportingChild(
      report, 0, [] { WriteThroughNull(); }, folder);

  ASSERT_TRUE(WIFSIGNALED(end.status));
  EXPECT_EQ(WTERMSIG(end.status), SIGSEGV);
  const std::string text = ReadText(report);
  EXPECT_NE(text.find("\nAddress: 0x0000000000000000\n"), std::string::npos) << text;
  // With a count of 0 nothing was recorded, and the list holds this one line instead of being
  // empty.
  EXPECT_EQ(CommandLines(text), "  (none)\n");
  EXPECT_GE(LinesAfter(text, "Backtrace, innermost first:\n"), 3u) << text;
}

// The handler runs on its own stack, so a thread whose stack is used up still gets its report.
TEST(CrashReport, AStackOverflowStillWritesTheReport) {
  ScratchFolder folder;
  const std::filesystem::path report = folder / "crash-report.txt";
  const ChildEnd end = RunReportingChild(
      report, 1,
      [] {
        // Lowers the limit to 1 MiB, so the recursion soon reaches it even where the usual stack
        // is very large or unlimited.
        const rlimit smallStack{1 << 20, 1 << 20};
        setrlimit(RLIMIT_STACK, &smallStack);
        Recurse(0);
      },
      folder);

  ASSERT_TRUE(WIFSIGNALED(end.status));
  EXPECT_EQ(WTERMSIG(end.status), SIGSEGV);
  const std::string text = ReadText(report);
  EXPECT_NE(text.find("\nSignal: SIGSEGV ("), std::string::npos) << text;
  EXPECT_NE(text.find("Backtrace, innermost first:\n"), std::string::npos) << text;
}

TEST(CrashReport, ALinkAtTheReportsNameIsReplacedNotFollowed) {
  ScratchFolder folder;
  const std::filesystem::path victim = folder / "victim.txt";
  WriteText(victim, "left alone\n");
  const std::filesystem::path report = folder / "crash-report.txt";
  // The link leads to an existing, writable file, so writing through it would succeed and change
  // the victim's text.
  std::filesystem::create_symlink(victim, report);
  const ChildEnd end = RunReportingChild(
      report, 0, [] { raise(SIGABRT); }, folder);

  ASSERT_TRUE(WIFSIGNALED(end.status));
  EXPECT_EQ(ReadText(victim), "left alone\n");
  // symlink_status looks at the name itself. Plain status would follow a link left in place, find
  // the victim and pass wrongly.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(report)));
  EXPECT_NE(ReadText(report).find("Signal: SIGABRT"), std::string::npos);
}

TEST(CrashReport, AnUnwritableReportGoesToStandardError) {
  ScratchFolder folder;
  // The parent folder is never created, so no file can be made at this path.
  const std::filesystem::path report = folder / "no-such-folder" / "crash-report.txt";
  const ChildEnd end = RunReportingChild(
      report, 2, [] { raise(SIGFPE); }, folder);

  ASSERT_TRUE(WIFSIGNALED(end.status));
  EXPECT_EQ(WTERMSIG(end.status), SIGFPE);
  EXPECT_EQ(end.err.rfind("grainbox: ended by SIGFPE; the crash report could not be written to a "
                          "file, so it follows\n" +
                              std::string(kTitleText) + " ended abnormally.\n",
                          0),
            0u)
      << end.err;
  EXPECT_NE(end.err.find("Last commands, oldest first:\n  1\n  2\n"), std::string::npos);
}

// The reporter puts back what it found: after it has gone, a fatal signal does what it did.
TEST(CrashReport, OnlyOneAtATimeAndTheOldHandlersComeBack) {
  // A null new action makes sigaction only read the current one, so nothing changes here.
  struct sigaction before {};
  sigaction(SIGSEGV, nullptr, &before);
  RecentCommands commands;
  {
    // Installing succeeds although the folder does not exist: whether the report can be written
    // matters only at a crash.
    const CrashReporter first("/nonexistent/crash-report.txt", commands, nullptr);
    EXPECT_TRUE(first.Installed());
    // Goes out of scope before `first`, as locals are destroyed in reverse order. It never took
    // the handlers over, and the checks after the block see the state once both are gone.
    const CrashReporter second("/nonexistent/other.txt", commands, nullptr);
    EXPECT_FALSE(second.Installed());
  }
  struct sigaction after {};
  sigaction(SIGSEGV, nullptr, &after);
  EXPECT_EQ(after.sa_sigaction, before.sa_sigaction);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  // A third reporter can install, which shows that the end of `first` also gave up its claim to be
  // the only one.
  const CrashReporter again("/nonexistent/crash-report.txt", commands, nullptr);
  EXPECT_TRUE(again.Installed());
}

// ---- the notice at the next start

class CrashNoticeTest : public ::testing::Test {
 protected:
  CrashNoticeTest() { std::filesystem::create_directories(folder / "files"); }
  ScratchFolder folder;
};

TEST_F(CrashNoticeTest, IsGivenOnceAndNamesTheReportWhereItWasMoved) {
  // A report seen earlier already lies at the target, so the move has to replace it; the text read
  // back below is the new one.
  WriteText(SeenCrashReportPath(folder.Path()), "the report before\n");
  WriteText(CrashReportPath(folder.Path()),
            "Grainbox v5.2 ended abnormally.\nSignal: SIGSEGV (invalid memory access, number "
            "11)\n");

  const std::optional<CrashNotice> notice = TakeCrashNotice(folder.Path());
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(notice->caption, "Crash Report");
  EXPECT_EQ(notice->text, "The last run ended abnormally (SIGSEGV). Its crash report is in \"" +
                              SeenCrashReportPath(folder.Path()).string() + "\".");
  EXPECT_FALSE(std::filesystem::exists(CrashReportPath(folder.Path())));
  EXPECT_NE(ReadText(SeenCrashReportPath(folder.Path())).find("SIGSEGV"), std::string::npos);
  // The first call moved the report away, so the second finds none and the notice is not repeated.
  EXPECT_FALSE(TakeCrashNotice(folder.Path()).has_value());
}

TEST_F(CrashNoticeTest, NothingToTell) {
  EXPECT_FALSE(TakeCrashNotice(folder.Path()).has_value());
  // Not a report of ours: a link and a folder at the report's name.
  WriteText(folder / "elsewhere.txt", "Signal: SIGSEGV\n");
  // The link's target has a proper signal line, so following the link would produce a notice.
  std::filesystem::create_symlink(folder / "elsewhere.txt", CrashReportPath(folder.Path()));
  EXPECT_FALSE(TakeCrashNotice(folder.Path()).has_value());
  // Removes the link and not its target, which frees the name for the folder made next.
  std::filesystem::remove(CrashReportPath(folder.Path()));
  std::filesystem::create_directory(CrashReportPath(folder.Path()));
  EXPECT_FALSE(TakeCrashNotice(folder.Path()).has_value());
}

TEST_F(CrashNoticeTest, AReportThatCannotBeMovedIsNamedWhereItIsOnce) {
  const std::filesystem::path report = CrashReportPath(folder.Path());
  WriteText(report, "garbage without a signal line");
  std::filesystem::create_directories(SeenCrashReportPath(folder.Path()) / "in the way");

  const std::optional<CrashNotice> notice = TakeCrashNotice(folder.Path());
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(notice->text.rfind("The last run ended abnormally. Its crash report is in \"" +
                                   report.string() + "\". It could not be moved to \"" +
                                   SeenCrashReportPath(folder.Path()).string() + "\" (",
                               0),
            0u)
      << notice->text;
  // The next starts are quiet; the report is still there, and a new one is told again.
  EXPECT_FALSE(TakeCrashNotice(folder.Path()).has_value());
  EXPECT_TRUE(std::filesystem::is_regular_file(report));
  std::filesystem::remove(report);
  WriteText(report, "a later crash");
  EXPECT_TRUE(TakeCrashNotice(folder.Path()).has_value());
}

}  // namespace
}  // namespace grainbox
