// Opening an address in the desktop's web browser.
#include "ui/browser.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "ui/qt_text.h"

namespace grainbox {
namespace {

void ReportLater(Shell& shell, QObject& context, std::string address) {
  QMetaObject::invokeMethod(
      &context,
      [&shell, address = std::move(address)] {
        shell.ShowCenteredMessage(NoBrowserText(address), "Help", MessageButtons::Ok,
                                  MessageIcon::Warning);
      },
      Qt::QueuedConnection);
}

}  // namespace

std::string NoBrowserText(std::string_view address) {
  return "No web browser could be started to show the help page.\r\n\r\nIts address is:\r\n" +
         std::string(address);
}

void OpenInBrowser(std::string_view address, Shell& shell, QObject& context) {
  const QString text = QtText(address);
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) {
    // Qt starts a browser detached and says only whether it found one.
    if (!QDesktopServices::openUrl(QUrl(text))) ReportLater(shell, context, std::string(address));
    return;
  }
  // Owned by the application, not the window: an opener still running when the window goes
  // (one that waits for the browser it started) is ended with the program, and the callbacks,
  // tied to `context`, are dropped with it.
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  const std::string kept(address);
  QObject::connect(process, &QProcess::finished, &context,
                   [process, &shell, &context, kept](int code, QProcess::ExitStatus status) {
                     process->deleteLater();
                     if (status != QProcess::NormalExit || code != 0) {
                       ReportLater(shell, context, kept);
                     }
                   });
  QObject::connect(process, &QProcess::errorOccurred, &context,
                   [process, &shell, &context, kept](QProcess::ProcessError error) {
                     // A crash or a kill also ends in finished(), which reports it.
                     if (error != QProcess::FailedToStart) return;
                     process->deleteLater();
                     ReportLater(shell, context, kept);
                   });
  process->start(opener, {text});
}

}  // namespace grainbox
