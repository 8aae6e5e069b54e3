// The start sequence through the fake window: the order of its steps, the session it finds, the
// settings it reads, the picture buttons it asks for and the killed saves' files it removes.
#include "app/start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/commands.h"
#include "app/crash_report.h"
#include "app/fake_shell.h"
#include "storage/game_file.h"
#include "storage/session.h"
#include "support/scratch_folder.h"
#include "world/emission.h"

namespace grainbox {
namespace {

using testing::FakeShell;
using testing::ReadText;
using testing::ScratchFolder;
using testing::WriteText;

// Runs the real start sequence against a scratch folder and a fake window. A test first writes the
// files the start should find, then calls Start, then checks the findings, the recorded shell
// calls and the folder. The state at the end cannot show when a step happened, so the constructor
// hooks the shell's calls and copies what the game and folder hold at three of them; those copies
// are the proof of order.
class StartTest : public ::testing::Test {
 protected:
  StartTest() : game(64, 48, folder.Path(), folder / "grainbox.ini") {
    // At the window's steps, what the steps before them have left.
    shell.onCall = [this](const std::string& line) {
      if (line == "LoadCursorsAndSounds") {
        filesFolderAtCursors = std::filesystem::is_directory(folder / "files");
      } else if (line == "ApplyStoredPlacement") {
        const Options& options = game.options;
        placement = {options.Left, options.Top, options.Width, options.Height};
      } else if (line == "StartGameTimer") {
        // Taken at the last expected call, so settings read or a world built after the timer
        // starts would show up as a wrong value here.
        timerInterval = game.options.TimerInterval;
        gameStartAtTimer = game.clock.GameStart;
        streamsAtTimer = game.world.StreamTable.size();
      }
    };
  }

  // Only the findings come back; no box is shown until a test passes them to ReportStartFindings.
  StartFindings Start() { return StartGame(game, shell, terminal); }

  // Declared before game because members are constructed in declaration order and game's
  // constructor arguments use this folder's path.
  ScratchFolder folder;
  Game game;
  FakeShell shell;
  std::ostringstream terminal;
  bool filesFolderAtCursors = false;
  WindowRect placement;
  int32_t timerInterval = 0;
  int64_t gameStartAtTimer = 0;
  std::size_t streamsAtTimer = 0;
};

TEST_F(StartTest, AFirstStartMakesTheFoldersAndStartsTheTimerLast) {
  const StartFindings found = Start();
  // The whole list is compared, so an added, dropped or reordered shell call fails, not only a
  // timer that is no longer last.
  EXPECT_EQ(shell.calls,
            (std::vector<std::string>{"PrepareUpdateCheck updates.grainbox.example:80",
                                      "BuildAccelerators", "LoadCursorsAndSounds", "BuildMenus",
                                      "ApplyStoredPlacement", "CreateToolbarFont",
                                      "CreateToolbars 0", "SyncCheckMarks", "StartGameTimer"}));
  for (const char* name : {"files", "images", "games"}) {
    EXPECT_TRUE(std::filesystem::is_directory(folder / name)) << name;
  }
  EXPECT_TRUE(filesFolderAtCursors);
  // The settings' defaults, read before the window is placed and the timer is started.
  EXPECT_EQ(placement.left, 400);
  EXPECT_EQ(placement.top, 400);
  EXPECT_EQ(placement.width, 680);
  EXPECT_EQ(placement.height, 600);
  EXPECT_EQ(timerInterval, 25);
  // A fresh world, built and timed before the timer starts.
  EXPECT_EQ(found.session.start, SessionStart::Fresh);
  // Equal counts mean that no stream was added or removed once the timer had started.
  EXPECT_EQ(streamsAtTimer, game.world.StreamTable.size());
  // Slot 0 is there even in an empty table, so a count above 1 is what shows that a stream or
  // barrier was really built.
  EXPECT_GT(game.world.StreamTable.size(), 1u);
  EXPECT_GT(game.world.BarrierTable.size(), 1u);
  EXPECT_EQ(gameStartAtTimer, shell.counter);
  // The member starts at 0, so this also catches a hook that never ran.
  EXPECT_NE(gameStartAtTimer, 0);
  EXPECT_EQ(game.pen.anchorX, -1);
  EXPECT_EQ(game.world.SideDirection, 1);
  // The images folder was only just made and is empty, so there is no picture to give a button.
  EXPECT_TRUE(shell.pictureButtons.empty());
  EXPECT_EQ(terminal.str(), "");
  // No step tells the user anything, and a fresh start has nothing to tell afterwards either.
  EXPECT_FALSE(found.crashNotice.has_value());
  ReportStartFindings(game, shell, found);
  EXPECT_TRUE(shell.messages.empty());
}

// What killed saves left beside the session, the settings file and the games goes at start; any
// other file stays, a game's name with a temporary-looking tail included.
TEST_F(StartTest, TheTemporaryFilesOfKilledSavesAreRemoved) {
  // The start makes these folders itself, but the leftovers must be in them before it runs.
  std::filesystem::create_directories(folder / "files");
  std::filesystem::create_directories(folder / "games");
  // Two tails count as a killed save's: a bare ".tmp", and ".tmp." followed by six characters. The
  // upper-case name shows that the game extension is matched in either case.
  const std::vector<std::string> stale = {"files/session.gam.tmp", "files/session.gam.tmp.Ab12Cd",
                                          "grainbox.ini.tmp.Xy9z8W", "games/mine.gam.tmp.Qw3rT5",
                                          "games/OLD.GAM.tmp"};
  // Each name misses the pattern in one way: a game in files/ that is not the session, a finished
  // game, a file that is not a game, an ini that is not this game's settings file, and a tail of
  // seven characters instead of six.
  const std::vector<std::string> kept = {"files/other.gam.tmp.Ab12Cd", "games/mine.gam",
                                         "games/notes.txt.tmp.Ab12Cd", "other.ini.tmp.Xy9z8W",
                                         "games/mine.gam.tmp.toolong"};
  for (const std::string& name : stale) WriteText(folder / name, "left by a killed save");
  for (const std::string& name : kept) WriteText(folder / name, "kept");

  Start();
  for (const std::string& name : stale) {
    EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
  }
  // Comparing the text catches a file that was emptied or rewritten as well as one that was
  // removed.
  for (const std::string& name : kept) EXPECT_EQ(ReadText(folder / name), "kept") << name;
}

TEST_F(StartTest, TheSessionIsRestoredInPlaceOfAFreshWorld) {
  // A saved world without barriers or streams, of capacity 300: a fresh world would have both.
  World saved(64, 48, 0);
  Options savedOptions;
  savedOptions.PMax = 300;
  ClearPlayfield(saved, savedOptions);
  std::filesystem::create_directories(folder / "files");
  ASSERT_TRUE(SaveGame(SessionPath(folder.Path()), saved));

  EXPECT_EQ(Start().session.start, SessionStart::Restored);
  EXPECT_EQ(game.world.StreamTable.size(), 1u);  // slot 0 alone
  EXPECT_EQ(game.world.BarrierTable.size(), 1u);
  // There is no settings file here and savedOptions itself is not saved, so the 300 reaches the
  // options through the saved world.
  EXPECT_EQ(game.options.PMax, 300);
  // Restoring reads the session without using it up; the file is still there after the start.
  EXPECT_TRUE(std::filesystem::exists(SessionPath(folder.Path())));
  EXPECT_EQ(shell.calls.back(), "StartGameTimer");
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(StartTest, ADamagedSessionIsKeptAsideAndToldOnceTheWindowShows) {
  struct Case {
    const char* name;
    int alreadyKept;  // damaged sessions kept by earlier starts
    bool keptNow;
  };
  // The second case fills every name a damaged session can be kept under, so the new one has
  // nowhere to go.
  for (const Case& c : {Case{"first damaged session", 0, true},
                        Case{"every name taken", kMaxDamagedSessions, false}}) {
    SCOPED_TRACE(c.name);
    // Each case has its own folder, game and shell: files kept in one would count in the next, and
    // the fixture's hook looks at the fixture's game, not this one.
    ScratchFolder scratch;
    Game damaged(64, 48, scratch.Path(), scratch / "grainbox.ini");
    FakeShell plain;
    const std::filesystem::path session = SessionPath(scratch.Path());
    std::filesystem::create_directories(session.parent_path());
    WriteText(session, "no game file");
    // Indexes run from 0 to kMaxDamagedSessions - 1. Each file holds its own number, so an
    // overwritten one can be told from the original.
    for (int i = 0; i < c.alreadyKept; ++i) {
      WriteText(DamagedSessionPath(scratch.Path(), i), "kept " + std::to_string(i));
    }

    const StartFindings found = StartGame(damaged, plain, terminal);
    const RestoreResult& restored = found.session;
    EXPECT_EQ(restored.start, SessionStart::Damaged);
    EXPECT_FALSE(restored.reason.empty());
    EXPECT_GT(damaged.world.StreamTable.size(), 1u);  // a fresh world
    EXPECT_TRUE(plain.messages.empty());

    ReportStartFindings(damaged, plain, found);
    ASSERT_EQ(plain.messages.size(), 1u);
    const FakeShell::Message& message = plain.messages[0];
    EXPECT_EQ(message.caption, "Restore Session");
    EXPECT_EQ(message.buttons, MessageButtons::Ok);
    EXPECT_EQ(message.icon, MessageIcon::Warning);
    // The reason is taken from the result, so its wording may change freely as long as it is not
    // empty and the box repeats it.
    const std::string opening = "The saved session \"" + session.string() +
                                "\" could not be loaded (" + restored.reason +
                                "), so a new game was started.";
    if (c.keptNow) {
      const std::filesystem::path bad = DamagedSessionPath(scratch.Path());
      EXPECT_EQ(message.text, opening + " The file was kept as \"" + bad.string() + "\".");
      EXPECT_EQ(ReadText(bad), "no game file");
      // The session was moved, not copied: its bytes are under the new name and the old name is
      // free.
      EXPECT_FALSE(std::filesystem::exists(session));
    } else {
      EXPECT_EQ(message.text, opening +
                                  " It could not be set aside (20 damaged sessions are "
                                  "kept already) and will be replaced when you close: "
                                  "copy it now to keep it.");
      // With no free name, neither the damaged session nor the kept file at index 0, the default
      // of DamagedSessionPath, may be touched.
      EXPECT_EQ(ReadText(session), "no game file");
      EXPECT_EQ(ReadText(DamagedSessionPath(scratch.Path())), "kept 0");
    }
  }
}

TEST_F(StartTest, TheLastRunsCrashReportIsToldOnceBeforeADamagedSession) {
  std::filesystem::create_directories(folder / "files");
  WriteText(CrashReportPath(folder.Path()), "Signal: SIGSEGV (invalid memory access, number 11)\n");
  WriteText(SessionPath(folder.Path()), "no game file");
  const StartFindings found = Start();
  ASSERT_TRUE(found.crashNotice.has_value());
  // The report leaves its first path during the start itself, before any box is shown; that is why
  // the next start does not tell it again.
  EXPECT_FALSE(std::filesystem::exists(CrashReportPath(folder.Path())));
  EXPECT_TRUE(shell.messages.empty());

  ReportStartFindings(game, shell, found);
  ASSERT_EQ(shell.messages.size(), 2u);
  EXPECT_EQ(shell.messages[0].caption, found.crashNotice->caption);
  EXPECT_EQ(shell.messages[0].text, found.crashNotice->text);
  // The box has to name the path for seen reports, because the original path no longer exists when
  // the user reads it.
  EXPECT_NE(shell.messages[0].text.find(SeenCrashReportPath(folder.Path()).string()),
            std::string::npos);
  EXPECT_EQ(shell.messages[1].caption, "Restore Session");
  // Told once: the next start finds no report.
  EXPECT_FALSE(StartGame(game, shell, terminal).crashNotice.has_value());
}

TEST_F(StartTest, TheSettingsFileSetsTheUpdateTheHelpPageAndTheTimer) {
  WriteText(game.settingsPath,
            "[All]\nDebug=1\nTimerInterval=40\nLeft=12\n"
            "[Update]\nUpdateHost=updates.example.org:8080\n"
            "HelpBaseAddress=https://help.example.org\n");
  Start();
  // The host appears in the very first shell call, so the settings must be read before the window
  // is asked for anything.
  EXPECT_EQ(shell.calls.front(), "PrepareUpdateCheck updates.example.org:8080");
  // The setting gives only the base; the start appends the page's path to it.
  EXPECT_EQ(game.helpPageAddress, "https://help.example.org/sw/grainbox.htm");
  EXPECT_EQ(timerInterval, 40);
  EXPECT_EQ(placement.left, 12);
  // "Debug" turns tracing on but opens no trace window.
  EXPECT_EQ(game.traceFlag, 1);
  EXPECT_FALSE(shell.traceOpen);
  EXPECT_EQ(terminal.str(), "");
}

TEST_F(StartTest, AnUpdateCertificateThatCannotServeIsNamedAtStart) {
  // The path is named in the settings but no file is written there, which yields the "No such file
  // or directory" in the expected line.
  const std::filesystem::path certificate = folder / "publisher.pem";
  WriteText(game.settingsPath, "[Update]\nUpdateCertificate=" + certificate.string() + "\n");
  Start();
  EXPECT_EQ(terminal.str(), "grainbox: the update certificate \"" + certificate.string() +
                                "\" is not read (No such file or directory); Online Update is "
                                "not available\n");
  // The rest of the start goes on.
  EXPECT_EQ(shell.calls.back(), "StartGameTimer");
}

TEST_F(StartTest, ASettingsFileThatIsNotReadIsNamedOnceAndTheDefaultsApply) {
  // Makes a folder at the settings file's own path, with another inside it, so that the path
  // exists but cannot be read as a file.
  std::filesystem::create_directories(game.settingsPath / "inside");
  Start();
  const std::string line = terminal.str();
  const std::string opening =
      "grainbox: the settings file \"" + game.settingsPath.string() + "\" is not read (";
  // Searching backwards from position 0 can match only at the start of the line. The system's
  // reason between this opening and the ending is left open.
  EXPECT_EQ(line.rfind(opening, 0), 0u) << line;
  EXPECT_TRUE(line.ends_with("); the defaults are used\n")) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
  EXPECT_EQ(timerInterval, 25);
  EXPECT_EQ(placement.left, 400);
}

TEST_F(StartTest, ThePictureButtonsFollowTheListAndEachChoosesItsOwnFile) {
  // A folder with a picture's name must get no button. The three plain files all do, b.txt
  // included, so the list is not filtered by extension.
  std::filesystem::create_directories(folder / "images" / "folder.png");
  for (const char* name : {"c.png", "a.svg", "b.txt"}) WriteText(folder / "images" / name, "");
  Start();
  ASSERT_EQ(game.imagePaths.size(), 3u);
  ASSERT_EQ(shell.pictureButtons.size(), 3u);
  // No order of the files is assumed, only that button i belongs to path i.
  for (std::size_t i = 0; i < 3; ++i) {
    const PictureButton& button = shell.pictureButtons[i];
    const std::filesystem::path path = game.imagePaths[i];
    EXPECT_EQ(path.parent_path(), folder / "images");
    EXPECT_EQ(button.path, path);
    EXPECT_EQ(button.name, path.filename().string());
    // Sends the button's own id as a command, as a click would; two buttons with swapped or shared
    // ids would select the wrong file here.
    DispatchCommand(game, shell, button.id);
    EXPECT_EQ(game.options.ImageName, path.string());
    EXPECT_EQ(game.options.CSelection, button.id);
  }
}

}  // namespace
}  // namespace grainbox
