// The main window on the offscreen platform: layout, toolbars, menus, check marks, dialogs.
#include <QAction>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "display/caption.h"
#include "shell/command_ids.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/playfield_view.h"
#include "shell/simulation_thread.h"
#include "support/scratch_folder.h"
#include "storage/session.h"
#include "storage/settings.h"

using namespace grainbox;

namespace {

// A fresh program folder with a window over a 1000 x 700 playfield, started.
struct Program {
  // The pictures and settings are written before the game and window are built, so that the start
  // finds them. The picture files hold plain text and cannot be decoded, which is enough for tests
  // of buttons and paths.
  explicit Program(int pictures = 0, std::string settings = {}) {
    if (pictures > 0) {
      std::filesystem::create_directories(folder / "images");
      for (int i = 0; i < pictures; ++i) {
        testing::WriteText(folder / "images" / ("p" + std::to_string(i) + ".txt"), "no picture");
      }
    }
    if (!settings.empty()) testing::WriteText(folder / "grainbox.ini", settings);
    game = std::make_unique<Game>(1000, 700, folder.Path(), folder / "grainbox.ini");
    window = std::make_unique<MainWindow>(*game);
    window->Start();
    // The wait runs the event loop for up to two seconds. Its result is stored instead of checked,
    // because a QVERIFY here would return from the constructor alone and the test would carry on.
    settled = QTest::qWaitFor([this] { return window->PlacementSettled(); }, 2000);
  }
  ~Program() {
    // The simulation has its own thread, so the window is stopped before any member is destroyed.
    window->Stop();
  }

  std::vector<QAction*> Buttons(QToolBar* toolbar) const {
    std::vector<QAction*> result;
    for (QAction* action : toolbar->actions()) result.push_back(action);
    return result;
  }

  // The order matters: members are destroyed in reverse, so the window goes before the game it was
  // given, and the folder goes last.
  testing::ScratchFolder folder;
  std::unique_ptr<Game> game;
  std::unique_ptr<MainWindow> window;
  bool settled = false;
};

QStringList Texts(const QList<QAction*>& actions) {
  QStringList texts;
  // Separators have no text of their own; the dash keeps their places visible in the expected
  // lists.
  for (const QAction* action : actions) texts << (action->isSeparator() ? "-" : action->text());
  return texts;
}

// Closes the next top-level dialog of type T once it shows, after `check` has looked at it.
template <typename T>
void WhenShown(std::function<void(T*)> check) {
  // Arm this before the call that opens the dialog, since a modal call does not return until the
  // dialog closes. The timer then fires inside the dialog's own event loop. Closing the dialog is
  // left to `check`; one that leaves it open would keep the caller waiting.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, check] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = dynamic_cast<T*>(widget);
      // A dialog may exist before it is shown, and its position and size are not final until then.
      if (dialog == nullptr || !dialog->isVisible()) continue;
      // The timer stops before `check` runs, because a check may itself run the event loop and
      // would otherwise be entered again for the same dialog. Deletion is deferred since this code
      // runs inside the timer's own signal.
      poll->stop();
      poll->deleteLater();
      check(dialog);
      return;
    }
  });
  poll->start(10);
}

}  // namespace

// Qt Test runs the private slots as separate tests in the order of their declaration. The class
// has no data members, so nothing carries over from one test to the next. A slot whose name ends
// in _data supplies rows to the slot it is named after.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void FirstStartLaysTheWindowOut() {
    Program program;
    MainWindow& window = *program.window;
    QVERIFY(program.settled);
    for (const char* name : {"files", "images", "games"}) {
      QVERIFY(std::filesystem::is_directory(program.folder / name));
    }
    QCOMPARE(window.frameGeometry(), QRect(400, 400, 680, 600));
    QCOMPARE(window.windowTitle(), QString("Grainbox v5.2"));
    QCOMPARE(window.GameTimer().interval(), 25);
    QVERIFY(window.GameTimer().isActive());
    QCOMPARE(window.GameTimer().timerType(), Qt::PreciseTimer);

    // The bars are placed by hand from the top down: 60 for the main toolbar, 60 for the tools, 40
    // for the pictures and 20 for the scroll bar put the playfield at 180. With no pictures that
    // toolbar has width 0. The playfield keeps its full 1000 x 700 and is clipped by the smaller
    // window.
    QCOMPARE(window.MainToolbar()->pos(), QPoint(0, 0));
    QVERIFY(window.MainToolbar()->width() >= window.width());
    QVERIFY(window.MainToolbar()->height() <= 60);
    QCOMPARE(window.ToolsToolbar()->pos(), QPoint(0, 60));
    QCOMPARE(window.PictureToolbar()->geometry(), QRect(-1, 120, 0, 40));
    QCOMPARE(window.PictureScrollBar()->geometry(), QRect(0, 160, window.width(), 20));
    QCOMPARE(window.Playfield()->geometry(), QRect(0, 180, 1000, 700));

    // A fresh world: four spouts over the client width, the default barriers painted.
    QCOMPARE(program.game->world.StreamTable.size(), std::size_t{5});
    QCOMPARE(program.game->world.BarrierTable.size(), std::size_t{5});
  }

  void MainToolbarButtonsInOrder() {
    Program program;
    QToolBar* toolbar = program.window->MainToolbar();
    // The separators count as actions, so the positions here are also the indexes into actions();
    // the scale button is number 9.
    QCOMPARE(Texts(toolbar->actions()),
             QStringList({"Open", "SaveAs", "-", "Play", "ReStart", "-", "Faster", "Slower", "-",
                          " 100%", "Sounds", "Print", "Settings", "-", "Help"}));
    QStringList tips;
    for (QAction* action : toolbar->actions()) {
      if (!action->isSeparator()) tips << action->toolTip();
    }
    QCOMPARE(tips, QStringList({"Open Existing Game File", "Save Current Game to File",
                                "Play Game", "Start Game Over", "Speed Game Up", "Slow Game Down",
                                "Import Scale Factor", "Play Sounds", "Print Game",
                                "Default Settings Button Action", "Open Online Help"}));
    for (int32_t id : {CmdOpen, CmdPrint, CmdSettings, CmdHelp}) {
      QToolButton* button = program.window->ButtonOf(id);
      QVERIFY(button != nullptr);
      // In this mode a click on the button runs its command, and the arrow beside it opens the
      // menu.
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
    // The spout commands have consecutive ids in the order of the buttons: Sand, Oil, Water. Two
    // past sand is therefore water, and a new id placed between them would break this sum.
    program.window->ButtonOf(CmdSpoutSand + 2)->click();
    // QCOMPARE wants the same type on both sides, hence the braces around the enumerator.
    QCOMPARE(program.game->options.ActionMode, int32_t{ModeSpout});
    QCOMPARE(program.game->options.SpoutType, int32_t{KindWater});
    // isChecked adds 1 for each pressed button. A sum of 1 shows that Barrier, pressed at the
    // start, was released by the click on Water.
    int checked = 0;
    for (QAction* action : toolbar->actions()) checked += action->isChecked();
    QCOMPARE(checked, 1);
  }

  void PictureButtonsAndToolsReleaseEachOther() {
    Program program(3);
    MainWindow& window = *program.window;
    // Each picture button takes 31 pixels, so three give 93.
    QCOMPARE(window.PictureToolbar()->geometry(), QRect(-1, 120, 93, 40));
    QCOMPARE(program.game->imagePaths.size(), std::size_t{3});
    // Picture ids count from one, not from zero: CmdPicturesFirst + 2 is the second picture, which
    // is why the path compared below is imagePaths[1].
    QToolButton* picture = window.ButtonOf(CmdPicturesFirst + 2);
    QVERIFY(picture != nullptr);
    QVERIFY(picture->toolTip().isEmpty());
    QVERIFY(!picture->icon().isNull());  // the undecodable file shows a placeholder
    picture->click();
    QVERIFY(picture->isChecked());
    QVERIFY(!window.ActionOf(CmdDrawBarrier)->isChecked());
    QCOMPARE(program.game->options.ImageName, program.game->imagePaths[1]);
    // The buttons sit on two toolbars, so the release is checked both ways: a picture lets go of
    // the tool, then a tool lets go of the picture.
    window.ButtonOf(CmdSelect)->click();
    QVERIFY(!picture->isChecked());
    QVERIFY(window.ActionOf(CmdSelect)->isChecked());
  }

  void PictureScrollBarStepsByButtons() {
    Program program(20);
    MainWindow& window = *program.window;
    // At 500 pixels the twenty buttons, 620 pixels wide, no longer fit, and the resize must work
    // out the range again.
    window.resize(500, window.height());
    QCOMPARE(window.PictureScrollBar()->minimum(), 1);
    // The range ends at (20 + 1) x 31 - 500 = 151, and a page of 25 stays in view.
    QCOMPARE(window.PictureScrollBar()->maximum(), 151 - 24);
    // The toolbar's x is the negated scroll value. The value is already at its minimum of 1, so a
    // step back leaves x at -1.
    window.ScrollPictureToolbar(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(window.PictureToolbar()->x(), -1);
    // One step is one button: 1 + 31 = 32. The page step after it would run past the end and is
    // held at 127.
    window.ScrollPictureToolbar(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(window.PictureToolbar()->x(), -32);
    window.ScrollPictureToolbar(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(window.PictureToolbar()->x(), -127);
    // Jumping to the minimum is not among the handled actions, so the toolbar stays at -127. The
    // page step back does move it and is held at the minimum of 1.
    window.ScrollPictureToolbar(QAbstractSlider::SliderToMinimum);
    QCOMPARE(window.PictureToolbar()->x(), -127);
    window.ScrollPictureToolbar(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(window.PictureToolbar()->x(), -1);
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
    QCOMPARE(Texts(window.ContextMenu()->actions()),
             QStringList({"Zoom at Cursor", "-", "Remove All Particles", "Compact Particle List",
                          "-", "Add Default Barriers", "Remove All Barriers", "-",
                          "Add Default Streams", "Remove All Streams",
                          "Remove Most Recent Stream"}));
    QCOMPARE(Texts(window.HelpMenu()->actions()), QStringList({"Local Help", "Online Update"}));
    QCOMPARE(Texts(window.PrintMenu()->actions()), QStringList({"Capture"}));
    QCOMPARE(Texts(window.SelectionMenu()->actions()),
             QStringList({"Cancel", "-", "Erase All", "-", "Erase Barriers", "Erase Particles",
                          "Erase Imports", "-", "Copy"}));
    // Defaults: status off, custom cursors, auto save, mixing, full count, confirmation,
    // landscape on; spout cloud and start empty off.
    QStringList checked;
    // The check marks are read from the menu in its own order, so the expected list names the
    // options that are on from top to bottom.
    for (QAction* action : window.SettingsMenu()->actions()) {
      if (action->isChecked()) checked << action->text();
    }
    QCOMPARE(checked, QStringList({"Custom Cursors", "Auto Save Session", "Allow Mixing",
                                   "Full Count Caption", "Ask For Confirmation",
                                   "Landscape Printing"}));
    // One trigger must change both the check mark and the stored option; either one alone would
    // leave the menu and the game in disagreement.
    window.ActionOf(CmdStartEmpty)->trigger();
    QVERIFY(window.ActionOf(CmdStartEmpty)->isChecked());
    QCOMPARE(program.game->options.StartEmpty, 1);
  }

  void GamesMenuListsTheGamesFolderAnew() {
    Program program;
    MainWindow& window = *program.window;
    // The menu is filled by this call and does not follow the folder by itself, so it is called
    // again after the save.
    window.BuildGamesMenu();
    QCOMPARE(Texts(window.GamesMenu()->actions()), QStringList({"No game files found!"}));
    // The placeholder carries id 1000 and files count from 1001, so choosing the placeholder
    // cannot be taken for the first file. The second build replaces it instead of adding below it.
    QCOMPARE(window.GamesMenu()->actions()[0]->data().toInt(), 1000);
    SaveGame(GamesFolder(program.folder.Path()) / "tower.gam", program.game->world);
    window.BuildGamesMenu();
    QCOMPARE(Texts(window.GamesMenu()->actions()), QStringList({"tower"}));
    QCOMPARE(window.GamesMenu()->actions()[0]->data().toInt(), 1001);
  }

  void AcceleratorsReachTheirCommands() {
    Program program;
    MainWindow& window = *program.window;
    window.show();
    // Shortcuts are delivered to the active window, so keys sent before activation could be lost.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    // The game is playing after the start, so the first Ctrl+P pauses it and the second resumes
    // it. Option and button are checked to move together.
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
    // A value other than 100 is set first, so that the reset by Ctrl+N can be seen.
    program.game->options.ImportSize = 25;
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(program.game->options.ImportSize, 100);
    // With confirmation on, Ctrl+R would open a message box that nothing in this test closes.
    program.game->options.AskConfirmation = 0;
    {
      // The cycles run on another thread, so the world is held while the count is written. The
      // inner block ends the hold before the key is sent, and the command does not run under it.
      const WorldHold hold(window.Simulation().Runner());
      program.game->world.ParticleCount = 3;
    }
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    const WorldHold hold(window.Simulation().Runner());
    QCOMPARE(program.game->world.ParticleCount, 0);
  }

  void ScaleButtonRelabelsInPlace() {
    Program program;
    MainWindow& window = *program.window;
    window.ButtonOf(CmdImportScale)->click();
    const QList<QAction*> actions = window.MainToolbar()->actions();
    QCOMPARE(actions[9]->text(), QString(" 150%"));
    // The id stored with the action must survive the new label, and the index is the one the
    // button had at the start, so neither its command nor its place on the toolbar changes.
    QCOMPARE(actions[9]->data().toInt(), int{CmdImportScale});
  }

  void StatusCaptionFollowsTheTicks() {
    Program program;
    MainWindow& window = *program.window;
    window.RunCommand(CmdShowStatus);
    // The caption is posted by the running cycles and arrives through the event loop, so the test
    // keeps trying instead of looking once.
    QTRY_VERIFY(window.windowTitle().contains("TotalP"));
    QVERIFY(window.windowTitle().startsWith("Grainbox v5.2          "));
    // Cycles so short and many that a posted caption is always on its way: none of them comes
    // back after the switch.
    {
      const WorldHold hold(window.Simulation().Runner());
      program.game->options.GameSpeed = 1'000'000;
    }
    // The wait lets the fast cycles run with the status on, so that captions are still under way
    // when the next command switches it off.
    QTest::qWait(50);
    window.RunCommand(CmdShowStatus);
    QCOMPARE(window.windowTitle(), QString("Grainbox v5.2"));
    // The first comparison shows that the command restores the plain title at once. This wait then
    // delivers whatever was still queued, and a late caption must be dropped instead of
    // overwriting the title.
    QTest::qWait(150);
    QCOMPARE(window.windowTitle(), QString("Grainbox v5.2"));
  }

  // The cycles run on their own thread; a command's box runs a nested event loop, under which
  // the game goes on as it does without one.
  void CyclesGoOnUnderACommandsMessageBox() {
    Program program;
    MainWindow& window = *program.window;
    bool cyclesRanUnderTheBox = false;
    // The check is armed first because RunCommand returns only when the box is closed. It may use
    // local variables by reference, since they outlive that call.
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      const int64_t before = window.Simulation().CyclesRun();
      // More than two further cycles are asked for, so one that was already running when the box
      // opened is not enough. If the wait times out, Cancel is still clicked and the test fails at
      // its QVERIFY instead of hanging.
      cyclesRanUnderTheBox =
          QTest::qWaitFor([&] { return window.Simulation().CyclesRun() > before + 2; }, 5000);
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
    // This guards the test's own premise: of the 600 pixels at most 420 lie below the bars, so row
    // 695 is out of sight. A taller default window would otherwise make the test pass without
    // showing anything.
    QVERIFY(window.height() - PlayfieldTop <= hidden.y());
    {
      const WorldHold hold(window.Simulation().Runner());
      program.game->world.SetCell(hidden.x(), hidden.y(), CellImported);
      program.game->world.SetPixel(hidden.x(), hidden.y(), 0x123456);
    }
    // The change reaches the picture with a later frame, hence the retries. The mask drops the
    // alpha byte, which QImage returns along with the colour.
    QTRY_COMPARE(window.Playfield()->Presented().pixel(hidden) & 0xFFFFFFu, 0x123456u);
    QCOMPARE(window.Playfield()->Presented().size(), QSize(1000, 700));
  }

  void CloseSavesSessionAndSettings() {
    auto program = std::make_unique<Program>();
    // The path is copied because it is used for both files after the window has closed.
    const std::filesystem::path folder = program->folder.Path();
    {
      const WorldHold hold(program->window->Simulation().Runner());
      // The speed is changed while running, so that the file read below shows the current value
      // and not one left from the start.
      program->game->options.GameSpeed = 3;
    }
    program->window->close();
    // The files are checked while the program object still lives, so closing alone must have
    // written them. Its destructor calls Stop again later, and Stop has to accept a window that is
    // already stopped.
    QVERIFY(program->window->Stopped());
    QVERIFY(!program->window->GameTimer().isActive());
    QVERIFY(std::filesystem::exists(SessionPath(folder)));
    const std::string ini = testing::ReadText(folder / "grainbox.ini");
    // The writer puts a space after the equals sign; a change to that format fails these searches.
    QVERIFY(ini.find("GameSpeed= 3") != std::string::npos);
    QVERIFY(ini.find("Left= 400") != std::string::npos);
    QVERIFY(ini.find("Width= 680") != std::string::npos);
    QVERIFY(ini.find("Debug") == std::string::npos);
  }

  void StoredPlacementIsAppliedEvenFarOffTheScreen() {
    // The values here have no space after the equals sign, unlike those the program writes, and
    // must be read just the same.
    Program program(0, "[All]\nLeft=-3000\nTop=5000\nWidth=0\nHeight=-20\n");
    const QRect frame = program.window->frameGeometry();
    // A stored position is taken as it is, not pulled back to a visible screen. Only the size is
    // corrected: 0 and -20 both end up as at least one pixel.
    QCOMPARE(frame.topLeft(), QPoint(-3000, 5000));
    QVERIFY(frame.width() >= 1 && frame.height() >= 1);
  }

  void DamagedSessionIsNamedOnceTheWindowShows() {
    testing::ScratchFolder folder;
    // The game and window are built by hand because Program starts its window in the constructor,
    // before a damaged session could be put in its folder.
    std::filesystem::create_directories(folder / "files");
    testing::WriteText(folder / "files" / "session.gam", "damaged");
    Game game(300, 200, folder.Path(), folder / "grainbox.ini");
    MainWindow window(game);
    QString text;
    WhenShown<QMessageBox>([&text](QMessageBox* box) {
      text = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    window.Start();
    // The message comes through the event loop once Start has been called, so the test waits for
    // the text that the check stores.
    QTRY_VERIFY(!text.isEmpty());
    // The damaged file is set aside under a new name, and the message gives that new name, so the
    // user can find it.
    QVERIFY(text.contains("session.gam.bad"));
    QVERIFY(std::filesystem::exists(folder / "files" / "session.gam.bad"));
    window.Stop();
  }

  void InputBoxHasItsFixedLayout() {
    InputBox box("Enter draw width in pixels:", "Draw Width", " 10", 0);
    box.show();
    QCOMPARE(box.width(), 405);
    QCOMPARE(box.height(), 70);
    QCOMPARE(box.Prompt()->geometry(), QRect(10, 10, 190, 20));
    QCOMPARE(box.OkButton()->geometry(), QRect(310, 10, 80, 20));
    QCOMPARE(box.CancelButton()->geometry(), QRect(310, 38, 80, 20));
    QCOMPARE(box.Field()->geometry(), QRect(8, 34, 290, 24));
    QCOMPARE(box.windowTitle(), QString("Draw Width"));
    // The proposal is selected as a whole, so the first key typed replaces it; the test of the
    // answers relies on this.
    QCOMPARE(box.Field()->selectedText(), QString(" 10"));
    // Being the default button is what lets Enter in the field count as OK.
    QVERIFY(box.OkButton()->isDefault());
  }

  void InputBoxAnswers_data() {
    // The column names and types must match the QFETCH lines of InputBoxAnswers, which runs once
    // per row. The key travels as an int and is cast back there.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("answer");
    QTest::newRow("enter") << "25" << int{Qt::Key_Return} << "25";
    QTest::newRow("escape") << "25" << int{Qt::Key_Escape} << "";
    // The answer is limited to 255 characters: of the 300 typed, the last 45 are lost without an
    // error.
    QTest::newRow("long") << QString(300, '7') << int{Qt::Key_Return} << QString(255, '7');
  }

  void InputBoxAnswers() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, answer);
    WhenShown<InputBox>([typed, key](InputBox* box) {
      QTest::keyClicks(box->Field(), typed);  // replaces the selected proposal
      // The key goes to the field, where the typing was done, and must reach the dialog from there
      // to accept or dismiss it.
      QTest::keyClick(box->Field(), static_cast<Qt::Key>(key));
    });
    const std::string result = RunInputBox("Prompt:", "Title", " 10", QPoint(140, 200), 0);
    QCOMPARE(QString::fromStdString(result), answer);
  }

  void InputBoxClosedByItsBoxAnswersNothing() {
    // Closing the box by its frame must give the same empty answer as Escape, so a caller cannot
    // tell the two apart, nor either from an empty text.
    WhenShown<InputBox>([](InputBox* box) {
      QCOMPARE(box->pos(), QPoint(140, 200));
      box->close();
    });
    QCOMPARE(RunInputBox("Prompt:", "Title", " 10", QPoint(140, 200), 0), std::string());
  }

  void MessageBoxesSitAtTheirCorner() {
    Program program;
    MainWindow& window = *program.window;
    // The window is moved off its default place so that the box's position can be seen to follow
    // it: (100, 50) plus an offset of (240, 200) gives the (340, 250) expected below.
    window.move(100, 50);
    QPoint seen;
    QString caption;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      seen = box->pos();
      caption = box->windowTitle();
      // Cancel leaves the game as it is and lets RunCommand return; position and caption were
      // copied before, since they are compared after the box has gone.
      box->button(QMessageBox::Cancel)->click();
    });
    program.game->options.AskConfirmation = 1;
    window.RunCommand(CmdRestart);
    QCOMPARE(seen, QPoint(340, 250));
    QCOMPARE(caption, QString("Restart Game"));
  }

  void CancelledColourDialogKeepsTheBackground() {
    Program program;
    std::array<int32_t, kCustomColourCount> custom{};
    // One custom colour is given a value, so that a cancelled dialog that cleared or rewrote the
    // list would be noticed.
    custom[3] = 0x00FF00;
    WhenShown<QColorDialog>([](QColorDialog* dialog) {
      // Another colour is chosen before the dialog is rejected; without it, a PickColor that
      // ignored the rejection could still return the old background.
      dialog->setCurrentColor(Qt::red);
      dialog->reject();
    });
    QCOMPARE(program.window->PickColor(0x123456, custom), uint32_t{0x123456});
    QCOMPARE(custom[3], 0x00FF00);
  }
};

// The macro supplies main with the application object that widgets need before any of them is
// created. The generated include after it is required because a Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
