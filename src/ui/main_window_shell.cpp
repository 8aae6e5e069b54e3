// The main window's answers to what the program's logic asks of it: boxes and dialogs, sounds and
// speech, the browser, the playfield's frames and blanking, the trace window, the selection
// frame, the zoom, printing, the capture, the clipboard and the stamp's picture.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

#include "app/commands.h"
#include "ui/browser.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/picture_decoder.h"
#include "ui/playfield_view.h"
#include "ui/printing.h"
#include "ui/qt_text.h"
#include "ui/selection_view.h"
#include "ui/simulation_thread.h"
#include "ui/sound_player.h"
#include "ui/speech.h"
#include "ui/trace_window.h"
#include "ui/window_capture.h"
#include "ui/zoom_view.h"

namespace grainbox {

// Carries out what the program's logic asks of the window, mostly by passing the request to the
// dialogs, the playfield, the simulation or the clipboard. The message boxes and dialogs run under
// a HoldsLifted for as long as they are open. The sound player and the trace window may be absent,
// and requests to them then do nothing. Zoom and copy both work from the picture the playfield
// last presented.
void MainWindow::PlaySound(std::string_view name) {
  if (sounds_) sounds_->Play(name);
}

// The cycles post their frames from the simulation thread; this serves code on the window's
// thread that holds the world.
void MainWindow::PresentFrame() {
  playfield_->repaint();
}

int64_t MainWindow::ReadCounter() {
  return simulation_->ReadCounter();
}

MessageResult MainWindow::ShowCenteredMessage(std::string_view text, std::string_view caption,
                                              MessageButtons buttons, MessageIcon icon) {
  // The corner is worked out for a fixed 200 by 200, whatever the length of the text.
  const Point corner = CenterOverMainWindow(MainWindowRect(), 200, 200);
  // This local is destroyed only after the return value has been made, so it covers the whole time
  // the box is open and ends before the caller continues.
  const HoldsLifted lifted(simulation_->Runner());
  return RunCenteredMessage(this, text, caption, buttons, icon, QPoint(corner.x, corner.y));
}

void MainWindow::ShowProgramModalMessage(std::string_view text, std::string_view caption) {
  const HoldsLifted lifted(simulation_->Runner());
  RunProgramModalMessage(this, text, caption);
}

std::string MainWindow::AskForNumber(std::string_view prompt, std::string_view title,
                                     std::string_view proposed) {
  const QRect frame = frameGeometry();
  const HoldsLifted lifted(simulation_->Runner());
  // The box opens at a fixed offset from the frame's corner: with the frame at (100, 80) it is
  // placed at (140, 230).
  return RunInputBox(this, prompt, title, proposed, frame.topLeft() + QPoint(40, 150),
                     FrameWidth());
}

uint32_t MainWindow::PickColor(uint32_t colourRef,
                               std::array<int32_t, kCustomColourCount>& customColours) {
  const HoldsLifted lifted(simulation_->Runner());
  return RunColourDialog(this, colourRef, customColours,
                         frameGeometry().topLeft() + QPoint(200, 200));
}

// The optional is passed on as the dialog gives it, so the caller must check for a path before
// using one.
std::optional<std::string> MainWindow::AskSaveGamePath(const std::filesystem::path& folder,
                                                       const std::string& proposed) {
  const HoldsLifted lifted(simulation_->Runner());
  return RunSaveGameDialog(this, folder, proposed);
}

std::optional<std::string> MainWindow::AskOpenGamePath(const std::filesystem::path& folder,
                                                       const std::string& proposed) {
  const HoldsLifted lifted(simulation_->Runner());
  return RunOpenGameDialog(this, folder, proposed);
}

void MainWindow::Beep() {
  QApplication::beep();
}

void MainWindow::SpeakText(std::string_view text) {
  // The namespace is needed: a plain SpeakText would find this method first and call itself
  // without end.
  grainbox::SpeakText(text);
}

void MainWindow::OpenUrl(std::string_view address) {
  OpenInBrowser(address, *this, *this);
}

void MainWindow::StopSound() {
  if (sounds_) sounds_->Stop();
}

void MainWindow::BlankPlayfield(uint32_t colourRef) {
  // Waiting frames are dropped before the blanking; in the other order, one already posted by the
  // simulation thread could be painted over the blank playfield.
  simulation_->DiscardFrames();
  playfield_->Blank(ColourFromRef(colourRef).rgb());
}

void MainWindow::SetTraceWindowOpen(bool open) {
  if (open) {
    // A trace window that still exists is shown again rather than replaced; only a close through
    // this method destroys it.
    if (!trace_) trace_ = std::make_unique<TraceWindow>();
    trace_->show();
  } else if (trace_) {
    trace_->close();
    trace_.reset();
  }
}

void MainWindow::TraceLine(std::string_view text) {
  // The user can close the window while trace_ still holds it, so its visibility is checked as
  // well; lines that arrive meanwhile are dropped, not kept for later.
  if (trace_ && trace_->isVisible()) trace_->WriteLine(text);
}

void MainWindow::ShowSelectionFrame(Point corner1, Point corner2) {
  playfield_->SetSelectionFrame(
      SelectionFrameRect(QPoint(corner1.x, corner1.y), QPoint(corner2.x, corner2.y)));
}

void MainWindow::HideSelectionFrame() {
  playfield_->SetSelectionFrame(std::nullopt);
}

void MainWindow::ZoomAtCursor(Point menuPoint) {
  const Point client = ScreenToClient(menuPoint);
  OpenZoomView(this, playfield_->Presented(), QPoint(client.x, client.y));
}

void MainWindow::PrintGame() {
  // Qualified for the same reason as in SpeakText. A false result leads to the warning, which
  // waits for the user before this method returns.
  if (!grainbox::PrintGame(this, game_.options)) {
    ShowCenteredMessage("The printer could not be started, so nothing was printed.", "Print",
                        MessageButtons::Ok, MessageIcon::Warning);
  }
}

void MainWindow::CaptureActiveWindow() {
  // The active window may be a dialog or the trace window rather than this one, and is null when
  // no window of the program is active.
  CaptureWindowToClipboard(*QGuiApplication::clipboard(), QApplication::activeWindow());
}

std::unique_ptr<StampSource> MainWindow::LoadStampPicture(const std::filesystem::path& path,
                                                          float scale) {
  // The caller owns the picture, which is already loaded and scaled when this returns.
  return std::make_unique<ScaledImage>(LoadScaledImage(path, scale));
}

void MainWindow::CopySelectionToClipboard(Point corner1, Point corner2) {
  // The pixels come from the presented picture, not from the world, so the copy shows what the
  // playfield last got.
  CopySelection(*QGuiApplication::clipboard(), playfield_->Presented(),
                SelectionArea(corner1.x, corner1.y, corner2.x, corner2.y));
}

}  // namespace grainbox
