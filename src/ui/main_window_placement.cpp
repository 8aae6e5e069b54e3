// The main window's placement: the stored size and place around the window manager's frame,
// the resize, and the window's rectangle and coordinates as the program's logic asks for them.
#include <QResizeEvent>

#include "app/window_placement.h"
#include "ui/main_window.h"

namespace grainbox {

int MainWindow::FrameWidth() const {
  const int width = frameGeometry().width() - geometry().width();
  return width > 0 ? width : 0;
}

FramedPlacement MainWindow::PlacementForFrame() const {
  const QSize margins = frameGeometry().size() - geometry().size();
  const WindowRect& wanted = requestedPlacement_;
  return PlaceMainWindow(wanted.left, wanted.top, wanted.width, wanted.height, margins.width(),
                         margins.height(), game_.world.Width(), game_.world.Height());
}

void MainWindow::ApplyStoredPlacement() {
  const Options& options = game_.options;
  requestedPlacement_ = {options.Left, options.Top, options.Width, options.Height};
  const FramedPlacement placement = PlacementForFrame();
  move(placement.left, placement.top);
  resize(placement.clientWidth, placement.clientHeight);
}

void MainWindow::CorrectPlacementForFrame() {
  placementSettled_ = true;
  if (isMaximized() || isMinimized()) return;
  const FramedPlacement placement = PlacementForFrame();
  const QSize client(placement.clientWidth, placement.clientHeight);
  if (client != size()) resize(client);
  if (frameGeometry().topLeft() != QPoint(placement.left, placement.top)) {
    move(placement.left, placement.top);
  }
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
