// The main window's caption: the text the program sets, the status caption, and the note that
// follows it for a few seconds.
#include "app/caption.h"
#include "app/clip_recording.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "ui/simulation_thread.h"

namespace grainbox {

void MainWindow::SetTitle(const QString& text) {
  captionText_ = text;
  QString title = text;
  if (clip_) title += "    " + QtText(kClipRecordingMark);
  if (!captionNote_.isEmpty()) title += "    " + captionNote_;
  setWindowTitle(title);
}

void MainWindow::ShowCaptionNote(const QString& note) {
  captionNote_ = note;
  SetTitle(captionText_);
  captionNoteTimer_.start(6000);
}

// The cycles post their captions from the simulation thread; this serves code on the window's
// thread that holds the world.
void MainWindow::UpdateCaption() {
  if (game_.options.ShowStatus == 0) return;
  SetTitle(QString::fromStdString(StatusCaption(game_.options, game_.world, game_.clock)));
}

void MainWindow::SetCaption(std::string_view text) {
  simulation_->DiscardCaption();
  SetTitle(QtText(text));
}

}  // namespace grainbox
