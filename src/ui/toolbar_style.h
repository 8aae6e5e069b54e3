// The look of the main and tools toolbars: compact buttons with their text under the image, and
// the toolbar's own font on every button.
#pragma once

#include <QProxyStyle>

class QToolBar;

namespace grainbox {

// Tight margins around the buttons' contents and between the buttons, so that both toolbars'
// rows fit a first start's window; everything else is the application's style.
class ToolbarStyle : public QProxyStyle {
 public:
  ToolbarStyle();

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                         const QWidget* widget) const override;
};

// Gives the toolbar and each of its buttons `style`; buttons added later need the call again.
// A widget's style is its own and not its children's, and a style sheet is avoided on purpose:
// it would give the buttons the application's font instead of the toolbar's.
void ApplyToolbarStyle(QToolBar& toolbar, QStyle& style);

}  // namespace grainbox
