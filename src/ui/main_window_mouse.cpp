// The main window's mouse: the left button for the mouse modes, the middle button's shapes with
// their preview, and the cursor over the playfield.
#include <QMouseEvent>
#include <QPolygon>
#include <vector>

#include "app/command_ids.h"
#include "app/mouse_modes.h"
#include "app/pen_shapes.h"
#include "ui/main_window.h"
#include "ui/playfield_view.h"
#include "ui/simulation_thread.h"

namespace grainbox {

namespace {

// The key state and the client point of a mouse event, as the mouse modes take them.
int32_t MouseKeys(const QMouseEvent* event) {
  int32_t keys = 0;
  if ((event->buttons() & Qt::LeftButton) != 0) keys |= kKeyLeftButton;
  if ((event->modifiers() & Qt::ShiftModifier) != 0) keys |= kKeyShift;
  if ((event->modifiers() & Qt::ControlModifier) != 0) keys |= kKeyControl;
  return keys;
}

uint32_t MousePoint(const QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  return PackPoint(p.x(), p.y());
}

}  // namespace

bool MainWindow::PenTakesPress(QPoint client) const {
  // A press that a toolbar or the scroll bar left unhandled (a gap, a separator, a margin, the
  // empty part past the last button) comes on to the window too, and so does one on the window's
  // own area beside a toolbar narrower than the window: only a press on the playfield is the pen's.
  const QWidget* under = childAt(client);
  return under != nullptr && (under == playfield_ || playfield_->isAncestorOf(under));
}

void MainWindow::ShowShapePreview(QPoint client, Qt::KeyboardModifiers modifiers) {
  const PenShape shape =
      (modifiers & Qt::ShiftModifier) != 0 ? PenShape::Rectangle : PenShape::Line;
  std::vector<QPolygon> polygons;
  for (const std::vector<Point>& outline :
       PenShapePreview(game_, shapeFrom_, Point{client.x(), client.y()}, shape)) {
    QPolygon polygon;
    for (const Point& p : outline) polygon << QPoint(p.x, p.y - PlayfieldTop);
    polygons.push_back(polygon);
  }
  // A barrier stroke shows in the colour its pixels will have, half seen through ("BGRBarrierColor"
  // is the pixel value itself, as the stroke writes it); the eraser as an outline.
  QColor fill(Qt::transparent);
  if (game_.options.ActionMode == ModeDraw) {
    fill = QColor::fromRgb(static_cast<QRgb>(game_.options.BGRBarrierColor) | 0xff000000u);
    fill.setAlpha(150);
  }
  playfield_->SetShapePreview(std::move(polygons), fill);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    if (!PenTakesPress(event->position().toPoint())) return;
    shaping_ = true;
    const QPoint p = event->position().toPoint();
    shapeFrom_ = Point{p.x(), p.y()};
    ShowShapePreview(p, event->modifiers());
    return;
  }
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  if (!PenTakesPress(event->position().toPoint())) return;
  captured_ = true;
  const WorldHold hold(simulation_->Runner());
  OnLeftButtonDown(game_, *this, MouseKeys(event), MousePoint(event));
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  if (shaping_) ShowShapePreview(event->position().toPoint(), event->modifiers());
  if (!captured_) return;
  const WorldHold hold(simulation_->Runner());
  OnMouseMove(game_, *this, MouseKeys(event), MousePoint(event));
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    if (!shaping_) return;
    shaping_ = false;
    playfield_->SetShapePreview({}, QColor());
    if (stopped_) return;
    const QPoint p = event->position().toPoint();
    const PenShape shape =
        (event->modifiers() & Qt::ShiftModifier) != 0 ? PenShape::Rectangle : PenShape::Line;
    const WorldHold hold(simulation_->Runner());
    DrawPenShape(game_, *this, shapeFrom_, Point{p.x(), p.y()}, shape);
    return;
  }
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  if (!captured_) return;
  captured_ = false;
  const WorldHold hold(simulation_->Runner());
  OnLeftButtonUp(game_, *this, MouseKeys(event), MousePoint(event));
}

// Qt sends press, release, double-click, release for a double click: the double-click stands
// for the second press, which captures nothing.
void MainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  if (!PenTakesPress(event->position().toPoint())) return;
  const WorldHold hold(simulation_->Runner());
  OnLeftDoubleClick(game_, *this, MouseKeys(event), MousePoint(event));
}

void MainWindow::UpdateCursor() {
  // Qt shows a widget's cursor while the mouse is over it, so the mode cursor set on the
  // playfield shows there only; the toolbars, the scroll bar and the window's own area keep
  // the default cursor.
  switch (PlayfieldCursorChoice(game_.options)) {
    case CursorChoice::Default:
      playfield_->unsetCursor();
      break;
    case CursorChoice::Keep:
      break;
    case CursorChoice::Mode:
      playfield_->setCursor(ModeCursor(cursors_, game_.options.ActionMode));
      break;
  }
}

}  // namespace grainbox
