// The main window: its construction, its start and stop sequences, the close, the commands it
// runs, the game timer and the online update's link to it.
#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QIcon>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <iostream>

#include "app/clip_recording.h"
#include "app/commands.h"
#include "app/exit_save.h"
#include "app/start.h"
#include "app/version.h"
#include "ui/dialogs.h"
#include "ui/frame_placement.h"
#include "ui/picture_thumbnails.h"
#include "ui/playfield_view.h"
#include "ui/qt_text.h"
#include "ui/simulation_thread.h"
#include "ui/sound_player.h"
#include "ui/toolbar_hover.h"
#include "ui/trace_window.h"
#include "update/qt/update_check.h"
#include "update/qt/update_link.h"
#include "update/update_config.h"

namespace grainbox {

// What the online update asks of the main window.
class WindowUpdateLink : public UpdateLink {
 public:
  explicit WindowUpdateLink(grainbox::MainWindow& window) : window_(window) {}

  QWidget* MainWindow() override { return &window_; }
  MessageResult ShowCenteredMessage(std::string_view text, std::string_view caption,
                                    MessageButtons buttons, MessageIcon icon) override {
    return window_.ShowCenteredMessage(text, caption, buttons, icon);
  }
  MessageResult AskTaskModal(std::string_view text, std::string_view caption,
                             MessageButtons buttons, MessageIcon icon) override {
    const Point corner = CenterOverMainWindow(window_.MainWindowRect(), 200, 200);
    return RunCenteredMessage(&window_, text, caption, buttons, icon, QPoint(corner.x, corner.y),
                              Qt::ApplicationModal);
  }
  void CloseMainWindow() override { window_.close(); }

 private:
  grainbox::MainWindow& window_;
};

MainWindow::MainWindow(Game& game)
    : game_(game),
      playfield_(new PlayfieldView(game.world.Width(), game.world.Height(), this)),
      scrollBar_(new QScrollBar(Qt::Horizontal, this)) {
  SetTitle(QtText(kTitleText));
  setAccessibleName(QtText(kTitleText));
  setWindowIcon(QIcon(":/icons/logo.svg"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The playfield is created below its final place and moved there by the start sequence.
  playfield_->move(0, PlayfieldTop + 20);
  scrollBar_->setGeometry(0, kPictureScrollBarTop, 100, kPictureScrollBarHeight);
  scrollBar_->setAccessibleName("Picture scroll bar");
  // Only the scroll requests move the picture toolbar: setting the bar's range or position
  // (at start, on a resize) leaves it where it is.
  connect(scrollBar_, &QScrollBar::actionTriggered, this,
          [this](int action) { ScrollPictureToolbar(action); });
  resize(400, 200);
  timer_.setTimerType(Qt::PreciseTimer);
  simulation_ = std::make_unique<SimulationThread>(
      game_,
      [this](QImage& frame) {
        playfield_->Present(frame);
        RecordClipFrame(frame);
      },
      [this](const QString& caption) {
        if (game_.options.ShowStatus != 0) SetTitle(caption);
      });
  connect(&timer_, &QTimer::timeout, this, [this] { simulation_->Tick(Extent()); });
  captionNoteTimer_.setSingleShot(true);
  connect(&captionNoteTimer_, &QTimer::timeout, this, [this] {
    captionNote_.clear();
    SetTitle(captionText_);
  });
}

// Defined here, where the types behind the unique_ptr members are complete, as deleting them
// requires.
MainWindow::~MainWindow() = default;

void MainWindow::Start() {
  StartFindings found;
  {
    const WorldHold hold(simulation_->Runner());
    found = StartGame(game_, *this, std::cerr);
  }
  started_ = true;

  FitPictureScrollBar();
  show();
  raise();
  activateWindow();
  // The window manager puts its frame around the window only now; the stored outer size is
  // the frame's, so the client size is corrected once the frame is known.
  WhenFramed(*this, [this](bool) { CorrectPlacementForFrame(); });
  // One after the other: a box's own event loop would otherwise open the second over it.
  if (found.AnythingToTell()) {
    QTimer::singleShot(0, this, [this, found] {
      const WorldHold hold(simulation_->Runner());
      ReportStartFindings(game_, *this, found);
    });
  }
}

std::string MainWindow::PrepareUpdateCheck(const UpdateConfig& config) {
  // The link must exist before the check, which is built on it. Until this has run there is no
  // check, and CheckForUpdate does nothing.
  updateLink_ = std::make_unique<WindowUpdateLink>(*this);
  updateCheck_ = std::make_unique<UpdateCheck>(*updateLink_, config, game_.executable);
  return updateCheck_->CertificateProblem();
}

void MainWindow::LoadCursorsAndSounds() {
  cursors_ = LoadCursors();
  // Before this the sound player is null, and PlaySound and StopSound pass over it silently.
  sounds_ = std::make_unique<SoundPlayer>(QStringLiteral(":/sounds"), this);
}

void MainWindow::Stop() {
  if (stopped_ || !started_) return;
  // A clip under way is finished and kept, as F9 would.
  if (clip_) EndClip(true);
  stopped_ = true;
  StopGame(game_, *this, PlacementToStore(), std::cerr);
  if (trace_) trace_->close();
}

void MainWindow::EndGameCycles() {
  // The timer goes first, so that no further tick reaches a simulation that is stopping.
  timer_.stop();
  // The world as of the last whole cycle: a batch under way ends with the cycle it is in.
  simulation_->Stop();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A close that arrives while a box, a dialog or a menu of a command is open (the window stays
  // usable under them, and a signal or the logout can come at any time) first cancels them, so
  // that the command ends as cancelled, with "PlayGame" put back, before the game is saved.
  // Otherwise the command would go on after the save: a confirmed restart would delete the
  // session just written.
  bool cancelled = false;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // Hidden windows are passed over: rejecting them would end nothing, and counting them as
    // cancelled would put the close off each time it is tried.
    if (widget == this || !widget->isVisible()) continue;
    if (auto* dialog = qobject_cast<QDialog*>(widget)) {
      dialog->reject();
      cancelled = true;
    } else if (auto* menu = qobject_cast<QMenu*>(widget)) {
      menu->close();
      cancelled = true;
    }
  }
  // Cancelling only asks a box's or menu's event loop to end. The command that opened it goes on
  // once this handler has returned, so this close is ignored and tried again from the event loop.
  // After the game has stopped there is nothing left to protect, and the close is accepted at
  // once.
  if (cancelled && !stopped_) {
    event->ignore();
    QTimer::singleShot(0, this, [this] { close(); });
    return;
  }
  askOnFailedSave_ = true;
  Stop();
  event->accept();
}

void MainWindow::RunCommand(int32_t id, std::string_view itemText) {
  if (stopped_) return;  // the game has been saved: nothing may change it any more
  // Menus, toolbar buttons and shortcuts all come through here, so a command has the world to
  // itself while it runs. A command that opens a box gives the hold up for that time through
  // HoldsLifted. `itemText` matters for the games menu, where it carries the file's name.
  const WorldHold hold(simulation_->Runner());
  DispatchCommand(game_, *this, id, itemText);
}

void MainWindow::StopGameTimer() {
  timer_.stop();
  // The timer may already have handed over a tick that has not run yet. Without dropping it, one
  // more cycle could follow the stop.
  simulation_->Runner().DropPendingTick();
}

void MainWindow::StartGameTimer() {
  // Refused after the stop, so that a command ending late cannot set the saved game going again.
  // On a running timer this starts over with the current interval.
  if (!stopped_) timer_.start(game_.options.TimerInterval);
}

void MainWindow::CheckForUpdate() {
  // The check's boxes and downloads never touch the world.
  const HoldsLifted lifted(simulation_->Runner());
  if (updateCheck_) updateCheck_->CheckForUpdate(QtText(kVersionText));
}

bool MainWindow::UpdateRestartRequested() const {
  // False as well when no check was ever prepared, so main then ends without replacing anything.
  return updateCheck_ && updateCheck_->RestartRequested();
}

}  // namespace grainbox
