// Clearing stale hover frames of toolbar buttons.
#include "ui/toolbar_hover.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace grainbox {

ToolbarHoverReset::ToolbarHoverReset(QWidget& window) : window_(window) {
  qApp->installEventFilter(this);
}

ToolbarHoverReset::~ToolbarHoverReset() {
  qApp->removeEventFilter(this);
}

void ToolbarHoverReset::Reset() {
  for (QToolButton* button : window_.findChildren<QToolButton*>()) {
    if (!button->underMouse()) continue;
    if (button->rect().contains(button->mapFromGlobal(QCursor::pos()))) continue;
    // What Qt does when the pointer leaves a widget: the flag the style draws the frame from,
    // then the leave event.
    button->setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    button->update();
  }
}

bool ToolbarHoverReset::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide && watched != &window_ && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isWindow()) {
    // After the hide has been handled, once Qt knows where the pointer is again.
    QTimer::singleShot(0, this, [this] { Reset(); });
  }
  return false;
}

}  // namespace grainbox
