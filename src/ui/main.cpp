// The program's entry: the main window over a world the size of the whole virtual screen.
#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>
#include <iostream>
#include <fcntl.h>
#include <unistd.h>

#include "app/game.h"
#include "ui/main_window.h"
#include "storage/settings.h"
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

}  // namespace

int main(int argc, char** argv) {
  // One cell is one device pixel: the layout is in pixels, so no scaling of the window.
  if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING")) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Grainbox");
  QApplication::setWindowIcon(QIcon(":/icons/aaa.svg"));

  const std::filesystem::path executable = QCoreApplication::applicationFilePath().toStdString();
  const std::filesystem::path base = executable.parent_path();
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  grainbox::Game game(std::max(1, desktop.width()), std::max(1, desktop.height()), base,
                      grainbox::SettingsPath(executable));

  game.executable = executable;
  grainbox::MainWindow window(game);
  CloseOnTerminationSignals(window);
  // At logout the desktop ends the program: save as a close would, before it does.
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                   [&window](QSessionManager&) { window.CloseUnattended(); });
  window.Start();
  const int status = QApplication::exec();
  window.Stop();
  // An accepted update replaces this executable now that the session and settings are saved.
  if (window.UpdateRestartRequested() && !grainbox::ReplaceAndRestart(executable)) {
    std::cerr << "grainbox: the downloaded update could not be installed and started in place of \""
              << executable.string() << "\"\n";
  }
  return status;
}
