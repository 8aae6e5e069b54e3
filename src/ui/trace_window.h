// The trace window: a "Debug" window that shows one line per traced operation, scrolling up
// when full.
#pragma once

#include <QImage>
#include <QWidget>
#include <string_view>

namespace grainbox {

class TraceWindow : public QWidget {
 public:
  TraceWindow();

  // Writes `text` as the next line, moving the earlier lines up by one when it would not fit.
  void WriteLine(std::string_view text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage page_;
  int nextTop_ = 0;
};

inline constexpr int kTraceClientSize = 300;

}  // namespace grainbox
