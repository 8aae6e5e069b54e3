// Frame placement.
#include "ui/frame_placement.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <utility>

namespace grainbox {
namespace {

// How often and how long to look for the frame after the window shows.
constexpr int kPollMilliseconds = 20;
constexpr int kPolls = 50;

void LookForFrame(QPointer<QWidget> window, std::function<void(bool)> then, int pollsLeft) {
  if (window.isNull()) return;
  const bool framed = window->isVisible() && window->frameGeometry() != window->geometry();
  if (framed || pollsLeft <= 1) {
    then(framed);
    return;
  }
  QTimer::singleShot(kPollMilliseconds, window, [window, then = std::move(then), pollsLeft] {
    LookForFrame(window, then, pollsLeft - 1);
  });
}

}  // namespace

bool WindowPositionsAreKnown() {
  // "wayland", "wayland-egl", "wayland-xcomposite-glx" ...
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void WhenFramed(QWidget& window, std::function<void(bool framed)> then) {
  QPointer<QWidget> guarded(&window);
  QTimer::singleShot(0, &window,
                     [guarded, then = std::move(then)] { LookForFrame(guarded, then, kPolls); });
}

void PlaceFrameAt(QWidget& window, QPoint corner) {
  if (!WindowPositionsAreKnown()) return;
  window.move(corner);
  QPointer<QWidget> guarded(&window);
  WhenFramed(window, [guarded, corner](bool framed) {
    if (framed && guarded->frameGeometry().topLeft() != corner) guarded->move(corner);
  });
}

}  // namespace grainbox
