// Takes back the hover frame that toolbar buttons keep after a menu or a dialog has held the mouse.
#pragma once

#include <QObject>

class QWidget;

namespace grainbox {

// While a pop-up menu or a modal dialog holds the mouse, the button under the pointer when it
// opened is not told that the pointer has left, and keeps its hover frame until it is hovered
// again. Whenever another window of the program hides, this clears the frame of every button
// of `window` that the pointer is no longer over.
class ToolbarHoverReset : public QObject {
 public:
  // Watches the application's windows for as long as it lives.
  explicit ToolbarHoverReset(QWidget& window);
  ~ToolbarHoverReset() override;

  // Clears the frames now.
  void Reset();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
};

}  // namespace grainbox
