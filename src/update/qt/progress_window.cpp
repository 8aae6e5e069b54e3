// The progress window's layout and its ways to cancel.
#include "update/qt/progress_window.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "update/update_protocol.h"

namespace grainbox {

// Builds the window from a label that fills it and a bar laid on top, and sends both ways of
// ending it through closeEvent. There dismissed_ decides whether Cancelled is emitted, so a window
// announces a cancel at most once.
ProgressWindow::ProgressWindow(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setFixedSize(kWidth, kHeight);
  text_ = new QLabel(QStringLiteral("\nDownloading ... please wait !"), this);
  text_->setGeometry(0, 0, kWidth, kHeight);
  text_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  text_->setFrameStyle(QFrame::Box | QFrame::Plain);
  text_->setLineWidth(1);
  text_->setAutoFillBackground(true);
  QPalette palette = text_->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  text_->setPalette(palette);
  bar_ = new QProgressBar(this);
  bar_->setGeometry(10, 50, 150, 20);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  if (owner != nullptr) {
    const QPoint client(CenteredOffset(owner->width(), kWidth),
                        CenteredOffset(owner->height(), kHeight));
    // The window is top-level, so move needs screen coordinates, not the owner's.
    move(owner->mapToGlobal(client));
  }
}

void ProgressWindow::Dismiss() {
  // Must be set before close(), which runs closeEvent and would otherwise emit Cancelled.
  dismissed_ = true;
  close();
}

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Esc emits nothing itself; closeEvent does.
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (!dismissed_) {
    dismissed_ = true;
    emit Cancelled();
  }
}

}  // namespace grainbox
