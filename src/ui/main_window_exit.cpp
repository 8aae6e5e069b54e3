// The main window's saves at exit: retried or given up at the user's word, or told on the
// terminal when the close came from a signal or the logout.
#include <iostream>

#include "app/commands.h"
#include "ui/dialogs.h"
#include "app/exit_save.h"
#include "ui/main_window.h"

namespace grainbox {

void MainWindow::CloseUnattended() {
  closeUnattended_ = true;
  // A retry box open means the close is under way already: cancelling the box lets it end.
  if (failedSaveBox_) {
    failedSaveBox_->reject();
    return;
  }
  close();
}

void MainWindow::SaveOnExit() {
  const QRect frame = frameGeometry();
  const WindowPlacement placement{frame.x(),      frame.y(),     frame.width(),
                                  frame.height(), isMaximized(), isMinimized()};
  std::vector<SaveFailure> failures = SaveSessionAndSettings(game_, *this, placement);
  while (!failures.empty()) {
    std::cerr << SaveFailureLines(failures) << std::flush;
    if (!askOnFailedSave_ || closeUnattended_) return;
    const Point corner = CenterOverMainWindow(MainWindowRect(), 200, 200);
    const FailedSaveChoice choice =
        RunFailedSaveBox(SaveFailureText(failures), QPoint(corner.x, corner.y), failedSaveBox_);
    if (choice == FailedSaveChoice::Quit || closeUnattended_) return;
    failures = SaveSessionAndSettings(game_, *this, placement);
  }
}

}  // namespace grainbox
