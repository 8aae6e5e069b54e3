// The download's progress window: a borderless 170 x 90 window over the middle of the main
// window, with its sentence and a bar from 0 to 100. Like the program's other windows it leaves
// the main window usable. Esc, or closing it, cancels the download.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace grainbox {

class ProgressWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 170;
  static constexpr int kHeight = 90;

  // Owned by `owner` and placed over the middle of its client area.
  explicit ProgressWindow(QWidget* owner);

  void SetPosition(int position) { bar_->setValue(position); }
  // Closes the window without announcing a cancel.
  void Dismiss();

 signals:
  void Cancelled();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* text_;
  QProgressBar* bar_;
  bool dismissed_ = false;
};

}  // namespace grainbox
