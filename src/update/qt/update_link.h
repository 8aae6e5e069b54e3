// What the update check needs from the main window, which implements it (tests use a fake).
#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>

namespace grainbox {

class UpdateLink {
 public:
  virtual ~UpdateLink() = default;
  // The owner of the progress window, and the window it is centred over.
  virtual QWidget* MainWindow() = 0;
  // A message box centred over the main window, as the program's other messages are; returns the
  // QMessageBox::StandardButton chosen.
  virtual int ShowCenteredMessage(const QString& text, const QString& caption,
                                  QMessageBox::StandardButtons buttons, QMessageBox::Icon icon) = 0;
  // The same box, but task-modal: every window of the program is disabled while it is open (an
  // application-modal box), so that nothing changes under a question about the update.
  virtual int AskTaskModal(const QString& text, const QString& caption,
                           QMessageBox::StandardButtons buttons, QMessageBox::Icon icon) = 0;
  // The normal close: saves the session and the settings, then ends the event loop.
  virtual void CloseMainWindow() = 0;
};

}  // namespace grainbox
