// The main window's toolbars: the toolbar images (and the settings menu built with them), the
// toolbar font, the main and tools toolbars, the picture toolbar and its scroll bar, and the
// buttons and actions of the commands.
#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/command_ids.h"
#include "app/commands.h"
#include "app/picture_list.h"
#include "ui/main_window.h"
#include "ui/picture_thumbnails.h"
#include "ui/playfield_view.h"
#include "ui/qt_text.h"
#include "ui/toolbar_hover.h"

namespace grainbox {

namespace {

// A stand-in for a picture or an icon that cannot be drawn: a grey tile with a cross.
QIcon PlaceholderIcon() {
  QPixmap pixmap(kToolbarIconSize, kToolbarIconSize);
  pixmap.fill(QColor(160, 160, 160));
  QPainter painter(&pixmap);
  painter.setPen(QPen(QColor(90, 90, 90), 2));
  painter.drawLine(5, 5, 18, 18);
  painter.drawLine(18, 5, 5, 18);
  return QIcon(pixmap);
}

// What a picture button shows until its thumbnail has been decoded: a plain light tile.
QIcon PendingPictureIcon() {
  QPixmap pixmap(kToolbarIconSize, kToolbarIconSize);
  pixmap.fill(kPendingThumbnailColour);
  return QIcon(pixmap);
}

}  // namespace

void MainWindow::CreateToolbars(std::span<const PictureButton> pictures) {
  playfield_->move(0, PlayfieldTop);
  CreateMainToolbar();
  CreateToolsToolbar();
  CreatePictureToolbar(pictures);
  scrollBar_->setPageStep(25);
  scrollBar_->setSingleStep(kImageButtonPitch);
  scrollBar_->setValue(1);  // its range follows the window's width (FitPictureScrollBar)
}

QIcon MainWindow::ToolbarIcon(int image) const {
  if (image >= 1 && static_cast<std::size_t>(image) < toolbarIcons_.size()) {
    return toolbarIcons_[static_cast<std::size_t>(image)];
  }
  return {};
}

void MainWindow::BuildToolbarImagesAndSettingsMenu() {
  Trace(game_, *this, "BuildToolbarImagesAndSettingsMenu");
  toolbarIcons_.assign(1, QIcon());
  for (std::string_view name : ToolbarIconNames()) {
    const QString path = ":/icons/" + QtText(name) + ".svg";
    QIcon icon(path);
    if (!QFile::exists(path) || icon.pixmap(kToolbarIconSize, kToolbarIconSize).isNull()) {
      icon = PlaceholderIcon();
    }
    toolbarIcons_.push_back(icon);
  }
  settingsMenu_ = BuildMenu(SettingsMenuItems(), "Settings menu");
  for (QAction* action : settingsMenu_->actions()) {
    const int32_t id = action->data().toInt();
    if (CheckMarkOption(game_.options, id) != nullptr) action->setCheckable(true);
  }
}

QAction* MainWindow::CommandAction(int32_t id, const QString& text, int image) {
  auto* action = new QAction(ToolbarIcon(image), text, this);
  action->setData(id);
  action->setObjectName(QString::number(id));
  action->setToolTip(QtText(ToolTipText(id)));
  connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
  actions_.emplace(id, action);
  return action;
}

void MainWindow::CreateToolbarFont() {
  const Options& options = game_.options;
  toolbarFont_ = QFont(QString::fromStdString(options.FontName));
  const int points = options.FontSize == 0 ? 8 : options.FontSize;
  toolbarFont_.setPointSize(std::clamp(points, 1, 200));
  toolbarFont_.setBold((options.FontAttr & 1) != 0);
  toolbarFont_.setItalic((options.FontAttr & 2) != 0);
  toolbarFont_.setUnderline((options.FontAttr & 4) != 0);
  toolbarFont_.setStrikeOut((options.FontAttr & 8) != 0);
}

namespace {

QToolBar* NewToolbar(QWidget* parent, const QString& name) {
  auto* toolbar = new QToolBar(parent);
  toolbar->setAccessibleName(name);
  toolbar->setObjectName(name);
  toolbar->setMovable(false);
  toolbar->setFloatable(false);
  toolbar->setIconSize(QSize(kToolbarIconSize, kToolbarIconSize));
  toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // Qt's overflow button, which shows in a window too narrow for every button, has no text; a
  // screen reader would read it as a button without a name.
  if (auto* overflow = toolbar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
    overflow->setAccessibleName(QString(kOverflowButtonName));
  }
  return toolbar;
}

// The text a toolbar button shows and reads out: its action's text as it stands. The button
// would otherwise show the action's icon text, which Qt derives by trimming the blanks.
void ShowTextAsItStands(QAction& action, QToolBar& toolbar) {
  action.setIconText(action.text());
  if (QWidget* button = toolbar.widgetForAction(&action)) button->setAccessibleName(action.text());
}

// What assistive technology reads out beside a button's name: its tool tip, then the command
// it sends, "command 507". The end-to-end tests find each button by that id.
void DescribeCommand(QWidget& button, int32_t id) {
  const QString command = QStringLiteral("command %1").arg(id);
  const QString tip = QtText(ToolTipText(id));
  button.setAccessibleDescription(tip.isEmpty() ? command : tip + " (" + command + ")");
}

}  // namespace

void MainWindow::CreateMainToolbar() {
  Trace(game_, *this, "CreateMainToolbar");
  mainToolbar_ = NewToolbar(this, "Main toolbar");
  mainToolbar_->setFont(toolbarFont_);
  for (const ToolbarButton& button : MainToolbarButtons()) {
    if (button.style == ButtonStyle::Separator) {
      mainToolbar_->addSeparator();
      continue;
    }
    const QString text = button.id == CmdImportScale
                             ? QString::fromStdString(ImportScaleLabel(game_.options.ImportSize))
                             : QtText(button.text);
    QAction* action = CommandAction(button.id, text, button.image);
    action->setCheckable(button.style == ButtonStyle::Check);
    mainToolbar_->addAction(action);
    ShowTextAsItStands(*action, *mainToolbar_);
    auto* widget = qobject_cast<QToolButton*>(mainToolbar_->widgetForAction(action));
    if (widget == nullptr) continue;
    DescribeCommand(*widget, button.id);
    if (button.style == ButtonStyle::DropDown) {
      QMenu* menu = button.id == CmdOpen       ? gamesMenu_.get()
                    : button.id == CmdPrint    ? printMenu_.get()
                    : button.id == CmdSettings ? settingsMenu_.get()
                                               : helpMenu_.get();
      widget->setMenu(menu);
      widget->setPopupMode(QToolButton::MenuButtonPopup);
    }
  }
  ApplyToolbarStyle(*mainToolbar_, *toolbarStyle_);
  FitToolbars();
  mainToolbar_->show();
  hoverReset_ = std::make_unique<ToolbarHoverReset>(*this);
}

void MainWindow::FitToolbars() {
  // Both toolbars are as wide as their buttons but no wider than the client area (the main
  // toolbar, docked at the top, always spans it); buttons that do not fit are offered by the
  // toolbar's overflow button at its right end.
  if (mainToolbar_ != nullptr) {
    mainToolbar_->setGeometry(0, 0, width(), mainToolbar_->sizeHint().height());
  }
  if (toolsToolbar_ != nullptr) {
    const QSize hint = toolsToolbar_->sizeHint();
    toolsToolbar_->setGeometry(0, kToolsToolbarTop, std::min(width(), hint.width()), hint.height());
  }
}

void MainWindow::CreateToolsToolbar() {
  Trace(game_, *this, "CreateToolsToolbar");
  toolsToolbar_ = NewToolbar(this, "Tools toolbar");
  toolsGroup_ = new QActionGroup(this);
  toolsGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (const ToolbarButton& button : ToolsToolbarButtons()) {
    QAction* action = CommandAction(button.id, QtText(button.text), button.image);
    action->setCheckable(true);
    toolsGroup_->addAction(action);
    toolsToolbar_->addAction(action);
    ShowTextAsItStands(*action, *toolsToolbar_);
    if (QWidget* widget = toolsToolbar_->widgetForAction(action)) {
      DescribeCommand(*widget, button.id);
    }
  }
  ApplyToolbarStyle(*toolsToolbar_, *toolbarStyle_);
  FitToolbars();
  toolsToolbar_->show();
}

void MainWindow::CreatePictureToolbar(std::span<const PictureButton> pictures) {
  Trace(game_, *this, "CreatePictureToolbar");
  const int count = static_cast<int>(pictures.size());
  pictureToolbar_ = new QWidget(this);
  pictureToolbar_->setAccessibleName("Picture toolbar");
  pictureToolbar_->setGeometry(0, kPictureToolbarTop, count * kImageButtonPitch,
                               kPictureToolbarHeight);
  pictureGroup_ = new QActionGroup(this);
  pictureGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  const QIcon pending = PendingPictureIcon();
  std::vector<std::filesystem::path> paths;
  for (int i = 1; i <= count; ++i) {
    const PictureButton& picture = pictures[static_cast<std::size_t>(i - 1)];
    paths.push_back(picture.path);
    const int32_t id = picture.id;
    auto* action = new QAction(pending, QString(), this);
    action->setData(id);
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    pictureGroup_->addAction(action);
    pictureActions_.emplace(id, action);
    auto* button = new QToolButton(pictureToolbar_);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setIconSize(QSize(kToolbarIconSize, kToolbarIconSize));
    button->setGeometry((i - 1) * kImageButtonPitch, 0, kImageButtonPitch, kPictureToolbarHeight);
    button->setToolTip(QString());
    button->setAccessibleName(QString::fromStdString(picture.name));
    DescribeCommand(*button, id);
  }
  pictureToolbar_->setCursor(Qt::ArrowCursor);
  pictureToolbar_->show();
  pictureToolbar_->lower();
  // The thumbnails come later, each in its time; a file that cannot be decoded, or not in time,
  // gets a placeholder, so every other button keeps its picture. A button works before its
  // thumbnail has come: the stamp decodes the picture by itself.
  thumbnails_ = std::make_unique<PictureThumbnails>();
  std::vector<int32_t> ids;
  for (const PictureButton& picture : pictures) ids.push_back(picture.id);
  thumbnails_->Load(paths, [this, ids = std::move(ids)](int index, const QImage& thumbnail) {
    if (index < 0 || static_cast<std::size_t>(index) >= ids.size()) return;
    const auto it = pictureActions_.find(ids[static_cast<std::size_t>(index)]);
    if (it == pictureActions_.end()) return;
    it->second->setIcon(thumbnail.isNull() ? PlaceholderIcon()
                                           : QIcon(QPixmap::fromImage(thumbnail)));
  });
}

void MainWindow::FitPictureScrollBar() {
  if (!started_) return;
  const int w = width();
  scrollBar_->resize(w, kPictureScrollBarHeight);
  const int count = static_cast<int>(game_.imagePaths.size());
  // The bar's last position leaves a page of 25 in view, as a scroll range with a page does.
  const int maximum = (count + 1) * kImageButtonPitch - w - 24;
  scrollBar_->setRange(1, std::max(1, maximum));
}

void MainWindow::ScrollPictureToolbar(int action) {
  const int p = scrollBar_->value();
  int next = p;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      next = p - kImageButtonPitch;
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      next = p + kImageButtonPitch;
      break;
    case QAbstractSlider::SliderPageStepSub:
      next = p - 5 * kImageButtonPitch;
      break;
    case QAbstractSlider::SliderPageStepAdd:
      next = p + 5 * kImageButtonPitch;
      break;
    case QAbstractSlider::SliderMove:
      next = scrollBar_->sliderPosition();
      break;
    default:
      break;
  }
  next = std::clamp(next, scrollBar_->minimum(), scrollBar_->maximum());
  scrollBar_->setSliderPosition(next);
  if (pictureToolbar_ != nullptr) pictureToolbar_->move(-next, kPictureToolbarTop);
}

QToolButton* MainWindow::ButtonOf(int32_t id) const {
  if (const auto it = pictureActions_.find(id); it != pictureActions_.end()) {
    for (QToolButton* button : pictureToolbar_->findChildren<QToolButton*>()) {
      if (button->defaultAction() == it->second) return button;
    }
    return nullptr;
  }
  QAction* action = ActionOf(id);
  if (action == nullptr) return nullptr;
  for (QToolBar* toolbar : {mainToolbar_, toolsToolbar_}) {
    if (toolbar == nullptr) continue;
    if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action))) return button;
  }
  return nullptr;
}

QAction* MainWindow::ActionOf(int32_t id) const {
  if (const auto it = pictureActions_.find(id); it != pictureActions_.end()) return it->second;
  const auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::ShowImportScale() {
  Trace(game_, *this, "ShowImportScale");
  if (QAction* action = ActionOf(CmdImportScale)) {
    action->setText(QString::fromStdString(ImportScaleLabel(game_.options.ImportSize)));
    ShowTextAsItStands(*action, *mainToolbar_);
    FitToolbars();
  }
}

}  // namespace grainbox
