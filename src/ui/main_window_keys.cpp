// The main window's keys: the accelerators, the added keys, and the keys beyond the table (the
// single step, the screenshot and the clip).
#include <QBuffer>
#include <QShortcut>
#include <ctime>
#include <iostream>
#include <span>

#include "app/added_commands.h"
#include "app/clip_recording.h"
#include "app/screenshots.h"
#include "ui/main_window.h"
#include "ui/playfield_view.h"
#include "ui/qt_text.h"
#include "ui/simulation_thread.h"

namespace grainbox {

void MainWindow::BuildAccelerators() {
  Trace(game_, *this, "BuildAccelerators");
  for (const Accelerator& accelerator : Accelerators()) {
    auto* shortcut = new QShortcut(QKeySequence(QtText(accelerator.keys)), this);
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
  switch (key) {
    case ExtraKey::SingleStep:
      StepOneCycle();
      break;
    case ExtraKey::Screenshot:
      SaveScreenshot();
      break;
    case ExtraKey::Clip:
      ToggleClip();
      break;
  }
}

void MainWindow::StepOneCycle() {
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
    std::cerr << "grainbox: screenshot not saved: " << result.failure << "\n";
    ShowCaptionNote("Screenshot not saved: " + QString::fromStdString(result.failure));
  }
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

namespace {

// A picture the clip can take as it is: 32-bit words 0x??RRGGBB, whatever the top byte.
bool ClipTakes(const QImage& picture) {
  const QImage::Format format = picture.format();
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
         format == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

void MainWindow::ToggleClip() {
  if (clip_) {
    EndClip();
    return;
  }
  Trace(game_, *this, "StartClip");
  // The whole playfield as last presented, as the screenshot takes it.
  const QImage& presented = playfield_->Presented();
  const QImage picture =
      ClipTakes(presented) ? presented : presented.convertToFormat(QImage::Format_RGB32);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string failure;
  clip_ = ClipRecording::Start(
      ScreenshotFolder(game_.base), local, picture.width(), picture.height(),
      reinterpret_cast<const uint32_t*>(picture.constBits()), picture.bytesPerLine() / 4,
      simulation_->ShownFrameCycles(), simulation_->ReadCounter(), kGameClipLimits, failure);
  if (!clip_) {
    std::cerr << "grainbox: clip not started: " << failure << "\n";
    ShowCaptionNote("Clip not started: " + QString::fromStdString(failure));
    return;
  }
  SetTitle(captionText_);
}

void MainWindow::RecordClipFrame(const QImage& frame) {
  if (!clip_) return;
  // The frame slots are RGB32 today; a frame of another format is converted, so that a change
  // there cannot leave the clip standing still. A conversion that fails (no memory for it) gives
  // a null picture, and that frame is passed over.
  const QImage* picture = &frame;
  QImage converted;
  if (!ClipTakes(frame)) {
    converted = frame.convertToFormat(QImage::Format_RGB32);
    if (converted.isNull()) return;
    picture = &converted;
  }
  if (clip_->OnFrame(reinterpret_cast<const uint32_t*>(picture->constBits()),
                     picture->bytesPerLine() / 4, simulation_->ShownFrameCycles(),
                     simulation_->ReadCounter())) {
    EndClip();
  }
}

void MainWindow::EndClip(bool stopping) {
  Trace(game_, *this, "EndClip");
  const std::unique_ptr<ClipRecording> clip = std::move(clip_);
  const ClipRecording::Outcome outcome = clip->Finish(game_.options.TimerInterval);
  if (!outcome.saved || stopping) std::cerr << "grainbox: " << outcome.message << "\n";
  ShowCaptionNote(QString::fromStdString(outcome.message));
}

}  // namespace grainbox
