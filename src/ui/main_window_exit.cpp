// The main window's part in the saves at exit: a close by the user is asked whether to retry
// failed saves; a close that came from a signal or the logout is not.
#include "app/commands.h"
#include "ui/dialogs.h"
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

bool MainWindow::AskRetryFailedSave(std::string_view text) {
  if (!askOnFailedSave_ || closeUnattended_) return false;
  const Point corner = CenterOverMainWindow(MainWindowRect(), 200, 200);
  const FailedSaveChoice choice =
      RunFailedSaveBox(this, text, QPoint(corner.x, corner.y), failedSaveBox_);
  // A signal or the logout during the box cancels it: the close goes on without saving.
  return choice == FailedSaveChoice::Retry && !closeUnattended_;
}

}  // namespace grainbox
