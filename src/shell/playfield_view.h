// The playfield control: shows the picture as last presented, one cell per pixel, and lets the
// mouse pass through to the main window.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <optional>

#include "world/pixel_buffer.h"

namespace grainbox {

class PlayfieldView : public QWidget {
 public:
  // A control of the whole playfield's size, showing black until the first frame.
  PlayfieldView(int32_t width, int32_t height, QWidget* parent);

  // Copies the buffer's pixels into the picture on screen and repaints the visible part now.
  void Present(const PixelBuffer& buffer);
  // Fills the picture on screen with one colour and repaints it now.
  void Blank(QRgb colour);
  // The picture as last presented (the zoom view and the clipboard copy read it).
  const QImage& Presented() const { return presented_; }

  // A dashed frame drawn over the picture, in playfield coordinates; never into the picture.
  void SetSelectionFrame(std::optional<QRect> frame);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage presented_;
  std::optional<QRect> frame_;
};

}  // namespace grainbox
