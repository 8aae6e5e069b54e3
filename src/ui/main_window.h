// The main window: three toolbars, the picture scroll bar and the playfield, the game timer, and
// its steps of the start and stop sequences (app/start.h, app/exit_save.h). It is the Shell that
// the program's logic talks to.
#pragma once

#include <QFont>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRgb>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "app/command_table.h"
#include "app/extra_keys.h"
#include "app/game.h"
#include "app/shell.h"
#include "app/window_placement.h"
#include "storage/settings.h"
#include "ui/mode_cursors.h"
#include "ui/toolbar_style.h"

class QAction;
class QActionGroup;
class QScrollBar;
class QToolBar;
class QToolButton;

namespace grainbox {

class ClipRecording;
class PictureThumbnails;
class PlayfieldView;
class SimulationThread;
class SoundPlayer;
class ToolbarHoverReset;
class TraceWindow;
class UpdateCheck;
class WindowUpdateLink;

// Fixed places in the client area.
inline constexpr int kToolsToolbarTop = 60;
inline constexpr int kPictureToolbarTop = 120;
inline constexpr int kPictureToolbarHeight = 40;
inline constexpr int kPictureScrollBarTop = 160;
inline constexpr int kPictureScrollBarHeight = 20;
inline constexpr int kImageButtonPitch = 31;
inline constexpr int kToolbarIconSize = 24;
// What a screen reader reads for a toolbar's overflow button, which opens the menu of the buttons
// a narrow window has no room for.
inline constexpr char kOverflowButtonName[] = "More Buttons";
// The tile a picture button shows while its thumbnail is being decoded.
inline constexpr QRgb kPendingThumbnailColour = 0xFFD8D8D8;

class MainWindow : public QWidget, public Shell {
 public:
  // The window over `game`, with a playfield of the game's grid size; hidden until Start.
  explicit MainWindow(Game& game);
  ~MainWindow() override;

  // The start sequence (StartGame) with the world held; then the window is shown, and a damaged
  // session is reported.
  void Start();
  // The stop sequence (StopGame), once; also run by a normal close. When a save fails the reasons
  // go to the terminal, and a close by the user (closeEvent) also asks to retry or to quit
  // without saving before the window closes.
  void Stop();
  // Closes the window for a signal or the logout: no one may be there to answer a box, so failed
  // saves are only written to the terminal. Cancels the retry box of a close under way.
  void CloseUnattended();
  bool Stopped() const { return stopped_; }
  // Whether an accepted update is to replace the executable once the event loop has ended.
  bool UpdateRestartRequested() const;
  // Whether the stored outer size has been applied around the window manager's frame.
  bool PlacementSettled() const { return placementSettled_; }

  // What tests and accessibility look at.
  QToolBar* MainToolbar() const { return mainToolbar_; }
  QToolBar* ToolsToolbar() const { return toolsToolbar_; }
  QWidget* PictureToolbar() const { return pictureToolbar_; }
  QScrollBar* PictureScrollBar() const { return scrollBar_; }
  PlayfieldView* Playfield() const { return playfield_; }
  QMenu* SettingsMenu() const { return settingsMenu_.get(); }
  QMenu* ContextMenu() const { return contextMenu_.get(); }
  QMenu* HelpMenu() const { return helpMenu_.get(); }
  QMenu* PrintMenu() const { return printMenu_.get(); }
  QMenu* SelectionMenu() const { return selectionMenu_.get(); }
  QMenu* GamesMenu() const { return gamesMenu_.get(); }
  // The toolbar or picture button of a command, or nullptr.
  QToolButton* ButtonOf(int32_t id) const;
  QAction* ActionOf(int32_t id) const;
  QTimer& GameTimer() { return timer_; }
  // The game's cycles, on their own thread. Code that reads or changes the world from the
  // window's thread holds it first (WorldHold over Simulation().Runner()).
  SimulationThread& Simulation() { return *simulation_; }
  // Runs a command as if its item, button or key had been used.
  void RunCommand(int32_t id, std::string_view itemText = {});
  // Rebuilds the games menu from the games folder.
  void BuildGamesMenu();
  // The picture scroll bar's request, as the scroll bar's own buttons and keys send it.
  void ScrollPictureToolbar(int action);

  // Host
  void PlaySound(std::string_view name) override;
  void UpdateCaption() override;
  void PresentFrame() override;
  int64_t ReadCounter() override;
  ClientExtent Extent() override;

  // Shell
  MessageResult ShowCenteredMessage(std::string_view text, std::string_view caption,
                                    MessageButtons buttons, MessageIcon icon) override;
  void ShowProgramModalMessage(std::string_view text, std::string_view caption) override;
  std::string AskForNumber(std::string_view prompt, std::string_view title,
                           std::string_view proposed) override;
  uint32_t PickColor(uint32_t colourRef,
                     std::array<int32_t, kCustomColourCount>& customColours) override;
  std::optional<std::string> AskSaveGamePath(const std::filesystem::path& folder,
                                             const std::string& proposed) override;
  std::optional<std::string> AskOpenGamePath(const std::filesystem::path& folder,
                                             const std::string& proposed) override;
  void Beep() override;
  void SpeakText(std::string_view text) override;
  void OpenUrl(std::string_view address) override;
  void StopSound() override;
  void SetCaption(std::string_view text) override;
  void SyncCheckMarks() override;
  void ShowImportScale() override;
  void BlankPlayfield(uint32_t colourRef) override;
  void SetTraceWindowOpen(bool open) override;
  void TraceLine(std::string_view text) override;
  WindowRect MainWindowRect() override;
  Point ClientToScreen(Point client) override;
  Point ScreenToClient(Point screen) override;
  void StopGameTimer() override;
  void StartGameTimer() override;
  void ShowSelectionFrame(Point corner1, Point corner2) override;
  void HideSelectionFrame() override;
  int32_t TrackSelectionMenu(Point screen) override;
  void ZoomAtCursor(Point menuPoint) override;
  void PrintGame() override;
  void CaptureActiveWindow() override;
  void CheckForUpdate() override;
  void CopySelectionToClipboard(Point corner1, Point corner2) override;
  std::unique_ptr<StampSource> LoadStampPicture(const std::filesystem::path& path,
                                                float scale) override;
  std::string PrepareUpdateCheck(const UpdateConfig& config) override;
  void BuildAccelerators() override;
  void LoadCursorsAndSounds() override;
  void BuildMenus() override;
  void ApplyStoredPlacement() override;
  void CreateToolbarFont() override;
  void CreateToolbars(std::span<const PictureButton> pictures) override;
  void EndGameCycles() override;
  bool AskRetryFailedSave(std::string_view text) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // The left button goes to the mouse modes. Qt keeps sending a widget the moves and the release
  // of a button pressed on it, even outside it: that is the capture. Presses over a toolbar or
  // the scroll bar that they leave unhandled reach the window as well and are not the pen's.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // The keys of the added commands (app/added_commands.h).
  void BuildAddedKeys();
  // The keys beyond the accelerator table (app/extra_keys.h).
  void RunExtraKey(ExtraKey key);
  // While paused, one cycle, presented with its caption; nothing while the game runs.
  void StepOneCycle();
  // The presented playfield to a new PNG file in the screenshots folder; the caption says where.
  void SaveScreenshot();
  // F9: starts a clip of the presented playfield, or ends the one under way; the caption shows
  // that one records, and says at its end where it is.
  void ToggleClip();
  // A presented frame, offered to the clip under way; ends the clip when it ended by itself.
  void RecordClipFrame(const QImage& frame);
  // Finishes the clip under way; the caption says where it is or why it is not, and so does the
  // terminal when the program is stopping.
  void EndClip(bool stopping = false);
  // The middle-button drag: a line, or with Shift a rectangle, previewed over the picture and
  // drawn by the pen at the release.
  void ShowShapePreview(QPoint client, Qt::KeyboardModifiers modifiers);
  // The caption: `text` as the program sets it, followed for a few seconds by a note.
  void SetTitle(const QString& text);
  void ShowCaptionNote(const QString& note);
  void BuildToolbarImagesAndSettingsMenu();
  void CreateMenus();
  // The stored placement, kept to what the screen can show, around the frame as it is now.
  FramedPlacement PlacementForFrame() const;
  // Once the frame is known, or none came: the stored placement applied around it.
  void CorrectPlacementForFrame();
  // The window's outer rectangle and state as the settings keep them.
  WindowPlacement PlacementToStore() const;
  void CreateMainToolbar();
  void FitToolbars();
  void CreateToolsToolbar();
  void CreatePictureToolbar(std::span<const PictureButton> pictures);
  void FitPictureScrollBar();
  void ShowContextMenu(Point screen);
  // The mode cursor over the playfield, the default cursor elsewhere ("CustomCursors").
  void UpdateCursor();
  // Whether a left press at a client point goes to the mouse modes.
  bool PenTakesPress(QPoint client) const;
  QAction* CommandAction(int32_t id, const QString& text, int image);
  std::unique_ptr<QMenu> BuildMenu(std::span<const MenuItem> items, const QString& name);
  QIcon ToolbarIcon(int image) const;
  // The width the window manager's frame adds to the client area.
  int FrameWidth() const;

  Game& game_;
  PlayfieldView* playfield_;
  QScrollBar* scrollBar_;
  QToolBar* mainToolbar_ = nullptr;
  QToolBar* toolsToolbar_ = nullptr;
  QWidget* pictureToolbar_ = nullptr;
  QActionGroup* toolsGroup_ = nullptr;
  QActionGroup* pictureGroup_ = nullptr;
  std::unique_ptr<QMenu> settingsMenu_, contextMenu_, helpMenu_, printMenu_, selectionMenu_,
      gamesMenu_;
  std::map<int32_t, QAction*> actions_;  // toolbar and menu commands by id
  std::map<int32_t, QAction*> pictureActions_;
  std::vector<QIcon> toolbarIcons_;  // numbered from 1: index 0 is unused
  QFont toolbarFont_;
  // Set on the toolbars and their buttons, which look it up through a guarded pointer.
  std::unique_ptr<ToolbarStyle> toolbarStyle_ = std::make_unique<ToolbarStyle>();
  std::unique_ptr<ToolbarHoverReset> hoverReset_;
  QTimer timer_;
  std::unique_ptr<SimulationThread> simulation_;
  std::unique_ptr<ClipRecording> clip_;  // the clip under way, if any
  std::unique_ptr<TraceWindow> trace_;
  std::unique_ptr<SoundPlayer> sounds_;
  ModeCursors cursors_;
  bool captured_ = false;  // the left button went down on the window and is not yet up
  bool shaping_ = false;   // a middle-button drag went down on the window and is not yet up
  Point shapeFrom_;        // where it went down, in client coordinates
  QString captionText_;    // the caption as last set, without the note
  QString captionNote_;
  QTimer captionNoteTimer_;
  std::unique_ptr<WindowUpdateLink> updateLink_;
  std::unique_ptr<UpdateCheck> updateCheck_;
  WindowRect requestedPlacement_{};
  bool placementSettled_ = false;
  bool started_ = false;
  bool stopped_ = false;
  bool askOnFailedSave_ = false;  // the stop runs for a close by the user
  bool closeUnattended_ = false;  // the close came from a signal or the logout
  QPointer<QMessageBox> failedSaveBox_;
  // Last, so that it goes first: its worker threads hand thumbnails to the members above.
  std::unique_ptr<PictureThumbnails> thumbnails_;
};

}  // namespace grainbox
