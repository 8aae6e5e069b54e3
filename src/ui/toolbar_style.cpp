// The toolbars' compact style.
#include "ui/toolbar_style.h"

#include <QStyleOptionToolButton>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace grainbox {

namespace {

// Room around a button's image and text, in pixels, on each side.
constexpr int kButtonPaddingX = 4;
constexpr int kButtonPaddingY = 2;

}  // namespace

ToolbarStyle::ToolbarStyle() = default;

int ToolbarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const {
  switch (metric) {
    case PM_ToolBarItemSpacing:
      return 0;
    case PM_ToolBarItemMargin:
      return 0;
    case PM_ToolBarFrameWidth:
      return 1;
    case PM_ToolBarSeparatorExtent:
      return 6;
    default:
      return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

QSize ToolbarStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                     const QSize& contents, const QWidget* widget) const {
  if (type != CT_ToolButton) return QProxyStyle::sizeFromContents(type, option, contents, widget);
  // A button asks for room for its image and its text, the text widened by a blank on either
  // side, then for the style's margins; here it gets its image or its text, whichever is wider,
  // its drop-down arrow, and a few pixels around them.
  QSize size = contents;
  const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
  if (button != nullptr && button->toolButtonStyle == Qt::ToolButtonTextUnderIcon &&
      !button->text.isEmpty()) {
    const int text = button->fontMetrics.size(Qt::TextShowMnemonic, button->text).width();
    int width = std::max(button->iconSize.width(), text);
    if ((button->features & QStyleOptionToolButton::MenuButtonPopup) != 0) {
      width += pixelMetric(PM_MenuButtonIndicator, option, widget);
    }
    size.setWidth(width);
  }
  size.rwidth() += 2 * kButtonPaddingX;
  size.rheight() += 2 * kButtonPaddingY;
  return size;
}

void ApplyToolbarStyle(QToolBar& toolbar, QStyle& style) {
  toolbar.setStyle(&style);
  for (QToolButton* button : toolbar.findChildren<QToolButton*>()) button->setStyle(&style);
}

}  // namespace grainbox
