// The main window's placement: the stored size and place around the window manager's frame,
// the resize, and the window's rectangle and coordinates as the program's logic asks for them.
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <cstdint>

#include "app/window_placement.h"
#include "ui/frame_placement.h"
#include "ui/main_window.h"

namespace grainbox {

int MainWindow::FrameWidth() const {
  const int width = frameGeometry().width() - geometry().width();
  return width > 0 ? width : 0;
}

namespace {

// The available area (without panels and docks) of the screen that holds the middle of the
// stored rectangle, or of the primary screen when none does (a place off every screen, or a
// window system that tells no places).
ScreenArea AvailableAreaFor(const WindowRect& wanted) {
  const auto half = [](int32_t start, int32_t length) {
    return static_cast<int>(std::clamp<int64_t>(int64_t{start} + length / 2, INT32_MIN, INT32_MAX));
  };
  const QPoint middle(half(wanted.left, wanted.width), half(wanted.top, wanted.height));
  QScreen* screen = WindowPositionsAreKnown() ? QGuiApplication::screenAt(middle) : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QRect area = screen->availableGeometry();
  return {area.x(), area.y(), area.width(), area.height()};
}

}  // namespace

FramedPlacement MainWindow::PlacementForFrame() const {
  const QSize margins = frameGeometry().size() - geometry().size();
  const WindowRect& wanted = requestedPlacement_;
  return PlaceMainWindow(wanted.left, wanted.top, wanted.width, wanted.height, margins.width(),
                         margins.height(), game_.world.Width(), game_.world.Height(),
                         AvailableAreaFor(wanted));
}

void MainWindow::ApplyStoredPlacement() {
  const Options& options = game_.options;
  requestedPlacement_ = {options.Left, options.Top, options.Width, options.Height};
  const FramedPlacement placement = PlacementForFrame();
  // Where the window system places windows itself, only the size is the program's.
  if (WindowPositionsAreKnown()) move(placement.left, placement.top);
  resize(placement.clientWidth, placement.clientHeight);
}

void MainWindow::CorrectPlacementForFrame() {
  placementSettled_ = true;
  if (isMaximized() || isMinimized()) return;
  const FramedPlacement placement = PlacementForFrame();
  const QSize client(placement.clientWidth, placement.clientHeight);
  if (client != size()) resize(client);
  if (WindowPositionsAreKnown() &&
      frameGeometry().topLeft() != QPoint(placement.left, placement.top)) {
    move(placement.left, placement.top);
  }
}

WindowPlacement MainWindow::PlacementToStore() const {
  const QRect frame = frameGeometry();
  WindowPlacement placement{frame.x(),      frame.y(),     frame.width(),
                            frame.height(), isMaximized(), isMinimized()};
  if (!WindowPositionsAreKnown()) {
    // The frame's corner is only the frame's margins here: the place stored from a window system
    // that has places is kept for the next start there.
    placement.left = game_.options.Left;
    placement.top = game_.options.Top;
  }
  return placement;
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitToolbars();
  FitPictureScrollBar();
}

ClientExtent MainWindow::Extent() {
  if (isMinimized()) return {0, 0, true};
  return {width(), height(), false};
}

WindowRect MainWindow::MainWindowRect() {
  const QRect frame = frameGeometry();
  return {frame.x(), frame.y(), frame.width(), frame.height()};
}

Point MainWindow::ClientToScreen(Point client) {
  const QPoint screen = mapToGlobal(QPoint(client.x, client.y));
  return {screen.x(), screen.y()};
}

Point MainWindow::ScreenToClient(Point screen) {
  const QPoint client = mapFromGlobal(QPoint(screen.x, screen.y));
  return {client.x(), client.y()};
}

}  // namespace grainbox
