// Frame placement.
#include "ui/frame_placement.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <utility>

#include "app/window_placement.h"

namespace grainbox {
namespace {

// How often and how long to look for the frame after the window shows.
constexpr int kPollMilliseconds = 20;
constexpr int kPolls = 50;

// Calls itself again through the event loop until the frame shows or the looks run out: with 50
// looks 20 ms apart, the last comes about 980 ms after the first.
void LookForFrame(QPointer<QWidget> window, std::function<void(bool)> then, int pollsLeft) {
  if (window.isNull()) return;
  const bool framed = window->isVisible() && window->frameGeometry() != window->geometry();
  if (framed || pollsLeft <= 1) {
    then(framed);
    return;
  }
  // The window is the timer's context object, so Qt drops the pending look when the window is
  // destroyed.
  QTimer::singleShot(kPollMilliseconds, window, [window, then = std::move(then), pollsLeft] {
    LookForFrame(window, then, pollsLeft - 1);
  });
}

ScreenArea AreaOf(const QRect& rect) {
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// The corner for a box of outer size `size` asked to open at `corner` on the screen of `owner`.
QPoint BoxCorner(QPoint corner, QSize size, const QWidget* owner) {
  ScreenArea available;
  if (owner != nullptr) {
    if (const QScreen* screen = owner->window()->screen()) {
      available = AreaOf(screen->availableGeometry());
    }
  }
  const BoxPlace placed =
      PlaceBoxOnArea({corner.x(), corner.y(), size.width(), size.height()}, available);
  return {placed.left, placed.top};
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

void PlaceBoxAt(QWidget& box, QPoint corner, const QWidget* owner) {
  if (!WindowPositionsAreKnown()) return;
  QPointer<const QWidget> guardedOwner(owner);
  box.move(BoxCorner(corner, box.sizeHint(), owner));
  QPointer<QWidget> guarded(&box);
  // Framed or not, the box has its real size now; unframed, its frame is its client area.
  WhenFramed(box, [guarded, guardedOwner, corner](bool) {
    const QPoint placed = BoxCorner(corner, guarded->frameGeometry().size(), guardedOwner.data());
    if (guarded->frameGeometry().topLeft() != placed) guarded->move(placed);
  });
}

}  // namespace grainbox
