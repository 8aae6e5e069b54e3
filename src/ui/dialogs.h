// The program's dialogs over Qt: the input box, the centred message boxes, the colour dialog
// and the game-file dialogs, each placed where the program puts it.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "app/shell.h"

class QLabel;
class QPushButton;

namespace grainbox {

// The one-line input box: 405 pixels wide outside, 70 high inside; the prompt at (10, 10)
// 190 x 20, OK at (310, 10) and Cancel at (310, 38), 80 x 20, the edit field at (8, 34) 290 x 24.
class InputBox : public QDialog {
 public:
  InputBox(const QString& prompt, const QString& title, const QString& proposed, int frameWidth,
           QWidget* owner = nullptr);

  QLabel* Prompt() const { return prompt_; }
  QLineEdit* Field() const { return field_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

  // The confirmed text, at most 255 characters, or the empty text.
  QString Answer() const;

 private:
  QLabel* prompt_;
  QLineEdit* field_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

inline constexpr int kInputBoxOuterWidth = 405;
inline constexpr int kInputBoxClientHeight = 70;
inline constexpr int kMaxAnswerLength = 255;

// Runs `dialog` in a local event loop without making it modal, so that the main window stays
// usable and its timer goes on; returns when the dialog is closed.
int RunModeless(QDialog& dialog);

// The boxes below belong to `owner` (the main window; none in tests), so that a window system
// that places windows itself (a Wayland compositor) keeps them over it and with it.

// The input box with its top-left corner at `position` (when both coordinates are 0 or more,
// else centred on the screen); the confirmed text or the empty text.
std::string RunInputBox(QWidget* owner, std::string_view prompt, std::string_view title,
                        std::string_view proposed, QPoint position, int frameWidth);

// Runs `box` with its top-left corner at `position` (where given; kept on its parent's screen as
// PlaceBoxAt says): without modality in a local event loop, or modal as
// `modality` says. The standard button clicked, or NoButton.
QMessageBox::StandardButton RunMessageBox(QMessageBox& box, std::optional<QPoint> position,
                                          Qt::WindowModality modality);

// A message box with its top-left corner at `position`: without modality in a local event loop,
// or modal as `modality` says.
MessageResult RunCenteredMessage(QWidget* owner, std::string_view text, std::string_view caption,
                                 MessageButtons buttons, MessageIcon icon, QPoint position,
                                 Qt::WindowModality modality = Qt::NonModal);

// The box of a close whose saves failed: `text` names the files and reasons. Modal for the whole
// program, since the game has stopped; Retry is the default (Enter), while Esc and the box's
// own close button quit without saving, as does a box cancelled by a signal, so that the box can
// always be left and only an explicit choice tries again. The box is kept in `shown`
// while it is open, so that a signal can cancel it.
enum class FailedSaveChoice { Retry, Quit };
FailedSaveChoice RunFailedSaveBox(QWidget* owner, std::string_view text, QPoint position,
                                  QPointer<QMessageBox>& shown);
inline constexpr std::string_view kFailedSaveCaption = "Save Failed";
inline constexpr std::string_view kQuitWithoutSavingText = "&Quit Without Saving";

// A plain box with OK, modal for the whole program.
void RunProgramModalMessage(QWidget* owner, std::string_view text, std::string_view caption);

// The colour dialog owned by `owner` at `position`; updates the custom colours in place.
uint32_t RunColourDialog(QWidget* owner, uint32_t colourRef,
                         std::array<int32_t, kCustomColourCount>& customColours, QPoint position);

// The game-file dialogs: filter "Grainbox Game Files" (*.gam).
std::optional<std::string> RunSaveGameDialog(QWidget* owner, const std::filesystem::path& folder,
                                             const std::string& proposed);
std::optional<std::string> RunOpenGameDialog(QWidget* owner, const std::filesystem::path& folder,
                                             const std::string& proposed);

// A colour reference (0x00BBGGRR) as a Qt colour, and back.
QColor ColourFromRef(uint32_t colourRef);
uint32_t RefFromColour(const QColor& colour);

// Box texts use CR LF between lines; Qt wants LF.
QString BoxText(std::string_view text);

}  // namespace grainbox
