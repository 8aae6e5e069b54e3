// The program's dialogs.
#include "ui/dialogs.h"

#include <QColorDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "ui/frame_placement.h"
#include "ui/qt_text.h"

namespace grainbox {

// Builds the program's dialogs on the stack or under a unique_ptr, runs each to its end in a
// nested event loop, and hands back a plain value. RunInputBox goes through RunModeless, and the
// message boxes through RunMessageBox, which picks between RunModeless and a modal exec. The
// colour and file dialogs call exec themselves. Cancelling is folded into the result: an empty
// text, the unchanged colour, nullopt, or the mildest button. Since callers wait inside a running
// event loop, timers and other windows' events are still handled before these functions return.
InputBox::InputBox(const QString& prompt, const QString& title, const QString& proposed,
                   int frameWidth, QWidget* owner)
    : QDialog(owner),
      prompt_(new QLabel(prompt, this)),
      field_(new QLineEdit(proposed, this)),
      ok_(new QPushButton("OK", this)),
      cancel_(new QPushButton("Cancel", this)) {
  setWindowTitle(title);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  // The outer width includes the frame, so the client gets what is left: a frameWidth of 10 gives
  // 405 - 10 = 395. The buttons end at x = 390, so a frame wider than 15 would cut them. The lower
  // bound of 1 keeps the size positive for an absurd frame.
  setFixedSize(std::max(1, kInputBoxOuterWidth - frameWidth), kInputBoxClientHeight);
  prompt_->setGeometry(10, 10, 190, 20);
  ok_->setGeometry(310, 10, 80, 20);
  cancel_->setGeometry(310, 38, 80, 20);
  field_->setGeometry(8, 34, 290, 24);
  // Also cuts a longer proposed text, which the field already holds by now.
  field_->setMaxLength(kMaxAnswerLength);
  ok_->setDefault(true);
  ok_->setAutoDefault(true);
  cancel_->setAutoDefault(false);
  setAccessibleName(title);
  prompt_->setAccessibleName("Prompt");
  field_->setAccessibleName("Answer");
  ok_->setAccessibleName("OK");
  cancel_->setAccessibleName("Cancel");
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  field_->selectAll();
  field_->setFocus();
}

// Cancelling and confirming an empty field look the same to the caller. The result is Rejected
// until accept() runs, so asking early yields the empty text too.
QString InputBox::Answer() const {
  return result() == QDialog::Accepted ? field_->text().left(kMaxAnswerLength) : QString();
}

int RunModeless(QDialog& dialog) {
  QEventLoop loop;
  // Connected before the dialog shows, so that no close can come before the loop listens for it;
  // the loop ends only through this signal.
  QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  dialog.setWindowModality(Qt::NonModal);
  dialog.show();
  dialog.raise();
  dialog.activateWindow();
  loop.exec();
  return dialog.result();
}

std::string RunInputBox(QWidget* owner, std::string_view prompt, std::string_view title,
                        std::string_view proposed, QPoint position, int frameWidth) {
  InputBox box(QtText(prompt), QtText(title), QtText(proposed), frameWidth, owner);
  // One negative coordinate is enough to skip placing: (-1, 200) leaves the position to Qt.
  // Placing has to come before RunModeless shows the box.
  if (position.x() >= 0 && position.y() >= 0) PlaceFrameAt(box, position);
  RunModeless(box);
  return box.Answer().toStdString();
}

// Only the pair is replaced, so "a\r\nb" becomes "a\nb" while a lone CR stays.
QString BoxText(std::string_view text) {
  QString result = QtText(text);
  result.replace("\r\n", "\n");
  return result;
}

QMessageBox::StandardButton RunMessageBox(QMessageBox& box, std::optional<QPoint> position,
                                          Qt::WindowModality modality) {
  // Taken from the title, so callers set the title before they run the box.
  box.setAccessibleName(box.windowTitle());
  if (position) PlaceBoxAt(box, *position, box.parentWidget());
  if (modality == Qt::NonModal) {
    RunModeless(box);
  } else {
    box.setWindowModality(modality);
    box.exec();
  }
  // A box closed by its title bar, or cancelled by a close of the program, chose nothing.
  QAbstractButton* clicked = box.clickedButton();
  // A button added with its own text and role has no standard value and also gives NoButton; a
  // caller with such a button must compare clickedButton() itself.
  return clicked != nullptr ? box.standardButton(clicked) : QMessageBox::NoButton;
}

MessageResult RunCenteredMessage(QWidget* owner, std::string_view text, std::string_view caption,
                                 MessageButtons buttons, MessageIcon icon, QPoint position,
                                 Qt::WindowModality modality) {
  QMessageBox box(owner);
  box.setText(BoxText(text));
  // Texts may hold file names or reasons; as plain text, a "<" in them is shown and not read as
  // markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowTitle(BoxText(caption));
  switch (icon) {
    case MessageIcon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case MessageIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case MessageIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case MessageIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case MessageIcon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
  }
  switch (buttons) {
    case MessageButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Ok);
      break;
    case MessageButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case MessageButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
  }
  switch (RunMessageBox(box, position, modality)) {
    case QMessageBox::Ok:
      return MessageResult::Ok;
    case QMessageBox::Yes:
      return MessageResult::Yes;
    case QMessageBox::No:
      return MessageResult::No;
    default:
      // NoButton lands here as well as Cancel. A dismissed box thus counts as Ok when Ok was the
      // only choice, and as Cancel otherwise, never as No.
      return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Cancel;
  }
}

FailedSaveChoice RunFailedSaveBox(QWidget* owner, std::string_view text, QPoint position,
                                  QPointer<QMessageBox>& shown) {
  QMessageBox box(owner);
  box.setText(BoxText(text));
  box.setTextFormat(Qt::PlainText);
  box.setWindowTitle(BoxText(kFailedSaveCaption));
  box.setIcon(QMessageBox::Warning);
  QPushButton* retry = box.addButton(QMessageBox::Retry);
  QPushButton* quit = box.addButton(BoxText(kQuitWithoutSavingText), QMessageBox::DestructiveRole);
  box.setDefaultButton(retry);
  // Escape and the close button end without saving: a box that came back each time it was sent
  // away could never be left.
  box.setEscapeButton(quit);
  // Points at a local box, so it is set just before the loop that may use it and cleared as soon
  // as that loop ends.
  shown = &box;
  RunMessageBox(box, position, Qt::ApplicationModal);
  shown = nullptr;
  // Compares pointers because the quit button has no standard value. Anything but Retry, a null
  // button included, means Quit.
  return box.clickedButton() == retry ? FailedSaveChoice::Retry : FailedSaveChoice::Quit;
}

void RunProgramModalMessage(QWidget* owner, std::string_view text, std::string_view caption) {
  QMessageBox box(owner);
  box.setText(BoxText(text));
  box.setTextFormat(Qt::PlainText);
  box.setWindowTitle(BoxText(caption));
  box.setStandardButtons(QMessageBox::Ok);
  RunMessageBox(box, std::nullopt, Qt::ApplicationModal);
}

// Red sits in the low byte: 0x00336699 gives red 0x99 (153), green 0x66 (102) and blue 0x33 (51).
// The top byte is ignored.
QColor ColourFromRef(uint32_t colourRef) {
  return QColor(static_cast<int>(colourRef & 0xFF), static_cast<int>((colourRef >> 8) & 0xFF),
                static_cast<int>((colourRef >> 16) & 0xFF));
}

// The inverse of ColourFromRef for the low 24 bits; the top byte comes out 0 and alpha is dropped.
uint32_t RefFromColour(const QColor& colour) {
  return static_cast<uint32_t>(colour.red()) | (static_cast<uint32_t>(colour.green()) << 8) |
         (static_cast<uint32_t>(colour.blue()) << 16);
}

uint32_t RunColourDialog(QWidget* owner, uint32_t colourRef,
                         std::array<int32_t, kCustomColourCount>& customColours, QPoint position) {
  // Qt keeps custom colours per application, not per dialog, so the caller's array is loaded
  // before the dialog is made and read back after it closes.
  for (int i = 0; i < kCustomColourCount; ++i) {
    QColorDialog::setCustomColor(
        i, ColourFromRef(static_cast<uint32_t>(customColours[static_cast<std::size_t>(i)])));
  }
  QColorDialog dialog(ColourFromRef(colourRef), owner);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setAccessibleName("Color");
  PlaceFrameAt(dialog, position);
  const bool chosen = dialog.exec() == QDialog::Accepted;
  // Custom colours defined in the dialog stay, whichever way it was closed.
  for (int i = 0; i < kCustomColourCount; ++i) {
    customColours[static_cast<std::size_t>(i)] =
        static_cast<int32_t>(RefFromColour(QColorDialog::customColor(i)));
  }
  // On cancel the caller's value returns untouched, top byte included.
  return chosen ? RefFromColour(dialog.selectedColor()) : colourRef;
}

namespace {

// The caller must own the result: left to `owner` alone, a dialog would pile up there with each
// use.
QFileDialog* GameFileDialog(QWidget* owner, const std::filesystem::path& folder,
                            const std::string& proposed) {
  auto* dialog = new QFileDialog(owner);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setNameFilter("Grainbox Game Files (*.gam)");
  dialog->setDirectory(QString::fromStdString(folder.string()));
  // Comes after setDirectory, so that a bare file name is looked up in `folder`.
  if (!proposed.empty()) dialog->selectFile(QString::fromStdString(proposed));
  return dialog;
}

std::optional<std::string> Chosen(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace

std::optional<std::string> RunSaveGameDialog(QWidget* owner, const std::filesystem::path& folder,
                                             const std::string& proposed) {
  std::unique_ptr<QFileDialog> dialog(GameFileDialog(owner, folder, proposed));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  // Added only when the typed name has no suffix: "dunes" becomes "dunes.gam", while "dunes.txt"
  // stays.
  dialog->setDefaultSuffix("gam");
  dialog->setAccessibleName("Save Game");
  return Chosen(*dialog);
}

std::optional<std::string> RunOpenGameDialog(QWidget* owner, const std::filesystem::path& folder,
                                             const std::string& proposed) {
  std::unique_ptr<QFileDialog> dialog(GameFileDialog(owner, folder, proposed));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  // With ReadOnly off, files can be renamed and deleted from within the dialog.
  dialog->setOption(QFileDialog::ReadOnly, false);
  dialog->setAccessibleName("Open Game");
  return Chosen(*dialog);
}

}  // namespace grainbox
