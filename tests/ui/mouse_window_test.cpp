// The mouse modes on the real main window with synthetic mouse events, on the offscreen platform:
// the pen's guard rows and column 0, Ctrl+E during an erase, the pen width kept by a spout
// button, the ignored first move after a menu, the Select drag with its timer and menu, the
// double-click spout and picture, the mode cursor over the playfield only, and presses outside
// the playfield, which a toolbar leaves unhandled or the window's own area gets.
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "app/command_ids.h"
#include "support/scratch_folder.h"
#include "ui/main_window.h"
#include "ui/playfield_view.h"
#include "ui/simulation_thread.h"
#include "world/streams.h"

using namespace grainbox;

namespace {

// A started window over a 1000 x 700 playfield with nothing on it, the game paused, and as many
// picture buttons as `pictures`.
struct Program {
  explicit Program(int pictures = 0) {
    testing::WriteText(folder / "grainbox.ini", "[All]\nStartEmpty= 1\nPlayGame= 0\n");
    if (pictures > 0) {
      std::filesystem::create_directories(folder / "images");
      for (int i = 0; i < pictures; ++i) {
        testing::WriteText(folder / "images" / ("p" + std::to_string(i) + ".txt"), "no picture");
      }
    }
    game = std::make_unique<Game>(1000, 700, folder.Path(), folder / "grainbox.ini");
    window = std::make_unique<MainWindow>(*game);
    window->Start();
    settled = QTest::qWaitFor([this] { return window->PlacementSettled(); }, 2000);
  }
  ~Program() { window->Stop(); }

  void Send(QEvent::Type type, QPoint client, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers keys = Qt::NoModifier) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(client), QPointF(window->mapToGlobal(client)), button, buttons,
                      keys);
    QApplication::sendEvent(window.get(), &event);
  }
  // Button down at the first point, a move to every point, button up at the last.
  void Drag(std::initializer_list<QPoint> points, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Send(QEvent::MouseButtonPress, *points.begin(), Qt::LeftButton, keys);
    for (const QPoint& p : points) Send(QEvent::MouseMove, p, Qt::LeftButton, keys);
    Send(QEvent::MouseButtonRelease, *(points.end() - 1), Qt::NoButton, keys);
  }
  void DoubleClick(QPoint client) {
    Send(QEvent::MouseButtonPress, client, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, client, Qt::NoButton);
    Send(QEvent::MouseButtonDblClick, client, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, client, Qt::NoButton);
  }
  // The world is the simulation thread's while a batch runs: the test holds it to look or write.
  WorldHold Hold() const { return WorldHold(window->Simulation().Runner()); }
  int Barriers() const {
    const WorldHold hold = Hold();
    int n = 0;
    for (int32_t state : game->world.CellGrid) n += state == CellBarrier ? 1 : 0;
    return n;
  }

  testing::ScratchFolder folder;
  std::unique_ptr<Game> game;
  std::unique_ptr<MainWindow> window;
  bool settled = false;
};

// Closes the next popup menu once it shows, choosing `choice` (or nothing).
void ChooseInNextMenu(int32_t choice, bool* timerWasStopped = nullptr,
                      MainWindow* window = nullptr) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [=] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    poll->stop();
    poll->deleteLater();
    if (timerWasStopped != nullptr) *timerWasStopped = !window->GameTimer().isActive();
    for (QAction* action : menu->actions()) {
      if (choice != 0 && action->data().toInt() == choice) {
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        return;
      }
    }
    menu->close();
  });
  poll->start(10);
}

}  // namespace

class MouseWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void PenGuard_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("draws");
    QTest::newRow("row 186") << QPoint(100, 186) << false;
    QTest::newRow("row 187") << QPoint(100, 187) << true;
    QTest::newRow("column 0") << QPoint(0, 300) << false;
    QTest::newRow("column 1") << QPoint(1, 300) << true;
  }
  void PenGuard() {
    QFETCH(QPoint, point);
    QFETCH(bool, draws);
    Program program;
    QCOMPARE(program.game->options.PenWidth, 10);
    program.Drag({point, point});
    QCOMPARE(program.Barriers() > 0, draws);
  }

  void CtrlEDuringAnEraseKeepsThePenWidthUntilTheNextEraseButton() {
    Program program;
    program.window->RunCommand(CmdCutAll);
    QCOMPARE(program.game->options.PenWidth, 50);
    program.window->RunCommand(CmdToggleEraseWidth);
    QCOMPARE(program.game->options.EraseWidth, 10);
    QCOMPARE(program.game->options.PenWidth, 50);
    {
      const WorldHold hold = program.Hold();
      for (int32_t x = 1; x < 400; ++x) program.game->world.SetCell(x, 200, CellBarrier);
    }
    program.Drag({{200, 380}, {200, 380}});
    QCOMPARE(program.Barriers(), 399 - 51);
    program.window->RunCommand(CmdCutBarriers);
    QCOMPARE(program.game->options.PenWidth, 10);
  }

  void SpoutButtonsKeepThePenWidthOfThePreviousMode() {
    Program program;
    program.window->RunCommand(CmdCutAll);
    program.window->RunCommand(CmdSpoutSand + 3);
    QCOMPARE(program.game->options.PenWidth, 50);
    program.window->RunCommand(CmdDrawBarrier);
    program.window->RunCommand(CmdSpoutSand);
    QCOMPARE(program.game->options.PenWidth, 10);
  }

  void TheFirstMoveAfterTheContextMenuIsIgnored() {
    Program program;
    ChooseInNextMenu(0);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(300, 300),
                           program.window->mapToGlobal(QPoint(300, 300)));
    QApplication::sendEvent(program.window.get(), &menu);
    program.Send(QEvent::MouseButtonPress, {100, 300}, Qt::LeftButton);
    program.Send(QEvent::MouseMove, {100, 300}, Qt::LeftButton);
    QCOMPARE(program.Barriers(), 0);
    program.Send(QEvent::MouseMove, {100, 300}, Qt::LeftButton);
    program.Send(QEvent::MouseButtonRelease, {100, 300}, Qt::NoButton);
    QVERIFY(program.Barriers() > 0);
  }

  void SelectDragStopsTheTimerUntilTheMenuClosesAndRunsTheChoice() {
    Program program;
    program.window->RunCommand(CmdSelect);
    {
      const WorldHold hold = program.Hold();
      for (int32_t x = 1; x < 100; ++x) program.game->world.SetCell(x, 50, CellBarrier);
    }
    bool stoppedDuringMenu = false;
    ChooseInNextMenu(CmdSelectionEraseBarriers, &stoppedDuringMenu, program.window.get());
    program.Drag({{10, 200}, {30, 240}, {40, 250}});
    QVERIFY(stoppedDuringMenu);
    QVERIFY(program.window->GameTimer().isActive());
    QCOMPARE(program.Barriers(), 99 - 31);  // columns 10 ... 40 of row 50
    QCOMPARE(program.game->pen.eraseKind, int32_t{EraseBarriers});
    // A click without moving opens no menu and leaves the timer alone.
    program.Drag({{10, 200}});
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    QVERIFY(program.window->GameTimer().isActive());
  }

  // The frame of a drag between client points (20, 190) and (60, 230), whichever way it went:
  // dashes on the outline of playfield columns 20 ... 60 and rows 10 ... 50, both ends included,
  // each pixel the NOT-XOR of the red pen with the picture (cyan over the black playfield), and
  // gone again once hidden.
  void TheSelectionFrameLiesOnTheSelectedAreasOutline_data() {
    QTest::addColumn<QPoint>("corner1");
    QTest::addColumn<QPoint>("corner2");
    QTest::newRow("down right") << QPoint(20, 190) << QPoint(60, 230);
    QTest::newRow("up left") << QPoint(60, 230) << QPoint(20, 190);
    QTest::newRow("down left") << QPoint(60, 190) << QPoint(20, 230);
    QTest::newRow("up right") << QPoint(20, 230) << QPoint(60, 190);
  }
  void TheSelectionFrameLiesOnTheSelectedAreasOutline() {
    QFETCH(QPoint, corner1);
    QFETCH(QPoint, corner2);
    Program program;
    MainWindow& window = *program.window;
    const QImage ground = window.Playfield()->grab().toImage();
    QCOMPARE(ground.pixel(40, 30), qRgb(0, 0, 0));
    window.ShowSelectionFrame({corner1.x(), corner1.y()}, {corner2.x(), corner2.y()});
    const QImage shown = window.Playfield()->grab().toImage();
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        if (shown.pixel(x, y) == ground.pixel(x, y)) continue;
        QCOMPARE(shown.pixel(x, y), qRgb(0, 255, 255));
        const bool across = x >= 20 && x <= 60;
        const bool down = y >= 10 && y <= 50;
        QVERIFY2((across && (y == 10 || y == 50)) || (down && (x == 20 || x == 60)),
                 qPrintable(QStringLiteral("a frame pixel at %1,%2").arg(x).arg(y)));
        left += x == 20 ? 1 : 0;
        right += x == 60 ? 1 : 0;
        top += y == 10 ? 1 : 0;
        bottom += y == 50 ? 1 : 0;
      }
    }
    // Dashed: each side of 41 pixels has some drawn, not all.
    for (int side : {left, right, top, bottom}) {
      QVERIFY2(side > 10 && side < 41, qPrintable(QString::number(side)));
    }
    QCOMPARE(shown.pixel(20, 10), qRgb(0, 255, 255));  // the dashes start at the top-left corner
    window.HideSelectionFrame();
    QCOMPARE(window.Playfield()->grab().toImage(), ground);
  }

  void DoubleClickCreatesASpoutInSpoutMode() {
    Program program;
    program.window->RunCommand(CmdSpoutSand + 2);
    program.DoubleClick({100, 300});
    QCOMPARE(program.game->world.StreamTable.size(), std::size_t{2});
    QCOMPARE(program.game->world.StreamTable[1].x1, 100);
    QCOMPARE(program.game->world.StreamTable[1].y, 120);
    QCOMPARE(program.game->world.StreamTable[1].kind, 2);
  }

  void TheModeCursorShowsOverThePlayfieldOnly() {
    Program program;
    MainWindow& window = *program.window;
    program.game->options.CustomCursors = 1;
    window.RunCommand(CmdDrawBarrier);
    // The cursor files in the resources decode to pixmap cursors with their hot spots.
    QCOMPARE(window.Playfield()->cursor().shape(), Qt::BitmapCursor);
    const QImage draw = window.Playfield()->cursor().pixmap().toImage();
    // Everything else keeps the default cursor, whatever the playfield shows.
    for (QWidget* other : std::initializer_list<QWidget*>{
             &window, window.MainToolbar(), window.ToolsToolbar(), window.PictureScrollBar(),
             window.ButtonOf(CmdOpen), window.ButtonOf(CmdSpoutVirus)}) {
      QCOMPARE(other->cursor().shape(), Qt::ArrowCursor);
    }
    window.RunCommand(CmdSelect);
    QCOMPARE(window.Playfield()->cursor().shape(), Qt::BitmapCursor);
    QVERIFY(window.Playfield()->cursor().pixmap().toImage() != draw);
    window.RunCommand(CmdCustomCursors);
    QCOMPARE(program.game->options.CustomCursors, 0);
    QCOMPARE(window.Playfield()->cursor().shape(), Qt::ArrowCursor);
  }

  // A press that a toolbar leaves unhandled comes on to the window, and so does one on the
  // window's own area beside a toolbar narrower than the window; only those on the playfield are
  // the pen's, for the left button's drag and double-click and for the middle button's shapes.
  void PressesOutsideThePlayfieldAreNotThePens_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<bool>("pens");
    QTest::newRow("right end of the main toolbar") << "end" << 0 << false;
    QTest::newRow("separator of the main toolbar") << "separator" << 0 << false;
    QTest::newRow("margin of the tools toolbar") << "margin" << 0 << false;
    QTest::newRow("past the last tool button") << "past tools" << 0 << false;
    QTest::newRow("empty picture toolbar") << "past pictures" << 0 << false;
    QTest::newRow("past the last picture button") << "past pictures" << 3 << false;
    QTest::newRow("playfield") << "playfield" << 0 << true;
  }
  void PressesOutsideThePlayfieldAreNotThePens() {
    QFETCH(QString, where);
    QFETCH(int, pictures);
    QFETCH(bool, pens);
    Program program(pictures);
    MainWindow& window = *program.window;
    QToolBar* tools = window.ToolsToolbar();
    // The press's client point.
    QPoint client(100, 330);
    if (where == "end") {
      client = QPoint(window.MainToolbar()->width() - 3, window.MainToolbar()->height() / 2);
    } else if (where == "separator") {
      const QList<QAction*> actions = window.MainToolbar()->actions();
      const auto separator = std::find_if(actions.begin(), actions.end(),
                                          [](QAction* action) { return action->isSeparator(); });
      QVERIFY(separator != actions.end());
      const QWidget* widget = window.MainToolbar()->widgetForAction(*separator);
      client = widget->mapTo(&window, widget->rect().center());
    } else if (where == "margin") {
      client = tools->mapTo(&window, QPoint(0, tools->height() / 2));
    } else if (where == "past tools") {
      int right = 0;
      for (const QToolButton* button : tools->findChildren<QToolButton*>()) {
        if (button->isVisible())
          right = std::max(right, button->mapTo(&window, button->rect().topRight()).x());
      }
      client = QPoint(right + 10, tools->mapTo(&window, tools->rect().center()).y());
    } else if (where == "past pictures") {
      const QWidget* bar = window.PictureToolbar();
      QCOMPARE(bar->findChildren<QToolButton*>().size(), pictures);
      client = QPoint(bar->geometry().right() + 10, bar->geometry().center().y());
    }
    QVERIFY(client.x() < window.width());
    // Qt hands each event to the widget under the mouse, which passes on what it leaves.
    QWidget* target = window.childAt(client) != nullptr ? window.childAt(client) : &window;
    QVERIFY(qobject_cast<QToolButton*>(target) == nullptr);
    QCOMPARE(target == window.Playfield(), pens);
    const QPoint at = target->mapFrom(&window, client);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
    program.Send(QEvent::MouseMove, {100, 300}, Qt::LeftButton);
    program.Send(QEvent::MouseMove, {200, 300}, Qt::LeftButton);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(program.Barriers() > 0, pens);

    const int barriers = program.Barriers();
    QTest::mousePress(target, Qt::MiddleButton, Qt::NoModifier, at);
    QTest::mouseRelease(window.Playfield(), Qt::MiddleButton, Qt::NoModifier, QPoint(300, 250));
    QCOMPARE(program.Barriers() > barriers, pens);

    window.RunCommand(CmdSpoutSand);
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(program.game->world.StreamTable.size(), std::size_t{pens ? 2u : 1u});
  }
};

QTEST_MAIN(MouseWindowTest)
#include "mouse_window_test.moc"
