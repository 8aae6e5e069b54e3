// The crash report: what a fatal signal writes beside the program's files, and the notice of it at
// the next start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/recent_commands.h"

namespace grainbox {

// The signals that end the program with a report: SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL.
std::span<const int> FatalSignals();

// Where a crash writes its report: "files/crash-report.txt" below the program's base folder,
// beside the session.
std::filesystem::path CrashReportPath(const std::filesystem::path& base);
// Where the report goes once the next start has told of it: "files/last-crash-report.txt".
std::filesystem::path SeenCrashReportPath(const std::filesystem::path& base);

// The name of a command id for the report, or the empty text. The handler calls it, so it must be
// async-signal-safe: a lookup in constant tables, no allocation, no lock.
using CommandNameLookup = std::string_view (*)(int32_t id);

// While it lives, a fatal signal writes a report to `reportPath` and then ends the program by the
// same signal, so the exit status still tells a signal death. The report holds the program's
// name and version, the signal and who sent it or the address at fault, the time, the last
// commands of `commands` with their names, and a backtrace; one line on standard error says
// where it is. The handler does no allocation and no stdio and never touches the game: the
// session stays as the last normal save left it. A link or an old report at `reportPath` is
// removed first, never written through.
//
// Everything the handler needs is made here: the path as a C string, the alternate signal stack
// of the constructing thread (so that a stack overflow there still gets its report; other threads
// report on their own stack), and one backtrace, which loads the unwinder before any crash.
// Only one may exist at a time; a second installs nothing. `commands` must outlive it.
class CrashReporter {
 public:
  CrashReporter(const std::filesystem::path& reportPath, const RecentCommands& commands,
                CommandNameLookup names);
  // Puts back the signal handlers and the signal stack that were there before.
  ~CrashReporter();
  CrashReporter(const CrashReporter&) = delete;
  CrashReporter& operator=(const CrashReporter&) = delete;

  // False when another reporter was active, or the handlers could not be set.
  bool Installed() const { return installed_; }

 private:
  bool owner_ = false;      // this one filled the handler's state
  bool installed_ = false;  // and set every handler
};

// The box that tells of a crash report at start.
struct CrashNotice {
  std::string text;
  std::string caption;
};

// When the last run left a report (a regular file at CrashReportPath), moves it to
// SeenCrashReportPath, so that it is told of once, and returns the box that names it there. When
// it cannot be moved, the box names it where it is and the report is marked as told (its sticky
// bit), so that the next start is quiet about it; a new report is told again. Nothing otherwise.
[[nodiscard]] std::optional<CrashNotice> TakeCrashNotice(const std::filesystem::path& base);

}  // namespace grainbox
