// The program's entry: the main window over a world the size of the whole virtual screen.
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/command_table.h"
#include "app/crash_report.h"
#include "app/game.h"
#include "app/version.h"
#include "storage/owner_lock.h"
#include "storage/program_folders.h"
#include "ui/main_window.h"
#include "update/qt/replace_and_restart.h"

namespace {

int signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
  const char byte = 1;
  // Only async-signal-safe work here: the event loop picks the byte up.
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

// SIGTERM, SIGINT and SIGHUP close the main window the normal way, so the session and the
// settings are saved as on any other close; a failed save is told on the terminal.
void CloseOnTerminationSignals(grainbox::MainWindow& window) {
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
    char buffer[16];
    while (read(signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    window.CloseUnattended();
  });
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

constexpr char kUsage[] = R"(Usage: grainbox [--help | --version]
A falling-sand sandbox: pour grains of nine materials from spouts and shape their flow.

  --help      print this text and exit
  --version   print the program's name and version and exit

Any other argument is ignored and the game starts.

A copy in a folder it may write to keeps its settings (grainbox.ini), games, session and
pictures beside itself. An installed copy keeps its settings in $XDG_CONFIG_HOME/grainbox
(~/.config/grainbox) and the rest in $XDG_DATA_HOME/grainbox (~/.local/share/grainbox).
)";

// What the arguments ask for: the first --help or --version prints its text instead of starting.
enum class Request { StartGame, PrintHelp, PrintVersion };

Request ReadArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return Request::PrintHelp;
    if (std::strcmp(argv[i], "--version") == 0) return Request::PrintVersion;
  }
  return Request::StartGame;
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Without an absolute HOME, the home folder is the password database's, set before anything
// (Qt included) reads the variable.
void TakeHomeFromPasswordDatabase() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return;
  const passwd* entry = getpwuid(getuid());
  if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
    setenv("HOME", entry->pw_dir, 1);
  }
}

// Where this copy keeps its files, and whether it may.
struct FileSetUp {
  grainbox::ProgramFolders folders;
  grainbox::FileKeeping keeping = grainbox::FileKeeping::Owner;
  grainbox::OwnerLock lock;  // held for the whole run by the owner
};

// The folders are made, then the lock is taken in them, before anything reads them; an owner
// that is installed then seeds its data folder with the shipped pictures (so two first starts
// never seed it together). An installed copy without a home folder keeps nothing, rather than
// keep its files beside the executable. What fails is told on the terminal; the start's box
// names the folders that cannot serve.
FileSetUp SetUpProgramFolders(const std::filesystem::path& executable) {
  FileSetUp setUp;
  // The build's own install layout first, then the two any install of the program may have.
  const std::filesystem::path shared = grainbox::InstalledSharedFolder(
      executable, {GRAINBOX_SHARED_FROM_BIN, grainbox::kGamesSharedFromExecutable,
                   grainbox::kSharedFromExecutable});
  const grainbox::ExecutableFolderFacts facts = grainbox::ProbeExecutableFolder(executable, shared);
  grainbox::ProgramFolders& folders = setUp.folders;
  folders = grainbox::ChooseProgramFolders(executable, shared, facts, EnvironmentValue);
  if (!folders.problem.empty()) {
    std::cerr << "grainbox: " << folders.problem << "\n";
    if (!facts.writable || facts.beneathInstall) {
      // What the player still saves without being asked (a screenshot) goes to a folder of this
      // run's own, never beside the executable; the settings there are the defaults.
      setUp.keeping = grainbox::FileKeeping::NoHomeFolder;
      const char* temporary = std::getenv("TMPDIR");
      std::string pattern = temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp";
      pattern += "/grainbox-XXXXXX";
      if (mkdtemp(pattern.data()) != nullptr) {
        folders.data = pattern;
        folders.settingsFile = folders.data / folders.settingsFile.filename();
      }
      return setUp;
    }
  }
  grainbox::ProgramFolders foldersOnly = folders;
  foldersOnly.installed = false;  // makes the folders and seeds nothing
  const std::vector<std::string> problems = grainbox::PrepareProgramFolders(foldersOnly);
  for (const std::string& problem : problems) std::cerr << "grainbox: " << problem << "\n";

  const std::filesystem::path lockFolders[] = {folders.data, folders.settingsFile.parent_path()};
  setUp.lock = grainbox::OwnerLock::Take(lockFolders);
  switch (setUp.lock.State()) {
    case grainbox::Ownership::OtherCopy:
      setUp.keeping = grainbox::FileKeeping::OtherCopyOwns;
      {
        // One write, so that the lines of copies started together do not run into each other.
        std::string line = "grainbox: another copy";
        if (setUp.lock.OwnerPid() > 0)
          line += " (process " + std::to_string(setUp.lock.OwnerPid()) + ")";
        line += " owns the files (" + setUp.lock.File().string() +
                "); this copy keeps neither its session nor its settings\n";
        std::cerr << line << std::flush;
      }
      return setUp;
    case grainbox::Ownership::NoLock:
      std::cerr << "grainbox: no lock file could be made (" + setUp.lock.Problem() +
                       "), so another copy on these files would not be noticed\n";
      break;
    case grainbox::Ownership::Owner:
      break;
  }
  if (folders.installed && problems.empty()) {
    for (const std::string& problem : grainbox::PrepareProgramFolders(folders)) {
      std::cerr << "grainbox: " << problem << "\n";
    }
  }
  return setUp;
}

}  // namespace

int main(int argc, char** argv) {
  TakeHomeFromPasswordDatabase();
  // Answered before any window system is needed.
  if (const Request request = ReadArguments(argc, argv); request != Request::StartGame) {
    if (request == Request::PrintHelp) {
      std::cout << kUsage;
    } else {
      std::cout << grainbox::kTitleText << "\n";
    }
    return std::cout.flush() ? 0 : 1;
  }
  // The layout is in pixels, so the desktop's own scale is not applied. A scale asked for by
  // QT_SCALE_FACTOR or QT_SCREEN_SCALE_FACTORS still is: then one cell is one logical pixel,
  // drawn at that scale, and the screen's size (the playfield's) is in logical pixels too.
  if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING")) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Grainbox");
  QApplication::setWindowIcon(QIcon(":/icons/aaa.svg"));

  const std::filesystem::path executable = QCoreApplication::applicationFilePath().toStdString();
  FileSetUp files = SetUpProgramFolders(executable);
  const grainbox::ProgramFolders& folders = files.folders;
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  grainbox::Game game(std::max(1, desktop.width()), std::max(1, desktop.height()), folders.data,
                      folders.settingsFile);
  game.keeping = files.keeping;
  game.helpFolder = folders.shipped;
  game.executable = executable;
  // From here a fatal signal leaves a report beside the session and never saves; declared before
  // the window so that it is still there while the window goes.
  const grainbox::CrashReporter crashReporter(grainbox::CrashReportPath(game.base),
                                              game.recentCommands, &grainbox::CommandName);
  grainbox::MainWindow window(game);
  CloseOnTerminationSignals(window);
  // At logout the desktop ends the program: save as a close would, before it does.
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                   [&window](QSessionManager&) { window.CloseUnattended(); });
  window.Start();
  int status = QApplication::exec();
  window.Stop();
  // A stop that could not save has told what it lost, and is no success.
  if (game.saveFailedAtExit && status == 0) status = 1;
  // The updated copy that starts next must find the files free.
  files.lock.Release();
  // An accepted update replaces this executable now that the session and settings are saved.
  if (window.UpdateRestartRequested() && !grainbox::ReplaceAndRestart(executable)) {
    std::cerr << "grainbox: the downloaded update could not be installed and started in place of \""
              << executable.string() << "\"\n";
  }
  return status;
}
