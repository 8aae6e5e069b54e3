// The main window and its start and stop sequences.
#include "ui/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <ctime>
#include <iostream>

#include "app/added_commands.h"
#include "app/caption.h"
#include "app/command_ids.h"
#include "app/commands.h"
#include "app/exit_save.h"
#include "app/mouse_modes.h"
#include "app/pen_shapes.h"
#include "app/picture_list.h"
#include "app/screenshots.h"
#include "app/start.h"
#include "app/window_placement.h"
#include "storage/session.h"
#include "storage/settings.h"
#include "ui/browser.h"
#include "ui/dialogs.h"
#include "ui/frame_placement.h"
#include "ui/picture_decoder.h"
#include "ui/picture_thumbnails.h"
#include "ui/playfield_view.h"
#include "ui/printing.h"
#include "ui/qt_text.h"
#include "ui/selection_view.h"
#include "ui/simulation_thread.h"
#include "ui/sound_player.h"
#include "ui/speech.h"
#include "ui/toolbar_hover.h"
#include "ui/trace_window.h"
#include "ui/window_capture.h"
#include "ui/zoom_view.h"
#include "update/qt/update_check.h"
#include "update/qt/update_link.h"
#include "update/update_config.h"

namespace grainbox {
namespace {

// A stand-in for a picture or an icon that cannot be drawn: a grey tile with a cross.
QIcon PlaceholderIcon() {
  QPixmap pixmap(kToolbarIconSize, kToolbarIconSize);
  pixmap.fill(QColor(160, 160, 160));
  QPainter painter(&pixmap);
  painter.setPen(QPen(QColor(90, 90, 90), 2));
  painter.drawLine(5, 5, 18, 18);
  painter.drawLine(18, 5, 5, 18);
  return QIcon(pixmap);
}

// What a picture button shows until its thumbnail has been decoded: a plain light tile.
QIcon PendingPictureIcon() {
  QPixmap pixmap(kToolbarIconSize, kToolbarIconSize);
  pixmap.fill(kPendingThumbnailColour);
  return QIcon(pixmap);
}

// The key state and the client point of a mouse event, as the mouse modes take them.
int32_t MouseKeys(const QMouseEvent* event) {
  // `buttons()` is the state after the event, so a release of the left button comes without the
  // left-button bit, while a move during a drag has it.
  int32_t keys = 0;
  if ((event->buttons() & Qt::LeftButton) != 0) keys |= kKeyLeftButton;
  if ((event->modifiers() & Qt::ShiftModifier) != 0) keys |= kKeyShift;
  if ((event->modifiers() & Qt::ControlModifier) != 0) keys |= kKeyControl;
  return keys;
}

uint32_t MousePoint(const QMouseEvent* event) {
  // The position is in the window's client coordinates, not the playfield's: the playfield's top
  // row is at y = PlayfieldTop. It is rounded to whole pixels before it is packed.
  const QPoint p = event->position().toPoint();
  return PackPoint(p.x(), p.y());
}

}  // namespace

// What the online update asks of the main window.
class WindowUpdateLink : public UpdateLink {
 public:
  explicit WindowUpdateLink(grainbox::MainWindow& window) : window_(window) {}

  QWidget* MainWindow() override { return &window_; }
  MessageResult ShowCenteredMessage(std::string_view text, std::string_view caption,
                                    MessageButtons buttons, MessageIcon icon) override {
    // Goes through the window's own method, so the box is not modal and any hold on the world is
    // lifted while it is open.
    return window_.ShowCenteredMessage(text, caption, buttons, icon);
  }
  MessageResult AskTaskModal(std::string_view text, std::string_view caption,
                             MessageButtons buttons, MessageIcon icon) override {
    // Calls RunCenteredMessage directly because the window's ShowCenteredMessage has no choice of
    // modality. It lifts no hold itself; CheckForUpdate has done that around the check.
    const Point corner = CenterOverMainWindow(window_.MainWindowRect(), 200, 200);
    return RunCenteredMessage(text, caption, buttons, icon, QPoint(corner.x, corner.y),
                              Qt::ApplicationModal);
  }
  // Takes the normal close path through closeEvent, so the game is stopped first. The close is put
  // off by one turn of the event loop if a dialog or a menu is still open.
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
  // main keeps the window as a local variable and still calls Stop and UpdateRestartRequested
  // after the event loop has ended, so a close must not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The playfield is created below its final place and moved there by the start sequence.
  playfield_->move(0, PlayfieldTop + 20);
  scrollBar_->setGeometry(0, kPictureScrollBarTop, 100, kPictureScrollBarHeight);
  scrollBar_->setAccessibleName("Picture scroll bar");
  // Only the scroll requests move the picture toolbar: setting the bar's range or position
  // (at start, on a resize) leaves it where it is.
  connect(scrollBar_, &QScrollBar::actionTriggered, this,
          [this](int action) { ScrollPictureToolbar(action); });
  // A first size, in force until ApplyStoredPlacement sets the stored one.
  resize(400, 200);
  // Qt's default coarse timer may be off by 5% of its interval; the game's pace needs the precise
  // one.
  timer_.setTimerType(Qt::PreciseTimer);
  // Both callbacks end in widgets. The status option is read when a caption is delivered, so a
  // caption made before the option was switched off does not replace the title afterwards.
  simulation_ = std::make_unique<SimulationThread>(
      game_, [this](QImage& frame) { playfield_->Present(frame); },
      [this](const QString& caption) {
        if (game_.options.ShowStatus != 0) SetTitle(caption);
      });
  // The timer runs no cycle itself. It hands the simulation a tick together with the client size,
  // which is read here on the window's own thread.
  connect(&timer_, &QTimer::timeout, this, [this] { simulation_->Tick(Extent()); });
  captionNoteTimer_.setSingleShot(true);
  // When a note's time is up, the title goes back to the last caption, which SetTitle keeps
  // without the note.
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
    // The hold covers StartGame alone. The block ends it before the window is shown, so the
    // simulation is not kept waiting by the steps below.
    const WorldHold hold(simulation_->Runner());
    found = StartGame(game_, *this, std::cerr);
  }
  // Set once StartGame is done: until then FitPictureScrollBar leaves the bar alone and Stop saves
  // nothing, so a start that has not finished cannot write a half-loaded game.
  started_ = true;

  FitPictureScrollBar();
  show();
  raise();
  activateWindow();
  // The window manager puts its frame around the window only now; the stored outer size is
  // the frame's, so the client size is corrected once the frame is known.
  WhenFramed(*this, [this](bool) { CorrectPlacementForFrame(); });
  // One after the other: a box's own event loop would otherwise open the second over it.
  if (found.crashNotice || found.session.start == SessionStart::Damaged) {
    // Queued, so the boxes open from the running event loop over a window already shown. The
    // findings are captured by copy because this function has returned by then. The hold taken
    // inside is lifted again by the window's message methods while a box is open.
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

void MainWindow::BuildMenus() {
  // Must run before CreateToolbars: the toolbar buttons take their icons from the list filled
  // here, and the drop-down buttons take the menus as they are at that moment, so a menu made
  // later would not be attached.
  BuildToolbarImagesAndSettingsMenu();
  CreateMenus();
}

void MainWindow::CreateToolbars(std::span<const PictureButton> pictures) {
  // The playfield gets its final place before the toolbars are laid out around it, 20 pixels above
  // where the constructor put it.
  playfield_->move(0, PlayfieldTop);
  CreateMainToolbar();
  CreateToolsToolbar();
  CreatePictureToolbar(pictures);
  scrollBar_->setPageStep(25);
  scrollBar_->setSingleStep(kImageButtonPitch);
  scrollBar_->setValue(1);  // its range follows the window's width (FitPictureScrollBar)
}

void MainWindow::Stop() {
  // Called by closeEvent and once more by main after the event loop; the first call does the work
  // and later ones return here.
  if (stopped_ || !started_) return;
  // Set before StopGame, so that commands, extra keys and timer starts arriving while it runs are
  // turned away and cannot change the game being saved.
  stopped_ = true;
  // The outer rectangle with the frame is stored, since the next start takes the stored size as
  // the frame's and works the client size out from it.
  const QRect frame = frameGeometry();
  const WindowPlacement placement{frame.x(),      frame.y(),     frame.width(),
                                  frame.height(), isMaximized(), isMinimized()};
  StopGame(game_, *this, placement, std::cerr);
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

// ---- placement

int MainWindow::FrameWidth() const {
  // The left and right borders together: an outer width of 408 around a client width of 400 gives
  // 8. Before the window manager has framed the window the two widths are equal and the result is
  // 0.
  const int width = frameGeometry().width() - geometry().width();
  return width > 0 ? width : 0;
}

FramedPlacement MainWindow::PlacementForFrame() const {
  // Works from the requested outer rectangle, not from where the window is now, so it can be asked
  // twice: first with margins of 0 before the frame exists, then with the real ones, without the
  // first answer shifting the second.
  const QSize margins = frameGeometry().size() - geometry().size();
  const WindowRect& wanted = requestedPlacement_;
  return PlaceMainWindow(wanted.left, wanted.top, wanted.width, wanted.height, margins.width(),
                         margins.height(), game_.world.Width(), game_.world.Height());
}

void MainWindow::ApplyStoredPlacement() {
  const Options& options = game_.options;
  // Kept apart from the window's geometry, because CorrectPlacementForFrame needs the stored wish
  // again after the move and resize below have already changed that geometry.
  requestedPlacement_ = {options.Left, options.Top, options.Width, options.Height};
  const FramedPlacement placement = PlacementForFrame();
  move(placement.left, placement.top);
  resize(placement.clientWidth, placement.clientHeight);
}

void MainWindow::CorrectPlacementForFrame() {
  placementSettled_ = true;
  // A maximized or minimized window has its size from the window manager; resizing it here would
  // fight that state.
  if (isMaximized() || isMinimized()) return;
  const FramedPlacement placement = PlacementForFrame();
  const QSize client(placement.clientWidth, placement.clientHeight);
  // Size and place are each touched only when they differ, so a window that already fits gets no
  // extra resize event, which would lay out the toolbars again.
  if (client != size()) resize(client);
  if (frameGeometry().topLeft() != QPoint(placement.left, placement.top)) {
    move(placement.left, placement.top);
  }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Resize events can come before the toolbars exist and before the start is complete; both calls
  // check for that themselves.
  FitToolbars();
  FitPictureScrollBar();
}

// ---- toolbars and menus

void MainWindow::BuildAccelerators() {
  Trace(game_, *this, "BuildAccelerators");
  for (const Accelerator& accelerator : Accelerators()) {
    auto* shortcut = new QShortcut(QKeySequence(QtText(accelerator.keys)), this);
    // The keys act while this window is the active one, so what is typed into a box open beside it
    // does not run commands.
    shortcut->setContext(Qt::WindowShortcut);
    const int32_t id = accelerator.id;
    connect(shortcut, &QShortcut::activated, this, [this, id] { RunCommand(id); });
  }
  for (const ExtraKeyBinding& binding : kExtraKeys) {
    auto* shortcut = new QShortcut(QKeySequence(QtText(binding.keys)), this);
    shortcut->setContext(Qt::WindowShortcut);
    const ExtraKey key = binding.key;
    connect(shortcut, &QShortcut::activated, this, [this, key] { RunExtraKey(key); });
  }
  BuildAddedKeys();
}

void MainWindow::RunExtraKey(ExtraKey key) {
  if (stopped_) return;  // the game has been saved: nothing may change it any more
  // These keys have no command id and do not pass through DispatchCommand. Each function therefore
  // takes the hold it needs: the single step takes one, while the screenshot reads the picture
  // already presented and needs none.
  switch (key) {
    case ExtraKey::SingleStep:
      StepOneCycle();
      break;
    case ExtraKey::Screenshot:
      SaveScreenshot();
      break;
  }
}

void MainWindow::StepOneCycle() {
  // The hold comes before the option is read, so that no cycle is under way when the decision is
  // made. A step is run only while the game is paused; with the game playing the key does nothing.
  const WorldHold hold(simulation_->Runner());
  if (game_.options.PlayGame != 0) return;
  Trace(game_, *this, "SingleStep");
  simulation_->StepOnce(Extent());
}

void MainWindow::SaveScreenshot() {
  Trace(game_, *this, "SaveScreenshot");
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // Saves the picture as last shown, not the world, which may be in the middle of a cycle. It is
  // encoded in memory first, so a failed encoding leaves no file behind.
  if (!playfield_->Presented().save(&buffer, "PNG")) {
    ShowCaptionNote("Screenshot not saved: the picture could not be encoded");
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const ScreenshotResult result =
      WriteScreenshot(ScreenshotFolder(game_.base), local,
                      std::span(reinterpret_cast<const unsigned char*>(png.constData()),
                                static_cast<std::size_t>(png.size())));
  if (result.Ok()) {
    ShowCaptionNote("Screenshot saved as " + QString::fromStdString(result.path.string()));
  } else {
    // Told on the terminal as well, because the note in the title disappears after six seconds.
    std::cerr << "grainbox: screenshot not saved: " << result.failure << "\n";
    ShowCaptionNote("Screenshot not saved: " + QString::fromStdString(result.failure));
  }
}

void MainWindow::SetTitle(const QString& text) {
  // The caption is remembered without the note. A status caption that arrives while a note shows
  // thus replaces just its own part: "A" with note "B" becomes "A    B", then "C    B", and "C"
  // when the note ends.
  captionText_ = text;
  setWindowTitle(captionNote_.isEmpty() ? text : text + "    " + captionNote_);
}

void MainWindow::ShowCaptionNote(const QString& note) {
  captionNote_ = note;
  SetTitle(captionText_);
  // Starting a timer that is already running restarts it, so a second note gets its full 6000 ms
  // and is not cut short by the first one's time.
  captionNoteTimer_.start(6000);
}

void MainWindow::BuildAddedKeys() {
  // Shortcuts of their own beside the accelerator table, in no menu, so that the menus, buttons
  // and accelerators stay as they are.
  for (const AddedKey& key : AddedKeys()) {
    auto* shortcut = new QShortcut(QKeySequence(QtText(key.keys)), this);
    shortcut->setContext(Qt::WindowShortcut);
    const int32_t id = key.id;
    connect(shortcut, &QShortcut::activated, this, [this, id] { RunCommand(id); });
  }
}

QIcon MainWindow::ToolbarIcon(int image) const {
  // Images count from 1. An image of 0, a negative one or one past the end gives an empty icon, so
  // the button shows its text alone.
  if (image >= 1 && static_cast<std::size_t>(image) < toolbarIcons_.size()) {
    return toolbarIcons_[static_cast<std::size_t>(image)];
  }
  return {};
}

void MainWindow::BuildToolbarImagesAndSettingsMenu() {
  Trace(game_, *this, "BuildToolbarImagesAndSettingsMenu");
  // Slot 0 holds an empty icon, so that the first name lands at index 1, where ToolbarIcon looks
  // for it. Assigning also drops what an earlier build left.
  toolbarIcons_.assign(1, QIcon());
  for (std::string_view name : ToolbarIconNames()) {
    const QString path = ":/icons/" + QtText(name) + ".svg";
    QIcon icon(path);
    // A missing or undrawable file still takes its slot with a placeholder; leaving it out would
    // shift every later icon by one button.
    if (!QFile::exists(path) || icon.pixmap(kToolbarIconSize, kToolbarIconSize).isNull()) {
      icon = PlaceholderIcon();
    }
    toolbarIcons_.push_back(icon);
  }
  settingsMenu_ = BuildMenu(SettingsMenuItems(), "Settings menu");
  for (QAction* action : settingsMenu_->actions()) {
    const int32_t id = action->data().toInt();
    // Items tied to an option can show a check mark. Qt flips the mark when such an item is
    // chosen; SyncCheckMarks sets it from the option itself, which is what counts.
    if (CheckMarkOption(game_.options, id) != nullptr) action->setCheckable(true);
  }
}

std::unique_ptr<QMenu> MainWindow::BuildMenu(std::span<const MenuItem> items, const QString& name) {
  auto menu = std::make_unique<QMenu>();
  menu->setAccessibleName(name);
  for (const MenuItem& item : items) {
    if (item.text == "-") {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QtText(item.text));
    action->setData(item.id);
    action->setObjectName(QString::number(item.id));
    const int32_t id = item.id;
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    // `emplace` keeps the first action entered for an id. If a menu item and a toolbar button
    // share an id, ActionOf returns the one built first. The menu owns its actions, so it must
    // live as long as this map is used.
    actions_.emplace(id, action);
  }
  return menu;
}

void MainWindow::CreateMenus() {
  Trace(game_, *this, "CreateMenus");
  contextMenu_ = BuildMenu(ContextMenuItems(), "Context menu");
  helpMenu_ = BuildMenu(HelpMenuItems(), "Help menu");
  printMenu_ = BuildMenu(PrintMenuItems(), "Print menu");
  // The selection menu's choice is returned to the mouse code, which runs it.
  selectionMenu_ = std::make_unique<QMenu>();
  selectionMenu_->setAccessibleName("Selection menu");
  for (const MenuItem& item : SelectionMenuItems()) {
    if (item.text == "-") {
      selectionMenu_->addSeparator();
    } else {
      selectionMenu_->addAction(QtText(item.text))->setData(item.id);
    }
  }
  gamesMenu_ = std::make_unique<QMenu>();
  gamesMenu_->setAccessibleName("Games menu");
  // Filled each time it is about to open, so games saved or deleted since the last time are shown
  // correctly.
  connect(gamesMenu_.get(), &QMenu::aboutToShow, this, [this] { BuildGamesMenu(); });
}

void MainWindow::BuildGamesMenu() {
  Trace(game_, *this, "BuildGamesMenu");
  // Clearing deletes the old actions. They are not entered in `actions_`, so no pointer to a
  // deleted action stays behind there.
  gamesMenu_->clear();
  const std::vector<std::string> games = ListGames(game_.base);
  const auto add = [this](int32_t id, const QString& text) {
    QAction* action = gamesMenu_->addAction(text);
    action->setData(id);
    // The id tells only the position in this listing, so the name goes along with the command; the
    // folder may have changed by the time the item is chosen.
    connect(action, &QAction::triggered, this,
            [this, id, text] { RunCommand(id, text.toStdString()); });
  };
  if (games.empty()) {
    // The item for an empty list has the first id to itself. Real games start one above it, so the
    // two cases can be told apart by id.
    add(CmdGamesFirst, QtText(kNoGamesText));
    return;
  }
  int32_t id = CmdGamesFirst + 1;
  for (const std::string& name : games) {
    // Ids past CmdGamesLast lie outside the range for games, so the list is cut there: it holds at
    // most CmdGamesLast - CmdGamesFirst names.
    if (id > CmdGamesLast) break;
    add(id++, QString::fromStdString(name));
  }
}

QAction* MainWindow::CommandAction(int32_t id, const QString& text, int image) {
  auto* action = new QAction(ToolbarIcon(image), text, this);
  action->setData(id);
  action->setObjectName(QString::number(id));
  action->setToolTip(QtText(ToolTipText(id)));
  connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
  actions_.emplace(id, action);
  return action;
}

void MainWindow::CreateToolbarFont() {
  const Options& options = game_.options;
  toolbarFont_ = QFont(QString::fromStdString(options.FontName));
  // A stored size of 0 means 8 points. Other values are kept within 1 to 200, since Qt accepts no
  // point size of 0 or less.
  const int points = options.FontSize == 0 ? 8 : options.FontSize;
  toolbarFont_.setPointSize(std::clamp(points, 1, 200));
  // The attributes are bits: 1 bold, 2 italic, 4 underlined, 8 struck out. A value of 5 gives a
  // bold, underlined font. CreateMainToolbar copies the font, so this must run before it to have
  // an effect there.
  toolbarFont_.setBold((options.FontAttr & 1) != 0);
  toolbarFont_.setItalic((options.FontAttr & 2) != 0);
  toolbarFont_.setUnderline((options.FontAttr & 4) != 0);
  toolbarFont_.setStrikeOut((options.FontAttr & 8) != 0);
}

namespace {

QToolBar* NewToolbar(QWidget* parent, const QString& name) {
  // A plain child widget with no layout to place it: FitToolbars sets its position and size. It is
  // fixed in place, since a bar dragged elsewhere would be put back at the next resize.
  auto* toolbar = new QToolBar(parent);
  toolbar->setAccessibleName(name);
  toolbar->setObjectName(name);
  toolbar->setMovable(false);
  toolbar->setFloatable(false);
  toolbar->setIconSize(QSize(kToolbarIconSize, kToolbarIconSize));
  toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  return toolbar;
}

// The text a toolbar button shows and reads out: its action's text as it stands. The button
// would otherwise show the action's icon text, which Qt derives by trimming the blanks.
void ShowTextAsItStands(QAction& action, QToolBar& toolbar) {
  action.setIconText(action.text());
  // Finds the button only after the action has been added to the toolbar. An icon text set by hand
  // no longer follows the action's text, so this is called again after each change of the text.
  if (QWidget* button = toolbar.widgetForAction(&action)) button->setAccessibleName(action.text());
}

// What assistive technology reads out beside a button's name: its tool tip, then the command
// it sends, "command 507". The end-to-end tests find each button by that id.
void DescribeCommand(QWidget& button, int32_t id) {
  const QString command = QStringLiteral("command %1").arg(id);
  const QString tip = QtText(ToolTipText(id));
  // With a tip "Open a game" and id 507 the description is "Open a game (command 507)"; without a
  // tip it is "command 507".
  button.setAccessibleDescription(tip.isEmpty() ? command : tip + " (" + command + ")");
}

}  // namespace

void MainWindow::CreateMainToolbar() {
  Trace(game_, *this, "CreateMainToolbar");
  mainToolbar_ = NewToolbar(this, "Main toolbar");
  mainToolbar_->setFont(toolbarFont_);
  for (const ToolbarButton& button : MainToolbarButtons()) {
    if (button.style == ButtonStyle::Separator) {
      mainToolbar_->addSeparator();
      continue;
    }
    // This button's label contains the current import size, so it is made from the option and not
    // taken from the table. ShowImportScale renews it when the size changes.
    const QString text = button.id == CmdImportScale
                             ? QString::fromStdString(ImportScaleLabel(game_.options.ImportSize))
                             : QtText(button.text);
    QAction* action = CommandAction(button.id, text, button.image);
    action->setCheckable(button.style == ButtonStyle::Check);
    mainToolbar_->addAction(action);
    ShowTextAsItStands(*action, *mainToolbar_);
    auto* widget = qobject_cast<QToolButton*>(mainToolbar_->widgetForAction(action));
    if (widget == nullptr) continue;
    DescribeCommand(*widget, button.id);
    if (button.style == ButtonStyle::DropDown) {
      // A drop-down button other than open, print and settings gets the help menu, so a new one in
      // the table needs its own case here.
      QMenu* menu = button.id == CmdOpen       ? gamesMenu_.get()
                    : button.id == CmdPrint    ? printMenu_.get()
                    : button.id == CmdSettings ? settingsMenu_.get()
                                               : helpMenu_.get();
      widget->setMenu(menu);
      // The menu opens from the arrow part; a click on the rest of the button still sends the
      // button's own command.
      widget->setPopupMode(QToolButton::MenuButtonPopup);
    }
  }
  // The style comes before the fitting, because the size hint used by FitToolbars depends on it.
  ApplyToolbarStyle(*mainToolbar_, *toolbarStyle_);
  FitToolbars();
  mainToolbar_->show();
  hoverReset_ = std::make_unique<ToolbarHoverReset>(*this);
}

void MainWindow::FitToolbars() {
  // Both toolbars are as wide as their buttons but no wider than the client area (the main
  // toolbar, docked at the top, always spans it); buttons that do not fit are offered by the
  // toolbar's overflow button at its right end.
  if (mainToolbar_ != nullptr) {
    mainToolbar_->setGeometry(0, 0, width(), mainToolbar_->sizeHint().height());
  }
  if (toolsToolbar_ != nullptr) {
    const QSize hint = toolsToolbar_->sizeHint();
    // In a window 600 wide, buttons that ask for 750 get a bar of 600; in one 900 wide the bar
    // ends at 750 and leaves the rest of the row free.
    toolsToolbar_->setGeometry(0, kToolsToolbarTop, std::min(width(), hint.width()), hint.height());
  }
}

void MainWindow::CreateToolsToolbar() {
  Trace(game_, *this, "CreateToolsToolbar");
  toolsToolbar_ = NewToolbar(this, "Tools toolbar");
  toolsGroup_ = new QActionGroup(this);
  // At most one tool is checked, and a click on the checked one can uncheck it, so that having no
  // tool chosen is a possible state.
  toolsGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (const ToolbarButton& button : ToolsToolbarButtons()) {
    QAction* action = CommandAction(button.id, QtText(button.text), button.image);
    action->setCheckable(true);
    toolsGroup_->addAction(action);
    toolsToolbar_->addAction(action);
    ShowTextAsItStands(*action, *toolsToolbar_);
    if (QWidget* widget = toolsToolbar_->widgetForAction(action)) {
      DescribeCommand(*widget, button.id);
    }
  }
  ApplyToolbarStyle(*toolsToolbar_, *toolbarStyle_);
  FitToolbars();
  toolsToolbar_->show();
}

void MainWindow::CreatePictureToolbar(std::span<const PictureButton> pictures) {
  Trace(game_, *this, "CreatePictureToolbar");
  const int count = static_cast<int>(pictures.size());
  pictureToolbar_ = new QWidget(this);
  pictureToolbar_->setAccessibleName("Picture toolbar");
  // One strip as long as all its buttons, usually wider than the window; ScrollPictureToolbar
  // shifts it left under the window's edge. Without pictures its width is 0.
  pictureToolbar_->setGeometry(0, kPictureToolbarTop, count * kImageButtonPitch,
                               kPictureToolbarHeight);
  pictureGroup_ = new QActionGroup(this);
  pictureGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  const QIcon pending = PendingPictureIcon();
  std::vector<std::filesystem::path> paths;
  for (int i = 1; i <= count; ++i) {
    const PictureButton& picture = pictures[static_cast<std::size_t>(i - 1)];
    paths.push_back(picture.path);
    const int32_t id = picture.id;
    auto* action = new QAction(pending, QString(), this);
    action->setData(id);
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    pictureGroup_->addAction(action);
    // Picture actions have a map of their own, which ActionOf and ButtonOf search first.
    pictureActions_.emplace(id, action);
    auto* button = new QToolButton(pictureToolbar_);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setIconSize(QSize(kToolbarIconSize, kToolbarIconSize));
    button->setGeometry((i - 1) * kImageButtonPitch, 0, kImageButtonPitch, kPictureToolbarHeight);
    // Comes after `setDefaultAction`, which copies the action's own tool tip to the button; the
    // empty text leaves picture buttons without one.
    button->setToolTip(QString());
    button->setAccessibleName(QString::fromStdString(picture.name));
    DescribeCommand(*button, id);
  }
  pictureToolbar_->setCursor(Qt::ArrowCursor);
  pictureToolbar_->show();
  // Put behind its siblings, so that it covers none of them where they overlap.
  pictureToolbar_->lower();
  // The thumbnails come later, each in its time; a file that cannot be decoded, or not in time,
  // gets a placeholder, so every other button keeps its picture. A button works before its
  // thumbnail has come: the stamp decodes the picture by itself.
  thumbnails_ = std::make_unique<PictureThumbnails>();
  std::vector<int32_t> ids;
  for (const PictureButton& picture : pictures) ids.push_back(picture.id);
  // `ids` is in the same order as `paths`, so the index of a decoded picture leads to its command
  // id and from there to the action. Setting the action's icon changes the button too. A null
  // image stands for a picture that could not be decoded.
  thumbnails_->Load(paths, [this, ids = std::move(ids)](int index, const QImage& thumbnail) {
    if (index < 0 || static_cast<std::size_t>(index) >= ids.size()) return;
    const auto it = pictureActions_.find(ids[static_cast<std::size_t>(index)]);
    if (it == pictureActions_.end()) return;
    it->second->setIcon(thumbnail.isNull() ? PlaceholderIcon()
                                           : QIcon(QPixmap::fromImage(thumbnail)));
  });
}

void MainWindow::FitPictureScrollBar() {
  // The picture list is complete only after the start; an earlier range would be worked out from
  // an unfinished count.
  if (!started_) return;
  const int w = width();
  scrollBar_->resize(w, kPictureScrollBarHeight);
  const int count = static_cast<int>(game_.imagePaths.size());
  // The bar's last position leaves a page of 25 in view, as a scroll range with a page does.
  const int maximum = (count + 1) * kImageButtonPitch - w - 24;
  // With a pitch of, say, 30, 100 pictures and a width of 800, the maximum is 101 x 30 - 800 - 24
  // = 2206. There the strip, 3000 long, ends at x = 794, just inside the window. When all pictures
  // fit, the formula goes below 1 and the range shrinks to 1 to 1, so the bar cannot move.
  scrollBar_->setRange(1, std::max(1, maximum));
}

void MainWindow::ScrollPictureToolbar(int action) {
  // While Qt reports the action, `value()` is still the old position, although the slider position
  // has already been moved by Qt's own step. Each case counts from the old value, and the result
  // replaces Qt's.
  const int p = scrollBar_->value();
  int next = p;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      next = p - kImageButtonPitch;
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      next = p + kImageButtonPitch;
      break;
    case QAbstractSlider::SliderPageStepSub:
      // A page is five buttons here, whatever page step the bar has; that step serves the bar's
      // own range and look.
      next = p - 5 * kImageButtonPitch;
      break;
    case QAbstractSlider::SliderPageStepAdd:
      next = p + 5 * kImageButtonPitch;
      break;
    case QAbstractSlider::SliderMove:
      // While the handle is dragged, the slider position is the one the mouse asks for.
      next = scrollBar_->sliderPosition();
      break;
    // Other actions, such as a jump to either end, leave `next` at the old value, so the slider is
    // put back and the strip stays.
    default:
      break;
  }
  next = std::clamp(next, scrollBar_->minimum(), scrollBar_->maximum());
  scrollBar_->setSliderPosition(next);
  // The strip moves left by the bar's position: at 61 its left edge is at x = -61.
  if (pictureToolbar_ != nullptr) pictureToolbar_->move(-next, kPictureToolbarTop);
}

QToolButton* MainWindow::ButtonOf(int32_t id) const {
  if (const auto it = pictureActions_.find(id); it != pictureActions_.end()) {
    // A picture button is no toolbar item, so it is found by the action it was given.
    for (QToolButton* button : pictureToolbar_->findChildren<QToolButton*>()) {
      if (button->defaultAction() == it->second) return button;
    }
    return nullptr;
  }
  QAction* action = ActionOf(id);
  if (action == nullptr) return nullptr;
  for (QToolBar* toolbar : {mainToolbar_, toolsToolbar_}) {
    if (toolbar == nullptr) continue;
    if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action))) return button;
  }
  // Reached when the action belongs to a menu and has no button in either toolbar.
  return nullptr;
}

QAction* MainWindow::ActionOf(int32_t id) const {
  if (const auto it = pictureActions_.find(id); it != pictureActions_.end()) return it->second;
  const auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::SyncCheckMarks() {
  const Options& options = game_.options;
  const auto check = [this](int32_t id, bool checked) {
    // `setChecked` does not emit `triggered`, so bringing the marks up to date never runs a
    // command. Ids without an action are passed over.
    if (QAction* action = ActionOf(id)) action->setChecked(checked);
  };
  check(CmdPlay, options.PlayGame == 1);
  check(CmdSounds, options.PlaySounds == 1);
  // The sign of BSelection decides which of the two ids is marked. With 507 and CSelection -510,
  // 507 is checked and 510 cleared; with -507 and 510 it is the other way round. `abs` recovers
  // the id from a negative value.
  if (options.BSelection > 0) {
    check(options.BSelection, true);
    check(std::abs(options.CSelection), false);
  } else {
    check(std::abs(options.BSelection), false);
    check(options.CSelection, true);
  }
  if (settingsMenu_) {
    for (QAction* action : settingsMenu_->actions()) {
      if (const int32_t* option = CheckMarkOption(game_.options, action->data().toInt())) {
        // Just the value 1 counts as on; any other value clears the mark.
        action->setChecked(*option == 1);
      }
    }
  }
  // A new mode or "CustomCursors" shows at once under a mouse that does not move.
  UpdateCursor();
}

void MainWindow::ShowImportScale() {
  Trace(game_, *this, "ShowImportScale");
  if (QAction* action = ActionOf(CmdImportScale)) {
    action->setText(QString::fromStdString(ImportScaleLabel(game_.options.ImportSize)));
    // The text shown on the button has to be set again, and a label of another length changes the
    // width the toolbar asks for, hence the new fitting.
    ShowTextAsItStands(*action, *mainToolbar_);
    FitToolbars();
  }
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
  // A menu opened by the keyboard has no mouse point; (-1, -1) is passed on in its place.
  const Point screen = event->reason() == QContextMenuEvent::Keyboard
                           ? Point{-1, -1}
                           : Point{event->globalPos().x(), event->globalPos().y()};
  ShowContextMenu(screen);
}

bool MainWindow::PenTakesPress(QPoint client) const {
  // A press that a toolbar or the scroll bar left unhandled (a gap, a separator, a margin)
  // comes on to the window too; only the window's own area and the playfield belong to the pen.
  const QWidget* under = childAt(client);
  // `childAt` gives null over the window's bare area. A child of the playfield counts as the
  // playfield.
  return under == nullptr || under == playfield_ || playfield_->isAncestorOf(under);
}

void MainWindow::ShowShapePreview(QPoint client, Qt::KeyboardModifiers modifiers) {
  const PenShape shape =
      (modifiers & Qt::ShiftModifier) != 0 ? PenShape::Rectangle : PenShape::Line;
  std::vector<QPolygon> polygons;
  for (const std::vector<Point>& outline :
       PenShapePreview(game_, shapeFrom_, Point{client.x(), client.y()}, shape)) {
    QPolygon polygon;
    // The outline comes in window coordinates but is drawn in the playfield's, which start
    // PlayfieldTop lower: a point at y = PlayfieldTop + 10 is drawn at 10.
    for (const Point& p : outline) polygon << QPoint(p.x, p.y - PlayfieldTop);
    polygons.push_back(polygon);
  }
  // A barrier stroke shows in the colour its pixels will have, half seen through ("BGRBarrierColor"
  // is the pixel value itself, as the stroke writes it); the eraser as an outline.
  QColor fill(Qt::transparent);
  if (game_.options.ActionMode == ModeDraw) {
    fill = QColor::fromRgb(static_cast<QRgb>(game_.options.BGRBarrierColor) | 0xff000000u);
    fill.setAlpha(150);
  }
  playfield_->SetShapePreview(std::move(polygons), fill);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    if (!PenTakesPress(event->position().toPoint())) return;
    // The middle button draws a shape: the press only notes the start and shows a preview. Nothing
    // is written to the world before the release, so no hold is taken here.
    shaping_ = true;
    const QPoint p = event->position().toPoint();
    shapeFrom_ = Point{p.x(), p.y()};
    ShowShapePreview(p, event->modifiers());
    return;
  }
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  if (!PenTakesPress(event->position().toPoint())) return;
  // Moves and the release reach the game only after a press accepted here, so a drag that began on
  // a toolbar never draws.
  captured_ = true;
  const WorldHold hold(simulation_->Runner());
  OnLeftButtonDown(game_, *this, MouseKeys(event), MousePoint(event));
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  // No return after the preview: with both buttons down, the shape's preview and the left button's
  // stroke go on side by side.
  if (shaping_) ShowShapePreview(event->position().toPoint(), event->modifiers());
  if (!captured_) return;
  const WorldHold hold(simulation_->Runner());
  OnMouseMove(game_, *this, MouseKeys(event), MousePoint(event));
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    if (!shaping_) return;
    shaping_ = false;
    // The preview goes away first, even when the game has stopped and the shape is no longer
    // drawn.
    playfield_->SetShapePreview({}, QColor());
    if (stopped_) return;
    const QPoint p = event->position().toPoint();
    // Shift counts as it is at the release: a drag begun as a line becomes a rectangle if Shift is
    // down at the end.
    const PenShape shape =
        (event->modifiers() & Qt::ShiftModifier) != 0 ? PenShape::Rectangle : PenShape::Line;
    const WorldHold hold(simulation_->Runner());
    DrawPenShape(game_, *this, shapeFrom_, Point{p.x(), p.y()}, shape);
    return;
  }
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  if (!captured_) return;
  // Cleared before the game handles the release, since that may open the selection menu, and mouse
  // moves delivered while it is open must not count as part of the drag.
  captured_ = false;
  const WorldHold hold(simulation_->Runner());
  OnLeftButtonUp(game_, *this, MouseKeys(event), MousePoint(event));
}

// Qt sends press, release, double-click, release for a double click: the double-click stands
// for the second press, which captures nothing.
void MainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  if (!PenTakesPress(event->position().toPoint())) return;
  const WorldHold hold(simulation_->Runner());
  OnLeftDoubleClick(game_, *this, MouseKeys(event), MousePoint(event));
}

void MainWindow::UpdateCursor() {
  // Qt shows a widget's cursor while the mouse is over it, so the mode cursor set on the
  // playfield shows there only; the toolbars, the scroll bar and the window's own area keep
  // the default cursor.
  switch (PlayfieldCursorChoice(game_.options)) {
    case CursorChoice::Default:
      playfield_->unsetCursor();
      break;
    case CursorChoice::Keep:
      break;
    case CursorChoice::Mode:
      playfield_->setCursor(ModeCursor(cursors_, game_.options.ActionMode));
      break;
  }
}

void MainWindow::ShowContextMenu(Point screen) {
  game_.skipNextDrag = 1;
  // Both fields are set before `exec`, which returns only when the menu has closed; a command
  // chosen there runs inside it and may already need the point. RunCommand takes the hold for that
  // command.
  game_.menuPoint = screen;
  contextMenu_->exec(QPoint(screen.x, screen.y));
}

// ---- Host

void MainWindow::PlaySound(std::string_view name) {
  if (sounds_) sounds_->Play(name);
}

// The cycles post their captions and frames from the simulation thread; these two serve code on
// the window's thread that holds the world.
void MainWindow::UpdateCaption() {
  if (game_.options.ShowStatus == 0) return;
  SetTitle(QString::fromStdString(StatusCaption(game_.options, game_.world, game_.clock)));
}

void MainWindow::PresentFrame() {
  // `repaint` draws at once. A queued update would wait until the calling code returned to the
  // event loop.
  playfield_->repaint();
}

int64_t MainWindow::ReadCounter() {
  return simulation_->ReadCounter();
}

ClientExtent MainWindow::Extent() {
  // A minimized window reports no area and sets the flag, so the simulation can tell it from a
  // window that is merely small.
  if (isMinimized()) return {0, 0, true};
  return {width(), height(), false};
}

// ---- Shell

MessageResult MainWindow::ShowCenteredMessage(std::string_view text, std::string_view caption,
                                              MessageButtons buttons, MessageIcon icon) {
  const Point corner = CenterOverMainWindow(MainWindowRect(), 200, 200);
  // The box has its own event loop, and a command usually holds the world when it asks for one.
  // Lifting the holds lets the cycles go on behind the box; they are taken back on return. The
  // world may have changed meanwhile, so a caller must read again what it needs. The dialogs below
  // do the same.
  const HoldsLifted lifted(simulation_->Runner());
  return RunCenteredMessage(text, caption, buttons, icon, QPoint(corner.x, corner.y));
}

void MainWindow::ShowProgramModalMessage(std::string_view text, std::string_view caption) {
  const HoldsLifted lifted(simulation_->Runner());
  RunProgramModalMessage(text, caption);
}

std::string MainWindow::AskForNumber(std::string_view prompt, std::string_view title,
                                     std::string_view proposed) {
  const QRect frame = frameGeometry();
  const HoldsLifted lifted(simulation_->Runner());
  // Placed 40 right of and 150 below the frame's corner: a window at (100, 50) gets the box at
  // (140, 200). The frame width is passed so that the box can keep its fixed outer width.
  return RunInputBox(prompt, title, proposed, frame.topLeft() + QPoint(40, 150), FrameWidth());
}

uint32_t MainWindow::PickColor(uint32_t colourRef,
                               std::array<int32_t, kCustomColourCount>& customColours) {
  const HoldsLifted lifted(simulation_->Runner());
  return RunColourDialog(this, colourRef, customColours,
                         frameGeometry().topLeft() + QPoint(200, 200));
}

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
  // The namespace is needed: the bare name would find this member and call itself without end.
  grainbox::SpeakText(text);
}

void MainWindow::OpenUrl(std::string_view address) {
  OpenInBrowser(address, *this, *this);
}

void MainWindow::StopSound() {
  if (sounds_) sounds_->Stop();
}

void MainWindow::SetCaption(std::string_view text) {
  // A caption that a cycle has posted but not yet delivered would overwrite this one a moment
  // later, so it is dropped first.
  simulation_->DiscardCaption();
  SetTitle(QtText(text));
}

void MainWindow::BlankPlayfield(uint32_t colourRef) {
  // Frames still on their way are dropped first; one of them would otherwise paint the old picture
  // over the blank.
  simulation_->DiscardFrames();
  playfield_->Blank(ColourFromRef(colourRef).rgb());
}

void MainWindow::SetTraceWindowOpen(bool open) {
  if (open) {
    // A trace window the user has closed is only hidden and still exists, so opening it again
    // shows the same one. Switching the trace off deletes it.
    if (!trace_) trace_ = std::make_unique<TraceWindow>();
    trace_->show();
  } else if (trace_) {
    trace_->close();
    trace_.reset();
  }
}

void MainWindow::TraceLine(std::string_view text) {
  // Lines are written only while the window can be seen; those that come while it is hidden are
  // not kept.
  if (trace_ && trace_->isVisible()) trace_->WriteLine(text);
}

WindowRect MainWindow::MainWindowRect() {
  const QRect frame = frameGeometry();
  return {frame.x(), frame.y(), frame.width(), frame.height()};
}

Point MainWindow::ClientToScreen(Point client) {
  const QPoint screen = mapToGlobal(QPoint(client.x, client.y));
  return {screen.x(), screen.y()};
}

Point MainWindow::ScreenToClient(Point screen) {
  const QPoint client = mapFromGlobal(QPoint(screen.x, screen.y));
  return {client.x(), client.y()};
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

void MainWindow::ShowSelectionFrame(Point corner1, Point corner2) {
  playfield_->SetSelectionFrame(
      SelectionFrameRect(QPoint(corner1.x, corner1.y), QPoint(corner2.x, corner2.y)));
}

void MainWindow::HideSelectionFrame() {
  playfield_->SetSelectionFrame(std::nullopt);
}

int32_t MainWindow::TrackSelectionMenu(Point screen) {
  const HoldsLifted lifted(simulation_->Runner());
  const QAction* chosen = selectionMenu_->exec(QPoint(screen.x, screen.y));
  // 0 means that the menu was closed without a choice.
  return chosen != nullptr ? chosen->data().toInt() : 0;
}

void MainWindow::ZoomAtCursor(Point menuPoint) {
  // The menu's point is in screen coordinates, while the zoom view is opened over this window and
  // takes client ones.
  const Point client = ScreenToClient(menuPoint);
  OpenZoomView(this, playfield_->Presented(), QPoint(client.x, client.y));
}

void MainWindow::PrintGame() {
  if (!grainbox::PrintGame(this, game_.options)) {
    ShowCenteredMessage("The printer could not be started, so nothing was printed.", "Print",
                        MessageButtons::Ok, MessageIcon::Warning);
  }
}

void MainWindow::CaptureActiveWindow() {
  // No window of the program may be active at this moment; the pointer is then null and is passed
  // on as it is.
  CaptureWindowToClipboard(*QGuiApplication::clipboard(), QApplication::activeWindow());
}

std::unique_ptr<StampSource> MainWindow::LoadStampPicture(const std::filesystem::path& path,
                                                          float scale) {
  return std::make_unique<ScaledImage>(LoadScaledImage(path, scale));
}

void MainWindow::CopySelectionToClipboard(Point corner1, Point corner2) {
  // Copies from the picture last presented, so the clipboard gets what the screen showed and no
  // hold on the world is needed.
  CopySelection(*QGuiApplication::clipboard(), playfield_->Presented(),
                SelectionArea(corner1.x, corner1.y, corner2.x, corner2.y));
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
