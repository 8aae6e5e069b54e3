// The playfield control: shows the playfield's picture one cell per pixel, painted straight from
// the pixel buffer's memory; its mouse events pass on to the main window.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <optional>

#include "world/pixel_buffer.h"

namespace grainbox {

class PlayfieldView : public QWidget {
 public:
  // A control of the whole playfield's size over `buffer`, whose memory must outlive it and
  // never move (the buffer is made once per run); black until the first frame.
  PlayfieldView(const PixelBuffer& buffer, QWidget* parent);

  // Repaints the visible part from the buffer now, and keeps a copy of what was shown.
  void Present();
  // Shows one colour over the whole control until the next frame, repainted now.
  void Blank(QRgb colour);
  // The picture as last presented (the zoom view and the clipboard copy read it). Only the part
  // that was visible then is up to date; the rest keeps what an earlier frame showed.
  const QImage& Presented() const { return presented_; }

  // A dashed frame drawn over the picture, in playfield coordinates; never into the picture.
  void SetSelectionFrame(std::optional<QRect> frame);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The buffer's pixels are 0x00RRGGBB words without row padding: the layout of an RGB32
  // image whose rows are exactly W words, so the picture is wrapped, never converted.
  QImage frame_;
  QImage presented_;
  std::optional<QRgb> blank_;
  std::optional<QRect> selection_;
};

}  // namespace grainbox
