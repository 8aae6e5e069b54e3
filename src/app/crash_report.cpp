// The fatal-signal handler that writes the crash report, and the start's notice of a report.
#include "app/crash_report.h"

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "app/version.h"

namespace grainbox {
namespace {

constexpr std::array<int, 5> kFatalSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

constexpr std::size_t kMaxPath = 4096;  // a longer report path leaves the report on stderr
constexpr std::size_t kBacktraceDepth = 64;
// The handler formats by hand and backtrace_symbols_fd resolves names with dladdr: far less than
// this, also in a sanitizer build.
constexpr std::size_t kSignalStackSize = 128 * 1024;

// What the handler reads. A signal handler can reach nothing but globals, so this one record is
// the module's only state; the constructor fills it before the handlers are set, the destructor
// empties it after they are taken back.
struct HandlerState {
  std::array<char, kMaxPath> reportPath{};  // zero-terminated; empty: the report goes to stderr
  const RecentCommands* commands = nullptr;
  CommandNameLookup names = nullptr;
  std::array<struct sigaction, kFatalSignals.size()> previous{};
  std::unique_ptr<char[]> signalStack;
  stack_t previousStack{};
  bool stackSet = false;
};

HandlerState gState;
std::atomic<bool> gActive{false};                // a CrashReporter exists
std::atomic_flag gReporting = ATOMIC_FLAG_INIT;  // a handler is writing the report

// ---- async-signal-safe output: write(2) and hand-made numbers only

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

class ReportWriter {
 public:
  explicit ReportWriter(int fd) : fd_(fd) {}
  ~ReportWriter() { Flush(); }
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  ReportWriter& operator<<(std::string_view text) {
    for (const char c : text) {
      if (used_ == buffer_.size()) Flush();
      buffer_[used_++] = c;
    }
    return *this;
  }
  ReportWriter& operator<<(uint64_t number) {
    std::array<char, 20> digits{};
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
    while (count > 0) *this << std::string_view(&digits[--count], 1);
    return *this;
  }
  ReportWriter& Signed(int64_t number) {
    if (number < 0) {
      *this << "-";
      return *this << (~static_cast<uint64_t>(number) + 1);
    }
    return *this << static_cast<uint64_t>(number);
  }
  // Two digits, with a leading zero.
  ReportWriter& TwoDigits(uint64_t number) {
    if (number < 10) *this << "0";
    return *this << number;
  }
  ReportWriter& Hex(uintptr_t number) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    *this << "0x";
    for (int shift = static_cast<int>(sizeof number) * 8 - 4; shift >= 0; shift -= 4) {
      *this << kDigits.substr((number >> shift) & 0xf, 1);
    }
    return *this;
  }
  void Flush() {
    WriteAll(fd_, buffer_.data(), used_);
    used_ = 0;
  }

 private:
  int fd_;
  std::array<char, 256> buffer_{};
  std::size_t used_ = 0;
};

std::string_view SignalName(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGABRT:
      return "SIGABRT";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    default:
      return "signal";
  }
}

std::string_view SignalMeaning(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "invalid memory access";
    case SIGABRT:
      return "aborted";
    case SIGBUS:
      return "bus error";
    case SIGFPE:
      return "arithmetic error";
    case SIGILL:
      return "illegal instruction";
    default:
      return "fatal signal";
  }
}

// "YYYY-MM-DD hh:mm:ss UTC" from seconds since 1970, by the civil calendar's arithmetic: gmtime
// is not async-signal-safe.
void WriteUtcTime(ReportWriter& out, int64_t seconds) {
  const int64_t days = (seconds >= 0 ? seconds : seconds - 86'399) / 86'400;
  const int64_t secondOfDay = seconds - days * 86'400;
  const int64_t shifted = days + 719'468;  // days since 0000-03-01
  const int64_t era = (shifted >= 0 ? shifted : shifted - 146'096) / 146'097;
  const int64_t dayOfEra = shifted - era * 146'097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  const int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  out.Signed(year) << "-";
  out.TwoDigits(static_cast<uint64_t>(month)) << "-";
  out.TwoDigits(static_cast<uint64_t>(day)) << " ";
  out.TwoDigits(static_cast<uint64_t>(secondOfDay / 3600)) << ":";
  out.TwoDigits(static_cast<uint64_t>(secondOfDay / 60 % 60)) << ":";
  out.TwoDigits(static_cast<uint64_t>(secondOfDay % 60)) << " UTC";
}

void WriteReport(int fd, int signal, const siginfo_t* info) {
  ReportWriter out(fd);
  out << kTitleText << " ended abnormally.\n";
  out << "Signal: " << SignalName(signal) << " (" << SignalMeaning(signal) << ", number ";
  out.Signed(signal) << ")\n";
  if (info != nullptr) {
    // A code of 0 or below: sent by kill, tgkill, raise or abort, not raised by the processor.
    if (info->si_code <= 0 && info->si_pid == getpid()) {
      out << "Sent by: the program itself (abort or raise)\n";
    } else if (info->si_code <= 0) {
      out << "Sent by: process ";
      out.Signed(info->si_pid) << "\n";
    } else {
      out << "Address: ";
      out.Hex(reinterpret_cast<uintptr_t>(info->si_addr)) << "\n";
    }
  }
  out << "Process: ";
  out.Signed(getpid()) << "\n";
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) == 0) {
    out << "Time: ";
    WriteUtcTime(out, now.tv_sec);
    out << "\n";
  }
  out << "Last commands, oldest first:\n";
  const RecentCommands* commands = gState.commands;
  const uint32_t recorded = commands != nullptr ? commands->Recorded() : 0;
  if (recorded == 0) out << "  (none)\n";
  const uint32_t first = recorded > RecentCommands::kCapacity
                             ? recorded - static_cast<uint32_t>(RecentCommands::kCapacity)
                             : 0;
  for (uint32_t index = first; index < recorded; ++index) {
    const int32_t id = commands->At(index);
    out << "  ";
    out.Signed(id);
    const std::string_view name = gState.names != nullptr ? gState.names(id) : std::string_view();
    if (!name.empty()) out << " " << name;
    out << "\n";
  }
  out << "Backtrace, innermost first:\n";
  out.Flush();
  std::array<void*, kBacktraceDepth> frames{};
  const int depth = backtrace(frames.data(), static_cast<int>(frames.size()));
  backtrace_symbols_fd(frames.data(), depth, fd);
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
  // A second thread that crashes while the first writes waits for the first to end the program.
  if (gReporting.test_and_set()) {
    for (;;) pause();
  }
  const char* path = gState.reportPath.data();
  int fd = -1;
  if (path[0] != '\0') {
    // A link planted at the report's name is removed, not followed; so is the last report.
    unlink(path);
    fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  }
  {
    ReportWriter err(STDERR_FILENO);
    err << "grainbox: ended by " << SignalName(signal);
    if (fd >= 0) {
      err << "; the crash report is in \"" << path << "\"\n";
    } else {
      err << "; the crash report could not be written to a file, so it follows\n";
    }
  }
  if (fd >= 0) {
    WriteReport(fd, signal, info);
    close(fd);
  } else {
    WriteReport(STDERR_FILENO, signal, info);
  }

  // The default action, unblocked, so that the program ends by this very signal.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal);
  pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
  raise(signal);
}

}  // namespace

std::span<const int> FatalSignals() {
  return kFatalSignals;
}

std::filesystem::path CrashReportPath(const std::filesystem::path& base) {
  return base / "files" / "crash-report.txt";
}

std::filesystem::path SeenCrashReportPath(const std::filesystem::path& base) {
  return base / "files" / "last-crash-report.txt";
}

CrashReporter::CrashReporter(const std::filesystem::path& reportPath,
                             const RecentCommands& commands, CommandNameLookup names) {
  if (gActive.exchange(true)) return;
  owner_ = true;
  const std::string path = reportPath.string();
  gState.reportPath.fill('\0');
  if (path.size() < gState.reportPath.size()) {
    std::copy(path.begin(), path.end(), gState.reportPath.begin());
  }
  gState.commands = &commands;
  gState.names = names;

  gState.signalStack = std::make_unique<char[]>(kSignalStackSize);
  stack_t stack{};
  stack.ss_sp = gState.signalStack.get();
  stack.ss_size = kSignalStackSize;
  gState.stackSet = sigaltstack(&stack, &gState.previousStack) == 0;

  // The first backtrace loads the unwinder (and may allocate); the handler's then does neither.
  std::array<void*, 2> warmUp{};
  backtrace(warmUp.data(), static_cast<int>(warmUp.size()));

  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // Another fatal signal inside the handler ends the program at once.
  sigemptyset(&action.sa_mask);
  for (const int signal : kFatalSignals) sigaddset(&action.sa_mask, signal);
  bool allSet = true;
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    allSet = sigaction(kFatalSignals[i], &action, &gState.previous[i]) == 0 && allSet;
  }
  installed_ = allSet;
}

CrashReporter::~CrashReporter() {
  if (!owner_) return;
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], &gState.previous[i], nullptr);
  }
  if (gState.stackSet) {
    sigaltstack(&gState.previousStack, nullptr);
    gState.stackSet = false;
  }
  gState.signalStack.reset();
  gState.commands = nullptr;
  gState.names = nullptr;
  gState.reportPath.fill('\0');
  gActive.store(false);
}

namespace {

// The "Signal:" line's value of a report ("SIGSEGV (invalid memory access, number 11)"), read from
// its first lines only; empty when there is none.
std::string ReportedSignal(const std::filesystem::path& report) {
  std::ifstream in(report, std::ios::binary);
  std::array<char, 1024> head{};
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  const std::string_view text(head.data(), static_cast<std::size_t>(in.gcount()));
  constexpr std::string_view kKey = "\nSignal: SIG";
  const std::size_t key = text.find(kKey);
  if (key == std::string_view::npos) return {};
  const std::size_t start = key + kKey.size() - 3;
  std::size_t end = start;
  while (end < text.size() && end - start < 8 && text[end] >= 'A' && text[end] <= 'Z') ++end;
  return std::string(text.substr(start, end - start));
}

}  // namespace

std::optional<CrashNotice> TakeCrashNotice(const std::filesystem::path& base) {
  const std::filesystem::path report = CrashReportPath(base);
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(report, error))) {
    return std::nullopt;
  }
  // A report that could not be moved aside before carries the sticky bit, which means nothing
  // else on a regular file: it has been told of. The handler makes every new report afresh, so
  // a new one never has it.
  struct stat status {};
  if (lstat(report.c_str(), &status) != 0 || (status.st_mode & S_ISVTX) != 0) {
    return std::nullopt;
  }
  const std::string signal = ReportedSignal(report);
  const std::filesystem::path seen = SeenCrashReportPath(base);
  // rename(2) replaces an older report there, and a link there rather than its target.
  std::filesystem::rename(report, seen, error);
  const std::filesystem::path named = error ? report : seen;
  std::string text = "The last run ended abnormally";
  if (!signal.empty()) text += " (" + signal + ")";
  text += ". Its crash report is in \"" + named.string() + "\".";
  if (error) {
    // Marked as told where it lies; when even that fails, the next start tells again.
    if (chmod(report.c_str(), (status.st_mode & 07777) | S_ISVTX) == 0) {
      text += " It could not be moved to \"" + seen.string() + "\" (" + error.message() +
              "), so it stays where it is and is not told of again.";
    }
  }
  return CrashNotice{text, "Crash Report"};
}

}  // namespace grainbox
