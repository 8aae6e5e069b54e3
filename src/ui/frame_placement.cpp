// Frame placement.
#include "ui/frame_placement.h"

#include <QPointer>
#include <QTimer>

namespace grainbox {
namespace {

// How often and how long to look for the frame after the window shows.
constexpr int kPollMilliseconds = 20;
constexpr int kPolls = 50;

void MoveOnceFramed(QPointer<QWidget> window, QPoint corner, int pollsLeft) {
  if (window.isNull() || pollsLeft <= 0) return;
  const bool framed = window->isVisible() && window->frameGeometry() != window->geometry();
  if (!framed) {
    QTimer::singleShot(kPollMilliseconds, window,
                       [window, corner, pollsLeft] { MoveOnceFramed(window, corner, pollsLeft - 1); });
    return;
  }
  if (window->frameGeometry().topLeft() != corner) window->move(corner);
}

}  // namespace

void PlaceFrameAt(QWidget& window, QPoint corner) {
  window.move(corner);
  QPointer<QWidget> guarded(&window);
  QTimer::singleShot(0, &window, [guarded, corner] { MoveOnceFramed(guarded, corner, kPolls); });
}

}  // namespace grainbox
