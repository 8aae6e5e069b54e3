// The playfield control: shows the playfield's picture one cell per pixel from a frame that the
// simulation copied for it; its mouse events pass on to the main window.
#pragma once

#include <QColor>
#include <QImage>
#include <QPolygon>
#include <QRect>
#include <QWidget>
#include <optional>
#include <vector>

namespace grainbox {

class PlayfieldView : public QWidget {
 public:
  // A control of the whole playfield's size, width x height; black until the first frame.
  PlayfieldView(int width, int height, QWidget* parent);

  // Shows `frame`, a picture of the whole playfield, and repaints the control now. The control
  // keeps using the frame (painting, the zoom, the copy) until the next Present, so it must stay
  // alive and unchanged until then.
  void Present(QImage& frame);
  // Fills the picture with one colour until the next frame, and repaints now.
  void Blank(QRgb colour);
  // The picture as last presented, the whole playfield (the zoom view and the clipboard copy
  // read it).
  const QImage& Presented() const { return *presented_; }

  // A dashed frame drawn over the picture, in playfield coordinates; never into the picture.
  void SetSelectionFrame(std::optional<QRect> frame);
  // The pen shape being dragged, drawn over the picture in playfield coordinates, never into it:
  // filled with `fill` when it is opaque enough to see, else as a dashed outline. An empty list
  // hides it.
  void SetShapePreview(std::vector<QPolygon> polygons, QColor fill);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage black_;  // shown before the first frame
  QImage* presented_;
  std::optional<QRect> selection_;
  std::vector<QPolygon> shapePreview_;
  QColor shapeFill_;
};

}  // namespace grainbox
