// The main window on the offscreen platform: layout, toolbars and their font and overflow, menus,
// check marks, dialogs, the single step and the screenshot.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/caption.h"
#include "app/command_ids.h"
#include "app/screenshots.h"
#include "app/version.h"
#include "storage/session.h"
#include "storage/settings.h"
#include "support/scratch_folder.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/playfield_view.h"
#include "ui/simulation_thread.h"
#include "world/game_cycle.h"
#include "world/null_host.h"

using namespace grainbox;

namespace {

// The main window's title: the program's name and the version of app/version.h.
QString Title() {
  // The length is passed along with the pointer, so the conversion does not depend on a closing
  // null character after the version text.
  return QStringLiteral("Grainbox v") +
         QString::fromUtf8(kVersionText.data(), static_cast<qsizetype>(kVersionText.size()));
}

// A fresh program folder with a window over a 1000 x 700 playfield, started.
struct Program {
  // The order matters: pictures and settings are written to the folder before Game is given its
  // paths, and Start comes last. The wait of up to two seconds runs the event loop; a timeout
  // fails nothing here but leaves `settled` false for a test to check.
  explicit Program(int pictures = 0, std::string settings = {}) {
    if (pictures > 0) {
      std::filesystem::create_directories(folder / "images");
      for (int i = 0; i < pictures; ++i) {
        // The content cannot be decoded as an image and the name ends in .txt, yet each file still
        // counts as a picture: Program(3) gives three image paths and three buttons.
        testing::WriteText(folder / "images" / ("p" + std::to_string(i) + ".txt"), "no picture");
      }
    }
    if (!settings.empty()) testing::WriteText(folder / "grainbox.ini", settings);
    game = std::make_unique<Game>(1000, 700, folder.Path(), folder / "grainbox.ini");
    window = std::make_unique<MainWindow>(*game);
    window->Start();
    settled = QTest::qWaitFor([this] { return window->PlacementSettled(); }, 2000);
  }
  // The window is stopped while the game and the folder still exist. A test may already have
  // closed or stopped the window, so Stop has to bear being called on a stopped window.
  ~Program() { window->Stop(); }

  std::vector<QAction*> Buttons(QToolBar* toolbar) const {
    std::vector<QAction*> result;
    for (QAction* action : toolbar->actions()) result.push_back(action);
    return result;
  }

  // The order of these members is the order of their lifetimes reversed: the window goes first,
  // then the game it refers to, then the folder that holds the game's files. Moving one up or down
  // would leave a reference to something already destroyed.
  testing::ScratchFolder folder;
  std::unique_ptr<Game> game;
  std::unique_ptr<MainWindow> window;
  bool settled = false;
};

QStringList Texts(const QList<QAction*>& actions) {
  QStringList texts;
  // Separators have no text of their own, so they become "-" and a comparison with a list also
  // fixes where the groups are divided.
  for (const QAction* action : actions) texts << (action->isSeparator() ? "-" : action->text());
  return texts;
}

// Closes the next top-level dialog of type T once it shows, after `check` has looked at it.
template <typename T>
QPointer<QTimer> WhenShown(std::function<void(T*)> check) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, check] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = dynamic_cast<T*>(widget);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      poll->stop();
      poll->deleteLater();
      check(dialog);
      return;
    }
  });
  poll->start(10);
  return poll;  // deleted once it has found its widget
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void FirstStartLaysTheWindowOut() {
    Program program;
    MainWindow& window = *program.window;
    // The geometry below means something only once the placement has settled, so a timeout in the
    // constructor is reported here first.
    QVERIFY(program.settled);
    for (const char* name : {"files", "images", "games"}) {
      QVERIFY(std::filesystem::is_directory(program.folder / name));
    }
    QCOMPARE(window.frameGeometry(), QRect(400, 400, 680, 600));
    QCOMPARE(window.windowTitle(), Title());
    // An interval of 25 ms makes 40 ticks a second. The precise type is checked as well, since
    // Qt's default coarse timers may be off by about five percent.
    QCOMPARE(window.GameTimer().interval(), 25);
    QVERIFY(window.GameTimer().isActive());
    QCOMPARE(window.GameTimer().timerType(), Qt::PreciseTimer);

    QCOMPARE(window.MainToolbar()->pos(), QPoint(0, 0));
    QVERIFY(window.MainToolbar()->width() >= window.width());
    QVERIFY(window.MainToolbar()->height() <= 60);
    // The rows are stacked from the top: 60 for the main toolbar, 60 for the tools, 40 for the
    // pictures and 20 for the scroll bar, which puts the playfield at 180.
    QCOMPARE(window.ToolsToolbar()->pos(), QPoint(0, 60));
    // Without pictures the toolbar has no width but keeps its height of 40, so the rows below it
    // stay where they are.
    QCOMPARE(window.PictureToolbar()->geometry(), QRect(0, 120, 0, 40));
    QCOMPARE(window.PictureScrollBar()->geometry(), QRect(0, 160, window.width(), 20));
    // The playfield keeps its full 1000 x 700 although the window is only 680 wide; the window
    // cuts it off and does not scale it.
    QCOMPARE(window.Playfield()->geometry(), QRect(0, 180, 1000, 700));

    // A fresh world: four spouts over the client width, the default barriers painted.
    QCOMPARE(program.game->world.StreamTable.size(), std::size_t{5});
    QCOMPARE(program.game->world.BarrierTable.size(), std::size_t{5});
  }

  void MainToolbarButtonsInOrder() {
    Program program;
    QToolBar* toolbar = program.window->MainToolbar();
    QCOMPARE(Texts(toolbar->actions()),
             QStringList({"Open", "SaveAs", "-", "Play", "ReStart", "-", "Faster", "Slower", "-",
                          " 100%", "Sounds", "Print", "Settings", "-", "Help"}));
    QStringList tips;
    for (QAction* action : toolbar->actions()) {
      // Separators are skipped here, so the fifteen entries above give eleven tips.
      if (!action->isSeparator()) tips << action->toolTip();
    }
    QCOMPARE(tips, QStringList({"Open Existing Game File", "Save Current Game to File", "Play Game",
                                "Start Game Over", "Speed Game Up", "Slow Game Down",
                                "Import Scale Factor", "Play Sounds", "Print Game",
                                "Default Settings Button Action", "Open Online Help"}));
    for (int32_t id : {CmdOpen, CmdPrint, CmdSettings, CmdHelp}) {
      QToolButton* button = program.window->ButtonOf(id);
      QVERIFY(button != nullptr);
      // With this mode the button's arrow opens the menu while its face still triggers the
      // command, so both ways have to stay wired.
      QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
      QVERIFY(button->menu() != nullptr);
    }
    QCOMPARE(program.window->ButtonOf(CmdPrint)->menu(), program.window->PrintMenu());
    QCOMPARE(program.window->ButtonOf(CmdSettings)->menu(), program.window->SettingsMenu());
    QCOMPARE(program.window->ButtonOf(CmdHelp)->menu(), program.window->HelpMenu());
    QVERIFY(program.window->ActionOf(CmdPlay)->isCheckable());
    QVERIFY(program.window->ActionOf(CmdSounds)->isCheckable());
    QVERIFY(!program.window->ActionOf(CmdRestart)->isCheckable());
    QCOMPARE(program.window->ButtonOf(CmdPlay)->iconSize(), QSize(24, 24));
    QCOMPARE(program.window->ButtonOf(CmdPlay)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  }

  void ToolsToolbarIsOneCheckGroup() {
    Program program;
    QToolBar* toolbar = program.window->ToolsToolbar();
    QCOMPARE(Texts(toolbar->actions()),
             QStringList({"Select", "Barrier", "All", "Barriers", "Particles", "Imports", "Sand",
                          "Oil", "Water", "Seed", "Fire", "Salt", "Laser", "Cloud", "Virus"}));
    QCOMPARE(program.window->ActionOf(CmdCutImports)->toolTip(),
             QString("Cut Imported Barriers Only"));
    QCOMPARE(program.window->ActionOf(CmdSpoutVirus)->toolTip(), QString("Create Virus Spout"));
    // "BSelection" 516 at a first start: Barrier is the pressed button.
    QVERIFY(program.window->ActionOf(CmdDrawBarrier)->isChecked());
    // The spout commands are numbered in the toolbar's order, Sand, Oil, Water and so on, so two
    // past Sand is Water. Putting a new id between them would shift what this selects.
    program.window->ButtonOf(CmdSpoutSand + 2)->click();
    QCOMPARE(program.game->options.ActionMode, int32_t{ModeSpout});
    QCOMPARE(program.game->options.SpoutType, int32_t{KindWater});
    int checked = 0;
    // A checked action adds one, so a sum of 1 shows both that Water is pressed in and that
    // Barrier, checked before the click, was released.
    for (QAction* action : toolbar->actions()) checked += action->isChecked();
    QCOMPARE(checked, 1);
  }

  void PictureButtonsAndToolsReleaseEachOther() {
    Program program(3);
    MainWindow& window = *program.window;
    // Each button takes 31 pixels, so three of them make the width of 93.
    QCOMPARE(window.PictureToolbar()->geometry(), QRect(0, 120, 93, 40));
    QCOMPARE(program.game->imagePaths.size(), std::size_t{3});
    // Picture ids start at CmdPicturesFirst + 1, so + 2 is the second picture, which is index 1 in
    // imagePaths below.
    QToolButton* picture = window.ButtonOf(CmdPicturesFirst + 2);
    QVERIFY(picture != nullptr);
    QVERIFY(picture->toolTip().isEmpty());
    QVERIFY(!picture->icon().isNull());  // the undecodable file shows a placeholder
    // Tools and pictures sit on separate toolbars but exclude each other: pressing the picture has
    // to release Barrier, and pressing Select has to release the picture again.
    picture->click();
    QVERIFY(picture->isChecked());
    QVERIFY(!window.ActionOf(CmdDrawBarrier)->isChecked());
    QCOMPARE(program.game->options.ImageName, program.game->imagePaths[1]);
    window.ButtonOf(CmdSelect)->click();
    QVERIFY(!picture->isChecked());
    QVERIFY(window.ActionOf(CmdSelect)->isChecked());
  }

  void PictureScrollBarStepsByButtons() {
    Program program(20);
    MainWindow& window = *program.window;
    QScrollBar& bar = *window.PictureScrollBar();
    // The bar starts at position 1, but only a scroll request moves the toolbar.
    QCOMPARE(bar.value(), 1);
    // The bar stands at 1 while the toolbar is at 0, so the two may disagree until the first
    // request; after one that is carried out, the toolbar's x is the bar's value negated.
    QCOMPARE(window.PictureToolbar()->x(), 0);
    window.resize(500, window.height());
    QCOMPARE(bar.minimum(), 1);
    // The range ends at (20 + 1) x 31 - 500 = 151, and a page of 25 stays in view.
    QCOMPARE(bar.maximum(), 151 - 24);
    QCOMPARE(window.PictureToolbar()->x(), 0);
    // The requests as the bar's arrows, its trough and its keys send them.
    bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(window.PictureToolbar()->x(), -1);
    // One step is one button of 31 pixels, so 1 + 31 = 32.
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(window.PictureToolbar()->x(), -32);
    QCOMPARE(bar.value(), 32);
    // From 32 the request ends at the maximum of 127. It therefore moves by at least 95, more than
    // the 25 that shortens the range.
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(window.PictureToolbar()->x(), -127);
    // A jump to the minimum is not carried out: both the toolbar and the bar stay at 127.
    bar.triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(window.PictureToolbar()->x(), -127);
    QCOMPARE(bar.value(), 127);
    // A wider window shortens the range, which pulls the bar back but leaves the toolbar.
    window.resize(600, window.height());
    // The end is now 21 x 31 - 600 = 51, and 51 - 24 = 27. The bar is held to 27 while the toolbar
    // is still at -127.
    QCOMPARE(bar.maximum(), 27);
    QCOMPARE(window.PictureToolbar()->x(), -127);
    // The step starts from the bar's value of 27, not from the toolbar's position, and stops at
    // the minimum of 1, which takes the toolbar from -127 straight to -1.
    bar.triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(window.PictureToolbar()->x(), -1);
  }

  void PictureThumbnailsComeAfterTheWindowShows() {
    // A picture, a file that is none, and a picture too large to thumbnail (4097 x 4096).
    testing::ScratchFolder folder;
    std::filesystem::create_directories(folder / "images");
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    QVERIFY(red.save(QString::fromStdString((folder / "images" / "a-red.png").string())));
    testing::WriteText(folder / "images" / "b-broken.png", "no picture");
    // One bit per pixel keeps this image at about 2 MB in memory, although it has more than 16
    // million pixels.
    QImage bomb(4097, 4096, QImage::Format_Mono);
    bomb.fill(0);
    QVERIFY(bomb.save(QString::fromStdString((folder / "images" / "c-bomb.png").string())));
    Game game(300, 200, folder.Path(), folder / "grainbox.ini");
    MainWindow window(game);
    window.Start();
    QVERIFY(window.isVisible());
    std::map<std::string, QToolButton*> buttons;
    for (int i = 1; i <= 3; ++i) {
      QToolButton* button = window.ButtonOf(CmdPicturesFirst + i);
      QVERIFY(button != nullptr);
      // The buttons are looked up by file name, so the test does not rely on the order in which
      // the folder was listed.
      buttons[button->accessibleName().toStdString()] = button;
    }
    const auto centre = [&buttons](const char* name) {
      // Pixel (12, 12) is the middle of a 24 x 24 icon. A misspelt name throws in at() and does
      // not quietly add a null button to the map.
      return buttons.at(name)->icon().pixmap(kToolbarIconSize).toImage().pixel(12, 12);
    };
    // Nothing has been decoded on the way to the window: every button waits for its picture.
    for (const char* name : {"a-red.png", "b-broken.png", "c-bomb.png"}) {
      // This has to stay ahead of anything that runs the event loop, as the QTRY checks below do,
      // because the finished thumbnails would replace the waiting colour.
      QCOMPARE(centre(name), kPendingThumbnailColour);
    }
    QTRY_COMPARE(centre("a-red.png"), qRgb(255, 0, 0));
    QTRY_VERIFY(centre("b-broken.png") != kPendingThumbnailColour);
    QTRY_VERIFY(centre("c-bomb.png") != kPendingThumbnailColour);
    // The picture that is too large ends with the same placeholder as the broken one, so a button
    // does not stay in its waiting state when no thumbnail can be made.
    QCOMPARE(centre("c-bomb.png"), centre("b-broken.png"));  // both undecodable
    // The stamp decodes the picture it names by itself.
    buttons.at("a-red.png")->click();
    QCOMPARE(game.options.ImageName, (folder / "images" / "a-red.png").string());
    // Nothing stops this window on its own, as the Program fixture would, so the test does it
    // while the game and the folder still exist.
    window.Stop();
  }

  void PlacementAtTheLimitsStaysOnTheScreen() {
    // The playfield is 1000 x 700: the client is at most 1000 x (700 + 180), and the window is
    // moved onto the 1920 x 1200 screen (tests/ui/offscreen_screen.json) from past its edges.
    Program program(0,
                    "[All]\nLeft=2147483647\nTop=-2147483648\nWidth=2147483647\n"
                    "Height=2147483647\n");
    const QRect frame = program.window->frameGeometry();
    QCOMPARE(program.window->size(), QSize(1000, 880));
    QCOMPARE(frame.left() + frame.width(), 1920);
    QCOMPARE(frame.top(), 0);
  }

  void EveryToolbarButtonHasAName() {
    // What assistive technology reads, the overflow button that a narrow window shows included.
    Program program(2);
    MainWindow& window = *program.window;
    int overflows = 0;
    for (QWidget* toolbar :
         {static_cast<QWidget*>(window.MainToolbar()), static_cast<QWidget*>(window.ToolsToolbar()),
          window.PictureToolbar()}) {
      for (QToolButton* button : toolbar->findChildren<QToolButton*>()) {
        QAccessibleInterface* readOut = QAccessible::queryAccessibleInterface(button);
        QVERIFY(readOut != nullptr);
        const QString name = readOut->text(QAccessible::Name);
        QVERIFY2(!name.trimmed().isEmpty(),
                 qPrintable(toolbar->accessibleName() + ": a button without a name"));
        if (name == kOverflowButtonName) ++overflows;
      }
    }
    QCOMPARE(overflows, 2);  // the main and the tools toolbar
  }

  void MenusHoldTheirItems() {
    Program program;
    MainWindow& window = *program.window;
    QCOMPARE(Texts(window.SettingsMenu()->actions()),
             QStringList({"Show Status in Caption", "-", "Select BackGround Color",
                          "Edit Draw Width", "Edit Erase Width", "Edit Maximum Particle Count",
                          "Edit Import Scale Factor", "-", "Custom Cursors", "Auto Save Session",
                          "Allow Mixing", "Full Count Caption", "Ask For Confirmation",
                          "Landscape Printing", "Spout Cloud", "Start Game Empty"}));
    QCOMPARE(
        Texts(window.ContextMenu()->actions()),
        QStringList({"Zoom at Cursor", "-", "Remove All Particles", "Compact Particle List", "-",
                     "Add Default Barriers", "Remove All Barriers", "-", "Add Default Streams",
                     "Remove All Streams", "Remove Most Recent Stream"}));
    QCOMPARE(Texts(window.HelpMenu()->actions()), QStringList({"Local Help", "Online Update"}));
    QCOMPARE(Texts(window.PrintMenu()->actions()), QStringList({"Capture"}));
    QCOMPARE(Texts(window.SelectionMenu()->actions()),
             QStringList({"Cancel", "-", "Erase All", "-", "Erase Barriers", "Erase Particles",
                          "Erase Imports", "-", "Copy"}));
    // Defaults: status off, custom cursors, auto save, mixing, full count, confirmation,
    // landscape on; spout cloud and start empty off.
    QStringList checked;
    // The checked items are gathered in menu order, so this one comparison covers the items that
    // are on and, by their absence, those that are off.
    for (QAction* action : window.SettingsMenu()->actions()) {
      if (action->isChecked()) checked << action->text();
    }
    QCOMPARE(checked,
             QStringList({"Custom Cursors", "Auto Save Session", "Allow Mixing",
                          "Full Count Caption", "Ask For Confirmation", "Landscape Printing"}));
    // Triggering the item has to change both the check mark and the option behind it.
    window.ActionOf(CmdStartEmpty)->trigger();
    QVERIFY(window.ActionOf(CmdStartEmpty)->isChecked());
    QCOMPARE(program.game->options.StartEmpty, 1);
  }

  void GamesMenuListsTheGamesFolderAnew() {
    Program program;
    MainWindow& window = *program.window;
    // The menu is built from the folder at this call, so a game saved later appears only after the
    // next call.
    window.BuildGamesMenu();
    QCOMPARE(Texts(window.GamesMenu()->actions()), QStringList({"No game files found!"}));
    // The placeholder carries 1000 and the games count from 1001, so the two can be told apart by
    // their data alone.
    QCOMPARE(window.GamesMenu()->actions()[0]->data().toInt(), 1000);
    QVERIFY(SaveGame(GamesFolder(program.folder.Path()) / "tower.gam", program.game->world).Ok());
    window.BuildGamesMenu();
    // The placeholder is gone once there is a game, and the game is listed without its extension.
    QCOMPARE(Texts(window.GamesMenu()->actions()), QStringList({"tower"}));
    QCOMPARE(window.GamesMenu()->actions()[0]->data().toInt(), 1001);
  }

  void AcceleratorsReachTheirCommands() {
    Program program;
    MainWindow& window = *program.window;
    window.show();
    // Qt matches shortcuts against the active window, so the keys are sent only once this one is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    // The game plays from the start, so the first press turns it off and the second turns it on
    // again.
    QCOMPARE(program.game->options.PlayGame, 0);
    QVERIFY(!window.ActionOf(CmdPlay)->isChecked());
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(window.ActionOf(CmdPlay)->isChecked());
    QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(program.game->options.FullCount, 0);
    QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(program.game->options.AllowMixing, 0);
    const std::size_t streams = program.game->world.StreamTable.size();
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(program.game->world.StreamTable.size(), streams - 1);
    // The scale is moved away from 100 first, so that finding 100 afterwards shows that the key
    // did something.
    program.game->options.ImportSize = 25;
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(program.game->options.ImportSize, 100);
    // With confirmation on, the restart key would open a message box and wait in it for an answer
    // that nobody gives.
    program.game->options.AskConfirmation = 0;
    {
      // The simulation runs on its own thread, so the world is written under a hold. The block
      // ends the hold before the key is sent, so that the command does not run while the test
      // still has the world.
      const WorldHold hold(window.Simulation().Runner());
      program.game->world.ParticleCount = 3;
    }
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    // This hold keeps a cycle from adding particles between the check and the end of the test. It
    // is declared after `program`, so it is released before the destructor stops the window.
    const WorldHold hold(window.Simulation().Runner());
    QCOMPARE(program.game->world.ParticleCount, 0);
  }

  void AddedUndoKeysTakeBackAndMakeAgain() {
    Program program;
    MainWindow& window = *program.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The lambda gives the hold up as it returns, so only the count outlives it and the keys below
    // are sent without a hold.
    const std::size_t streams = [&] {
      const WorldHold hold(window.Simulation().Runner());
      return program.game->world.StreamTable.size();
    }();
    // Ctrl+S removes the most recent stream, Ctrl+Y brings it back and Ctrl+Shift+Y removes it
    // again, so the count goes from n to n - 1, to n and to n - 1.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
    {
      const WorldHold hold(window.Simulation().Runner());
      QCOMPARE(program.game->world.StreamTable.size(), streams);
    }
    QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
    const WorldHold hold(window.Simulation().Runner());
    QCOMPARE(program.game->world.StreamTable.size(), streams - 1);
  }

  void ScaleButtonRelabelsInPlace() {
    Program program;
    MainWindow& window = *program.window;
    // The label keeps its leading blank on the button and for the screen reader.
    QCOMPARE(window.ButtonOf(CmdImportScale)->text(), QString(" 100%"));
    QCOMPARE(window.ButtonOf(CmdImportScale)->accessibleName(), QString(" 100%"));
    window.ButtonOf(CmdImportScale)->click();
    const QList<QAction*> actions = window.MainToolbar()->actions();
    // Index 9 is the place the scale button had at the start, counting separators from zero. The
    // text changes there while the command id stays, so the button still leads to its command.
    QCOMPARE(actions[9]->text(), QString(" 150%"));
    QCOMPARE(actions[9]->data().toInt(), int{CmdImportScale});
    QCOMPARE(window.ButtonOf(CmdImportScale)->text(), QString(" 150%"));
    QCOMPARE(window.ButtonOf(CmdImportScale)->accessibleName(), QString(" 150%"));
  }

  void ToolbarFontReachesTheMainToolbarsButtons_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("attributes");
    QTest::newRow("default Tahoma 10") << "" << 10 << 0;
    QTest::newRow("size 0 means 8") << "FontSize= 0\n" << 8 << 0;
    // The attributes are bits: 1 bold, 2 italic, 4 underline, 8 strike-out. So 3 is bold and
    // italic, and 12 is underline and strike-out.
    QTest::newRow("16, bold and italic") << "FontSize= 16\nFontAttr= 3\n" << 16 << 3;
    QTest::newRow("underline and strike-out") << "FontAttr= 12\n" << 10 << 12;
  }
  void ToolbarFontReachesTheMainToolbarsButtons() {
    QFETCH(QString, settings);
    QFETCH(int, points);
    QFETCH(int, attributes);
    // The row's lines follow in the same [All] section. A key the row leaves out falls to its
    // default: the last row names no size and expects 10.
    Program program(0, "[All]\nFontName=Tahoma\n" + settings.toStdString());
    MainWindow& window = *program.window;
    for (QAction* action : window.MainToolbar()->actions()) {
      if (action->isSeparator()) continue;
      const QFont font = window.MainToolbar()->widgetForAction(action)->font();
      QCOMPARE(font.family(), QString("Tahoma"));
      QCOMPARE(font.pointSize(), points);
      QCOMPARE(font.bold(), (attributes & 1) != 0);
      QCOMPARE(font.italic(), (attributes & 2) != 0);
      QCOMPARE(font.underline(), (attributes & 4) != 0);
      QCOMPARE(font.strikeOut(), (attributes & 8) != 0);
    }
    // The tools toolbar keeps the desktop's font.
    QCOMPARE(window.ButtonOf(CmdSpoutVirus)->font(), QApplication::font());
  }

  void ToolbarsOverflowIntoAMenuInANarrowWindow() {
    Program program;
    MainWindow& window = *program.window;
    window.show();
    // The checks below ask widgets whether they are visible, which is false for a child of a
    // window that is not shown.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(300, window.height());
    for (QToolBar* toolbar : {window.MainToolbar(), window.ToolsToolbar()}) {
      QVERIFY(toolbar->geometry().right() < window.width());
      // This is the object name Qt itself gives to a toolbar's extension button, so the lookup
      // depends on Qt's internals and not on a name of the program.
      auto* overflow = toolbar->findChild<QToolButton*>("qt_toolbar_ext_button");
      QVERIFY(overflow != nullptr);
      // The extension button appears only when the toolbar has been laid out again after the
      // resize, hence the retry.
      QTRY_VERIFY(overflow->isVisible());
      QVERIFY(overflow->geometry().right() < toolbar->width());
      // Every button that the toolbar cannot show is in the overflow's menu.
      QVERIFY(overflow->menu() != nullptr);
      QStringList hidden, offered;
      for (QAction* action : toolbar->actions()) {
        if (!action->isSeparator() && !toolbar->widgetForAction(action)->isVisible()) {
          hidden << action->text();
        }
      }
      QVERIFY(!hidden.isEmpty());
      // The signal is sent by hand so that anything that fills the menu on opening runs without
      // the menu popping up and taking the input.
      emit overflow->menu()->aboutToShow();
      for (QAction* action : overflow->menu()->actions()) {
        if (!action->isSeparator()) offered << action->text();
      }
      // Both lists are in toolbar order, so this checks for missing, extra and misplaced entries
      // at once.
      QCOMPARE(offered, hidden);
    }
    QVERIFY(!window.ActionOf(CmdSpoutVirus)->isChecked());
    window.ActionOf(CmdSpoutVirus)->trigger();
    QCOMPARE(program.game->options.SpoutType, int32_t{KindVirus});
  }

  void StatusCaptionFollowsTheTicks() {
    Program program;
    MainWindow& window = *program.window;
    window.RunCommand(CmdShowStatus);
    // The status text arrives through the event loop and not within RunCommand, so the test waits
    // for it.
    QTRY_VERIFY(window.windowTitle().contains("TotalP"));
    QVERIFY(window.windowTitle().startsWith(Title() + "          "));
    // Cycles so short and many that a posted caption is always on its way: none of them comes
    // back after the switch.
    {
      const WorldHold hold(window.Simulation().Runner());
      // The option is shared with the simulation thread, so it is changed under a hold.
      program.game->options.GameSpeed = 1'000'000;
    }
    QTest::qWait(50);
    window.RunCommand(CmdShowStatus);
    // The title has to be plain as soon as the command returns. The wait that follows lets
    // captions posted earlier be delivered, and the second check shows that they were dropped.
    QCOMPARE(window.windowTitle(), Title());
    QTest::qWait(150);
    QCOMPARE(window.windowTitle(), Title());
  }

  // The cycles run on their own thread; a command's box runs a nested event loop, under which
  // the game goes on as it does without one.
  void CyclesGoOnUnderACommandsMessageBox() {
    Program program;
    MainWindow& window = *program.window;
    bool cyclesRanUnderTheBox = false;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      const int64_t before = window.Simulation().CyclesRun();
      cyclesRanUnderTheBox =
          QTest::qWaitFor([&] { return window.Simulation().CyclesRun() > before + 2; }, 5000);
      // Cancel closes the box, which lets RunCommand below return, and leaves the game as it is.
      box->button(QMessageBox::Cancel)->click();
    });
    program.game->options.AskConfirmation = 1;
    window.RunCommand(CmdRestart);
    QVERIFY(cyclesRanUnderTheBox);
  }

  // The window shows only the playfield's top-left part; the picture it keeps for the zoom and
  // the copy is the whole playfield as of the latest frame.
  void ThePresentedPictureHoldsTheWholePlayfield() {
    Program program;
    MainWindow& window = *program.window;
    const QPoint hidden(990, 695);  // below and right of the 680 x 600 window's client area
    QVERIFY(window.height() - PlayfieldTop <= hidden.y());
    {
      const WorldHold hold(window.Simulation().Runner());
      program.game->world.SetCell(hidden.x(), hidden.y(), CellImported);
      program.game->world.SetPixel(hidden.x(), hidden.y(), 0x123456);
    }
    // The stored word itself, since QImage::pixel() reports any RGB32 pixel as opaque: its top
    // byte must be 0xFF, or a window system that composes with alpha shows the pixel as a hole.
    const auto stored = [&window, hidden] {
      const QImage& presented = window.Playfield()->Presented();
      return reinterpret_cast<const QRgb*>(presented.constScanLine(hidden.y()))[hidden.x()];
    };
    QTRY_COMPARE(stored(), 0xFF123456u);
    QCOMPARE(window.Playfield()->Presented().size(), QSize(1000, 700));
  }

  // The period key while paused runs exactly one cycle, whatever "GameSpeed" says: the world it
  // leaves is the one a single RunGameCycle makes of a copy.
  void PeriodKeyRunsOneCycleAtEverySpeed_data() {
    QTest::addColumn<int>("speed");
    QTest::newRow("speed 1") << 1;
    QTest::newRow("speed 3") << 3;
    QTest::newRow("speed 10") << 10;
  }
  void PeriodKeyRunsOneCycleAtEverySpeed() {
    QFETCH(int, speed);
    Program program(0, "[All]\nPlayGame= 0\n");
    MainWindow& window = *program.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Game& game = *program.game;
    std::optional<World> expected;
    int64_t cycles = 0;
    {
      const WorldHold hold(window.Simulation().Runner());
      game.options.GameSpeed = speed;
      // Grains under way from the spouts, so that every further cycle moves them on.
      NullHost host(window.Extent());
      for (int n = 0; n < 30; ++n) {
        RunGameCycle(game.world, game.options, game.random, game.clock, host);
      }
      expected = game.world;
      Random random = game.random;
      GameClock clock = game.clock;
      RunGameCycle(*expected, game.options, random, clock, host);
      cycles = window.Simulation().CyclesRun();
    }
    QTest::keyClick(&window, Qt::Key_Period);
    QTest::qWait(100);
    const WorldHold hold(window.Simulation().Runner());
    QCOMPARE(window.Simulation().CyclesRun(), cycles + 1);
    QVERIFY(game.world.CellGrid == expected->CellGrid);
    QVERIFY(std::equal(expected->PixelGrid.Pixels(),
                       expected->PixelGrid.Pixels() + expected->PixelGrid.PixelCount(),
                       game.world.PixelGrid.Pixels()));
  }

  // F12 saves the presented picture: the whole playfield, beyond the window's edges too.
  void ScreenshotHoldsTheWholePlayfield() {
    Program program(0, "[All]\nPlayGame= 0\n");
    MainWindow& window = *program.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QPoint hidden(990, 695);  // below and right of the 680 x 600 window's client area
    {
      const WorldHold hold(window.Simulation().Runner());
      program.game->world.SetCell(hidden.x(), hidden.y(), CellImported);
      program.game->world.SetPixel(hidden.x(), hidden.y(), 0x123456);
    }
    QTRY_COMPARE(window.Playfield()->Presented().pixel(hidden) & 0xFFFFFFu, 0x123456u);
    QTest::keyClick(&window, Qt::Key_F12);
    const std::filesystem::path folder = ScreenshotFolder(program.folder.Path());
    QTRY_VERIFY(std::filesystem::is_directory(folder) && !testing::EntryNames(folder).empty());
    const std::vector<std::string> names = testing::EntryNames(folder);
    QCOMPARE(names.size(), std::size_t{1});
    const QImage shot(QString::fromStdString((folder / names[0]).string()));
    QCOMPARE(shot.size(), QSize(1000, 700));
    QCOMPARE(shot.pixel(hidden) & 0xFFFFFFu, 0x123456u);
  }

  void CloseSavesSessionAndSettings() {
    auto program = std::make_unique<Program>();
    const std::filesystem::path folder = program->folder.Path();
    {
      const WorldHold hold(program->window->Simulation().Runner());
      program->game->options.GameSpeed = 3;
    }
    program->window->close();
    // The whole shutdown happens within close(): by the time it returns, the timer is off and both
    // files are on disk.
    QVERIFY(program->window->Stopped());
    QVERIFY(!program->window->GameTimer().isActive());
    QVERIFY(std::filesystem::exists(SessionPath(folder)));
    const std::string ini = testing::ReadText(folder / "grainbox.ini");
    QVERIFY(ini.find("GameSpeed= 3") != std::string::npos);
    // The window was not moved, so the placement written is that of a first start, 400 and 680.
    QVERIFY(ini.find("Left= 400") != std::string::npos);
    QVERIFY(ini.find("Width= 680") != std::string::npos);
    QVERIFY(ini.find("Debug") == std::string::npos);
  }

  // A folder in the session file's place makes the save at exit fail. What each box shows
  // answered in turn ("retry", "quit", "clear+retry": remove the folder first, "signal": a
  // signal arrives while the box is open), or a close by a signal to start with.
  void FailedSaveOnClose_data() {
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("unattended");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("boxes");
    QTest::newRow("retry once the way is clear")
        << QStringList{"clear+retry"} << false << true << 1;
    QTest::newRow("retry, then quit") << QStringList{"retry", "quit"} << false << false << 2;
    QTest::newRow("a signal under the box") << QStringList{"signal"} << false << false << 1;
    QTest::newRow("a signal asks nothing") << QStringList{} << true << false << 0;
    // Sending the box away ends without saving; a second box would be answered and counted.
    QTest::newRow("escape") << QStringList{"escape", "quit"} << false << false << 1;
    QTest::newRow("the box's close button") << QStringList{"close", "quit"} << false << false << 1;
  }

  void FailedSaveOnClose() {
    QFETCH(QStringList, answers);
    QFETCH(bool, unattended);
    QFETCH(bool, saved);
    QFETCH(int, boxes);
    Program program;
    MainWindow& window = *program.window;
    const std::filesystem::path session = SessionPath(program.folder.Path());
    std::filesystem::create_directories(session / "inside");
    QStringList texts;
    QPointer<QTimer> watch;
    std::function<void()> answerNext = [&] {
      watch = WhenShown<QMessageBox>([&](QMessageBox* box) {
        texts << box->text();
        QVERIFY(window.isVisible());  // the window waits for the answer
        const QString answer = answers.value(texts.size() - 1);
        if (answer == "clear+retry") std::filesystem::remove_all(session);
        if (answer == "signal") {
          window.CloseUnattended();
          return;
        }
        if (texts.size() < answers.size()) answerNext();
        if (answer == "escape") {
          QTest::keyClick(box, Qt::Key_Escape);
        } else if (answer == "close") {
          box->close();
        } else if (answer == "quit") {
          for (QAbstractButton* button : box->buttons()) {
            if (button->text() == "&Quit Without Saving") button->click();
          }
        } else {
          box->button(QMessageBox::Retry)->click();
        }
      });
    };
    if (!answers.isEmpty()) answerNext();
    if (unattended) {
      window.CloseUnattended();
    } else {
      window.close();
    }
    QVERIFY(window.Stopped());
    QVERIFY(!window.isVisible());
    delete watch.data();  // the watch for a box that did not come must not see the next row's
    QCOMPARE(texts.size(), boxes);
    for (const QString& text : texts) {
      QVERIFY2(text.contains(QString::fromStdString("\"" + session.string() +
                                                    "\" could not be saved: Is a directory")),
               qPrintable(text));
    }
    QCOMPARE(std::filesystem::is_regular_file(session), saved);
    QCOMPARE(std::filesystem::is_directory(session / "inside"), !saved);
  }

  void StoredPlacementFarOffTheScreenIsMovedOn() {
    Program program(0, "[All]\nLeft=-3000\nTop=5000\nWidth=0\nHeight=-20\n");
    const QRect frame = program.window->frameGeometry();
    QCOMPARE(frame.topLeft(), QPoint(0, 1200 - frame.height()));
    QVERIFY(frame.width() >= 1 && frame.height() >= 1);
  }

  void DamagedSessionIsNamedOnceTheWindowShows() {
    testing::ScratchFolder folder;
    std::filesystem::create_directories(folder / "files");
    // The second damaged session is kept beside the first, and the message names where.
    for (const char* kept : {"session.gam.bad", "session.gam.bad1"}) {
      // The content names the round it belongs to. Round one ends up in session.gam.bad; in round
      // two that name is taken, so the file goes to session.gam.bad1, and the texts tell the two
      // apart.
      testing::WriteText(folder / "files" / "session.gam", std::string("damaged ") + kept);
      Game game(300, 200, folder.Path(), folder / "grainbox.ini");
      MainWindow window(game);
      QString text;
      WhenShown<QMessageBox>([&text](QMessageBox* box) {
        text = box->text();
        box->button(QMessageBox::Ok)->click();
      });
      window.Start();
      // The message comes through the event loop after Start, which is why the watcher is armed
      // before it and the text is waited for here.
      QTRY_VERIFY(!text.isEmpty());
      const std::filesystem::path keptPath = folder / "files" / kept;
      QVERIFY2(text.contains(QString::fromStdString("kept as \"" + keptPath.string() + "\"")),
               qPrintable(text));
      QCOMPARE(testing::ReadText(keptPath), std::string("damaged ") + kept);
      game.options.AutoSave = 0;  // no session for the next round but the damaged one
      window.Stop();
    }
    // After both rounds the first file still has its first content, so the second did not
    // overwrite it.
    QCOMPARE(testing::ReadText(folder / "files" / "session.gam.bad"),
             std::string("damaged session.gam.bad"));
  }

  void InputBoxHasItsFixedLayout() {
    InputBox box("Enter draw width in pixels:", "Draw Width", " 10", 0);
    box.show();
    QCOMPARE(box.width(), 405);
    QCOMPARE(box.height(), 70);
    QCOMPARE(box.Prompt()->geometry(), QRect(10, 10, 190, 20));
    QCOMPARE(box.OkButton()->geometry(), QRect(310, 10, 80, 20));
    QCOMPARE(box.CancelButton()->geometry(), QRect(310, 38, 80, 20));
    // The field ends at x 298, short of the buttons at 310, and its lower edge at 34 + 24 = 58 is
    // level with that of Cancel at 38 + 20.
    QCOMPARE(box.Field()->geometry(), QRect(8, 34, 290, 24));
    QCOMPARE(box.windowTitle(), QString("Draw Width"));
    // The proposal starts out selected, so the first key typed replaces it.
    QCOMPARE(box.Field()->selectedText(), QString(" 10"));
    QVERIFY(box.OkButton()->isDefault());
  }

  void InputBoxAnswers_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("answer");
    QTest::newRow("enter") << "25" << int{Qt::Key_Return} << "25";
    QTest::newRow("escape") << "25" << int{Qt::Key_Escape} << "";
    // Of 300 typed characters 255 are kept. Escape, in the row above, gives an empty answer and
    // not the text typed so far.
    QTest::newRow("long") << QString(300, '7') << int{Qt::Key_Return} << QString(255, '7');
  }

  void InputBoxAnswers() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, answer);
    WhenShown<InputBox>([typed, key](InputBox* box) {
      QTest::keyClicks(box->Field(), typed);  // replaces the selected proposal
      QTest::keyClick(box->Field(), static_cast<Qt::Key>(key));
    });
    const std::string result = RunInputBox(nullptr, "Prompt:", "Title", " 10", QPoint(140, 200), 0);
    QCOMPARE(QString::fromStdString(result), answer);
  }

  void InputBoxClosedByItsBoxAnswersNothing() {
    WhenShown<InputBox>([](InputBox* box) {
      QCOMPARE(box->pos(), QPoint(140, 200));
      box->close();
    });
    QCOMPARE(RunInputBox(nullptr, "Prompt:", "Title", " 10", QPoint(140, 200), 0), std::string());
  }

  // At their corner, and the main window's own, so that a window system that places windows
  // itself keeps them over it.
  void MessageBoxesSitAtTheirCorner() {
    Program program;
    MainWindow& window = *program.window;
    window.move(100, 50);
    QPoint seen;
    QString caption;
    QWidget* owner = nullptr;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      seen = box->pos();
      caption = box->windowTitle();
      owner = box->parentWidget();
      box->button(QMessageBox::Cancel)->click();
    });
    program.game->options.AskConfirmation = 1;
    window.RunCommand(CmdRestart);
    QCOMPARE(seen, QPoint(340, 250));
    QCOMPARE(caption, QString("Restart Game"));
    QCOMPARE(owner, &window);
  }

  // The Help button's face opens the page beside the program through the desktop's opener, as
  // a file address that reads back as that path; an opener that fails, or none at all, brings
  // up the "Help" box that names the address.
  void HelpOpensThePageBesideTheProgramOrSaysWhyNot() {
    testing::ScratchFolder bin;
    const std::filesystem::path opened = bin / "opened.txt";
    // Shell built-ins only: PATH holds nothing but this folder.
    testing::WriteText(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" + opened.string() +
                                             "'\nread status <'" + (bin / "status").string() +
                                             "'\nexit \"$status\"\n");
    // Without the right to execute it, the script would not be found as a program on the PATH.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    testing::WriteText(bin / "status", "0\n");
    // The old PATH is read before it is replaced and put back by the destructor, so later tests
    // get it back even when a failed check returns early.
    struct PathKept {
      QByteArray path = qgetenv("PATH");
      ~PathKept() { qputenv("PATH", path); }
    } kept;
    qputenv("PATH", QByteArray::fromStdString(bin.Path().string()));
    testing::ScratchFolder folder;
    // The blank and the "#" are on purpose: a "#" left unescaped in a file address would start a
    // fragment and cut the path off there.
    const std::filesystem::path base = folder / "my games #1";
    std::filesystem::create_directories(base);
    Game game(300, 200, base, base / "grainbox.ini");
    MainWindow window(game);
    window.Start();
    // Every message box that shows: its caption and text; it is closed at once.
    QStringList boxes;
    // This timer keeps running, unlike WhenShown, since the test has to count boxes and at first
    // expects none.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&boxes] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr || !box->isVisible()) continue;
        boxes << box->windowTitle() + ": " + box->text();
        box->button(QMessageBox::Ok)->click();
      }
    });
    closer.start(10);

    window.ButtonOf(CmdHelp)->click();
    QTRY_VERIFY(!testing::ReadText(opened).empty());
    const QString address = QString::fromStdString(testing::ReadText(opened)).trimmed();
    QCOMPARE(QUrl(address).toLocalFile(),
             QString::fromStdString((base / "sw" / "grainbox.htm").string()));
    // A box could still come a little after the opener was started, so the test gives it time
    // before it requires that there was none.
    QTest::qWait(300);
    QCOMPARE(boxes, QStringList());

    testing::WriteText(bin / "status", "3\n");  // xdg-open: no browser took the address
    window.RunCommand(CmdHelp);
    // The result of the opener is known only after it has ended, so the box is waited for and not
    // expected on return from RunCommand.
    QTRY_COMPARE(boxes.size(), 1);
    std::filesystem::remove(bin / "xdg-open");  // no opener at all
    window.RunCommand(CmdHelp);
    QTRY_COMPARE(boxes.size(), 2);
    for (const QString& box : boxes) {
      // Both kinds of failure have to name the same address that the opener received, so that the
      // user can open the page by hand.
      QVERIFY2(box.startsWith("Help: ") && box.contains(address), qPrintable(box));
    }
    window.Stop();
  }

  void CancelledColourDialogKeepsTheBackground() {
    Program program;
    std::array<int32_t, kCustomColourCount> custom{};
    // One custom colour is given a value of its own, so that a dialog that wrote its colours back
    // wrongly on cancelling would show.
    custom[3] = 0x00FF00;
    WhenShown<QColorDialog>([](QColorDialog* dialog) {
      // Red is chosen before the dialog is rejected, so getting 0x123456 back shows that the
      // choice was dropped and not merely that none was made.
      dialog->setCurrentColor(Qt::red);
      dialog->reject();
    });
    QCOMPARE(program.window->PickColor(0x123456, custom), uint32_t{0x123456});
    QCOMPARE(custom[3], 0x00FF00);
  }
};

// The macro supplies main() with an application object and runs the slots. The .moc include after
// it is needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
