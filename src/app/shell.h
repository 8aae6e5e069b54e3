// What the program's logic (commands, mouse modes, start and stop) asks of the window around it.
// The desktop program implements it over Qt; the tests implement it with a fake.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/picture_list.h"
#include "update/message_box.h"
#include "world/host.h"
#include "world/image_stamp.h"
#include "world/options.h"

namespace grainbox {

struct UpdateConfig;

// A point on the screen or in the main window's client area, in pixels.
struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A window's outer rectangle on the screen: its frame's top-left corner and its outer size.
struct WindowRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

class Shell : public Host, public MessageBoxes {
 public:
  // A plain box with an OK button that blocks the whole program while it is open, not moved.
  virtual void ShowProgramModalMessage(std::string_view text, std::string_view caption) = 0;
  // The input box at the main window's corner + (40, 150) with `proposed` selected; the text
  // confirmed with OK or Enter (at most 255 characters), or the empty text.
  virtual std::string AskForNumber(std::string_view prompt, std::string_view title,
                                   std::string_view proposed) = 0;
  // The colour dialog at the main window's corner + (200, 200), opened on `colourRef` with the
  // sixteen custom colours, which it updates in place; the chosen colour reference, or
  // `colourRef` when the user cancels.
  virtual uint32_t PickColor(uint32_t colourRef,
                             std::array<int32_t, kCustomColourCount>& customColours) = 0;
  // The save-file dialog for game files, starting in `folder` and proposing `proposed`: the
  // chosen path, or nothing when cancelled.
  virtual std::optional<std::string> AskSaveGamePath(const std::filesystem::path& folder,
                                                     const std::string& proposed) = 0;
  // The open-file dialog for game files, likewise.
  virtual std::optional<std::string> AskOpenGamePath(const std::filesystem::path& folder,
                                                     const std::string& proposed) = 0;

  // The default system beep.
  virtual void Beep() = 0;
  // Speaks `text` and returns when it has been spoken; silent when there is no voice.
  virtual void SpeakText(std::string_view text) = 0;
  // Opens the address in the desktop's web browser; when none can be started, a message box
  // says so and names the address.
  virtual void OpenUrl(std::string_view address) = 0;
  // Stops any sound that is still playing.
  virtual void StopSound() = 0;

  // The main window's caption.
  virtual void SetCaption(std::string_view text) = 0;
  // Brings the checked buttons and the menus' check marks in line with the options.
  virtual void SyncCheckMarks() = 0;
  // Relabels the import-scale button from "ImportSize".
  virtual void ShowImportScale() = 0;
  // Fills the picture on screen with the colour reference and repaints it at once.
  virtual void BlankPlayfield(uint32_t colourRef) = 0;
  // Opens or closes the trace window; TraceLine writes into it while it is open.
  virtual void SetTraceWindowOpen(bool open) = 0;
  virtual void TraceLine(std::string_view text) = 0;

  // The main window's outer rectangle on the screen.
  virtual WindowRect MainWindowRect() = 0;
  // Converts a point in the main window's client area to the screen, and back.
  virtual Point ClientToScreen(Point client) = 0;
  virtual Point ScreenToClient(Point screen) = 0;

  // The game timer: started last by the start sequence, with the period "TimerInterval"; stopped
  // and started again around a selection drag.
  virtual void StopGameTimer() = 0;
  virtual void StartGameTimer() = 0;

  // The dashed selection frame between two client points, drawn over the picture on screen
  // only; hidden again exactly.
  virtual void ShowSelectionFrame(Point corner1, Point corner2) = 0;
  virtual void HideSelectionFrame() = 0;
  // Opens the selection menu at a screen point and returns when it closes: the chosen command
  // id, or 0 when nothing was chosen. The caller runs the command.
  virtual int32_t TrackSelectionMenu(Point screen) = 0;

  // The commands whose work lives with the window.
  virtual void ZoomAtCursor(Point menuPoint) = 0;
  virtual void PrintGame() = 0;
  virtual void CaptureActiveWindow() = 0;
  virtual void CheckForUpdate() = 0;

  // ---- Added for the mouse modes (the selection's copy command), implemented by the window.
  // Puts the picture of the selected area between two client corners, as of the last presented
  // frame, on the clipboard; an area with nothing inside the playfield leaves it empty.
  virtual void CopySelectionToClipboard(Point corner1, Point corner2) = 0;

  // The picture file decoded and scaled by `scale` for a stamp: each side the source side times
  // `scale`, rounded half to even. 0 x 0 (or null) when it is not a readable picture.
  virtual std::unique_ptr<StampSource> LoadStampPicture(const std::filesystem::path& path,
                                                        float scale) = 0;

  // ---- The window's steps of the start sequence (StartGame, app/start.h), in the order it takes
  // them; nothing is shown yet.
  // The online update, set up with the server and the publisher of the settings file. Returns why
  // the configured publisher certificate cannot serve (ReadTrustedCertificate), or the empty text.
  virtual std::string PrepareUpdateCheck(const UpdateConfig& config) = 0;
  // The keyboard shortcuts: the command table's, then the window's own keys and the added
  // commands'.
  virtual void BuildAccelerators() = 0;
  // The mode cursors and the sounds.
  virtual void LoadCursorsAndSounds() = 0;
  // The toolbar images and the settings menu, then the context, help, print, selection and games
  // menus.
  virtual void BuildMenus() = 0;
  // The window at the stored "Left", "Top", "Width" and "Height", kept to what the screen shows.
  virtual void ApplyStoredPlacement() = 0;
  // The main toolbar's font from "FontName", "FontSize" and "FontAttr".
  virtual void CreateToolbarFont() = 0;
  // Moves the playfield to its place under the toolbars, creates the main and tools toolbars and
  // the picture toolbar, one button per entry in the list's order, and sets the picture scroll
  // bar's steps (its range follows the window's width).
  virtual void CreateToolbars(std::span<const PictureButton> pictures) = 0;

  // ---- The window's steps of the stop sequence (StopGame, app/exit_save.h).
  // Stops the game timer and ends the game's cycles for good: from then on the world is the
  // caller's, as of the last whole cycle.
  virtual void EndGameCycles() = 0;
  // After saves at exit that failed: whether to try them again. A close by the user asks, showing
  // `text` with the choice to retry or to quit without saving; a close that no one may be there
  // to answer (a signal, the logout) answers false without asking.
  virtual bool AskRetryFailedSave(std::string_view text) = 0;
};

}  // namespace grainbox
