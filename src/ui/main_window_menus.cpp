// The main window's menus: the context, help, print, selection, settings and games menus, their
// check marks, and the context menu's opening.
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/commands.h"
#include "storage/session.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "ui/simulation_thread.h"

namespace grainbox {

// Builds the popup menus from item lists and turns a chosen item into a command. The settings menu
// comes first, with the toolbar images, then the others. The main toolbar's drop-down buttons take
// plain pointers to these menus, so they must exist before that toolbar is made. An item's id goes
// to RunCommand, except in the selection menu, whose id is returned to the caller. SyncCheckMarks
// finds the items made by BuildMenu again through actions_.
void MainWindow::BuildMenus() {
  BuildToolbarImagesAndSettingsMenu();
  CreateMenus();
}

std::unique_ptr<QMenu> MainWindow::BuildMenu(std::span<const MenuItem> items, const QString& name) {
  auto menu = std::make_unique<QMenu>();
  menu->setAccessibleName(name);
  for (const MenuItem& item : items) {
    if (item.text == "-") {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QtText(item.text));
    action->setData(item.id);
    action->setObjectName(QString::number(item.id));
    const int32_t id = item.id;
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    // The map holds a bare pointer to an action the menu owns, so the menu must outlive its use.
    // For a repeated id, emplace keeps the action entered first.
    actions_.emplace(id, action);
  }
  return menu;
}

void MainWindow::CreateMenus() {
  Trace(game_, *this, "CreateMenus");
  contextMenu_ = BuildMenu(ContextMenuItems(), "Context menu");
  helpMenu_ = BuildMenu(HelpMenuItems(), "Help menu");
  printMenu_ = BuildMenu(PrintMenuItems(), "Print menu");
  // The selection menu's choice is returned to the mouse code, which runs it.
  selectionMenu_ = std::make_unique<QMenu>();
  selectionMenu_->setAccessibleName("Selection menu");
  for (const MenuItem& item : SelectionMenuItems()) {
    if (item.text == "-") {
      selectionMenu_->addSeparator();
    } else {
      selectionMenu_->addAction(QtText(item.text))->setData(item.id);
    }
  }
  gamesMenu_ = std::make_unique<QMenu>();
  gamesMenu_->setAccessibleName("Games menu");
  connect(gamesMenu_.get(), &QMenu::aboutToShow, this, [this] { BuildGamesMenu(); });
}

void MainWindow::BuildGamesMenu() {
  Trace(game_, *this, "BuildGamesMenu");
  gamesMenu_->clear();
  const std::vector<std::string> games = ListGames(game_.base);
  const auto add = [this](int32_t id, const QString& text) {
    QAction* action = gamesMenu_->addAction(text);
    action->setData(id);
    connect(action, &QAction::triggered, this,
            [this, id, text] { RunCommand(id, text.toStdString()); });
  };
  if (games.empty()) {
    add(CmdGamesFirst, QtText(kNoGamesText));
    return;
  }
  // CmdGamesFirst itself is kept for the "no games" entry, so real games start one higher; names
  // that would pass CmdGamesLast are left out.
  int32_t id = CmdGamesFirst + 1;
  for (const std::string& name : games) {
    if (id > CmdGamesLast) break;
    add(id++, QString::fromStdString(name));
  }
}

void MainWindow::SyncCheckMarks() {
  const Options& options = game_.options;
  const auto check = [this](int32_t id, bool checked) {
    // setChecked does not emit triggered, so syncing a mark never runs its command.
    if (QAction* action = ActionOf(id)) action->setChecked(checked);
  };
  check(CmdPlay, options.PlayGame == 1);
  check(CmdSounds, options.PlaySounds == 1);
  // The sign tells which of the two ids is marked: with BSelection 5 and CSelection -7, 5 is
  // checked and 7 cleared; with -5 and 7, the reverse.
  if (options.BSelection > 0) {
    check(options.BSelection, true);
    check(std::abs(options.CSelection), false);
  } else {
    check(std::abs(options.BSelection), false);
    check(options.CSelection, true);
  }
  if (settingsMenu_) {
    for (QAction* action : settingsMenu_->actions()) {
      if (const int32_t* option = CheckMarkOption(game_.options, action->data().toInt())) {
        action->setChecked(*option == 1);
      }
    }
  }
  // A new mode or "CustomCursors" shows at once under a mouse that does not move.
  UpdateCursor();
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
  const Point screen = event->reason() == QContextMenuEvent::Keyboard
                           ? Point{-1, -1}
                           : Point{event->globalPos().x(), event->globalPos().y()};
  ShowContextMenu(screen);
}

void MainWindow::ShowContextMenu(Point screen) {
  // Both fields are set before exec, which returns only after the menu has closed and the chosen
  // command's handler has been called.
  game_.skipNextDrag = 1;
  game_.menuPoint = screen;
  contextMenu_->exec(QPoint(screen.x, screen.y));
}

int32_t MainWindow::TrackSelectionMenu(Point screen) {
  const HoldsLifted lifted(simulation_->Runner());
  const QAction* chosen = selectionMenu_->exec(QPoint(screen.x, screen.y));
  // Closing the menu without a choice gives 0.
  return chosen != nullptr ? chosen->data().toInt() : 0;
}

}  // namespace grainbox
