// The saves at exit: what failed and why, the texts that tell it, and the start's cleanup.
#include "app/exit_save.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/fake_shell.h"
#include "storage/session.h"
#include "support/scratch_folder.h"
#include "world/emission.h"

namespace grainbox {
namespace {

using testing::EntryNames;
using testing::FakeShell;
using testing::ScratchFolder;
using testing::WriteText;

// The saves need a placement to write; no test here reads it back.
const WindowPlacement kWindow{10, 20, 700, 500, false, false};

class ExitSaveTest : public ::testing::Test {
 protected:
  // The session is kept under "files" and the settings in the scratch folder itself, so both can
  // be written unless a test puts something in the way.
  ExitSaveTest() : game(64, 48, folder.Path(), folder / "grainbox.ini") {
    std::filesystem::create_directories(folder / "files");
    std::filesystem::create_directories(folder / "games");
    game.options.PMax = 100;
    ClearPlayfield(game.world, game.options);
  }

  ScratchFolder folder;
  Game game;
  FakeShell shell;
};

TEST_F(ExitSaveTest, BothFilesAreTriedAndEachFailureIsNamed) {
  // With AutoSave on, the exit writes the session; with it off, as in the next test, the exit
  // deletes it.
  game.options.AutoSave = 1;
  // A folder in the way of the session: the settings are saved all the same.
  std::filesystem::create_directories(SessionPath(game.base) / "inside");
  std::vector<SaveFailure> failures = SaveSessionAndSettings(game, shell, kWindow);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].file, SessionPath(game.base));
  EXPECT_TRUE(std::filesystem::is_regular_file(game.settingsPath));

  // The first call has written the settings file, and a folder cannot be made where a file stands,
  // so the file goes first.
  std::filesystem::remove(game.settingsPath);
  std::filesystem::create_directories(game.settingsPath / "inside");
  failures = SaveSessionAndSettings(game, shell, kWindow);
  // The failures come in the order of the saves, session first and then settings, and the texts
  // below name them in that order.
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].file, SessionPath(game.base));
  EXPECT_EQ(failures[0].reason, "Is a directory");
  // Tells a failed write from a failed deletion; the text says "saved" or "deleted" accordingly.
  EXPECT_FALSE(failures[0].deleting);
  EXPECT_EQ(failures[1].file, game.settingsPath);
  EXPECT_EQ(failures[1].reason, "Is a directory");

  const std::string session = "\"" + SessionPath(game.base).string() + "\"";
  const std::string settings = "\"" + game.settingsPath.string() + "\"";
  const std::string text = SaveFailureText(failures);
  EXPECT_NE(text.find(session + " could not be saved: Is a directory\r\n"), std::string::npos);
  EXPECT_NE(text.find(settings + " could not be saved: Is a directory\r\n"), std::string::npos);
  EXPECT_NE(text.find("Retry"), std::string::npos);
  EXPECT_NE(text.find("Quit Without Saving"), std::string::npos);
  // What is lost, for the box; one line for the terminal, where a signal's close tells it all.
  EXPECT_NE(text.find("Lost then: the game as it is now and the settings of this run."),
            std::string::npos);
  // The terminal gets everything on one line: the failures are joined by "; " and a single line
  // feed ends it, where the box puts each failure on its own line with a carriage return and line
  // feed.
  EXPECT_EQ(SaveFailureLines(failures),
            "grainbox: not saved at exit: " + session + " could not be saved: Is a directory; " +
                settings +
                " could not be saved: Is a directory (the files are left as they were)\n");
}

TEST_F(ExitSaveTest, ASessionThatCannotBeDeletedIsNamedAsSuch) {
  game.options.AutoSave = 0;
  // The entry inside matters: an empty folder could simply be removed, while one with content
  // makes the deletion fail with "Directory not empty".
  std::filesystem::create_directories(SessionPath(game.base) / "inside");
  const std::vector<SaveFailure> failures = SaveSessionAndSettings(game, shell, kWindow);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_TRUE(failures[0].deleting);
  EXPECT_NE(SaveFailureText(failures).find("could not be deleted: Directory not empty"),
            std::string::npos);
  // The settings are saved even though the session's deletion failed.
  EXPECT_TRUE(std::filesystem::exists(game.settingsPath));
}

TEST_F(ExitSaveTest, TheStopEndsTheCyclesThenRetriesFailedSavesWhileAsked) {
  game.options.AutoSave = 1;
  const std::filesystem::path session = SessionPath(game.base);
  const std::filesystem::path inTheWay = session / "inside";
  std::filesystem::create_directories(inTheWay);
  // The failure expected from StopGame, built by hand so that its texts can be compared whole: the
  // session's path, the reason, and false for a write that was no deletion.
  const std::vector<SaveFailure> failure{{session, "Is a directory", false, true}};
  const std::string ask = "AskRetryFailedSave " + SaveFailureText(failure);

  // Retried once in vain, then given up: the file stays as it was.
  {
    FakeShell stop;
    // The first save fails and is asked about, true brings a second try, that fails too, and false
    // ends it. Hence two questions and two lines on the terminal.
    stop.retryAnswers = {true, false};
    std::ostringstream terminal;
    StopGame(game, stop, kWindow, terminal);
    EXPECT_EQ(stop.calls, (std::vector<std::string>{"EndGameCycles", ask, ask}));
    EXPECT_EQ(terminal.str(), SaveFailureLines(failure) + SaveFailureLines(failure));
    EXPECT_TRUE(std::filesystem::is_directory(inTheWay));
    EXPECT_TRUE(game.saveFailedAtExit);
  }
  // Retried once room has been made: saved, and asked no more. Nothing is saved before the
  // cycles have ended.
  {
    // A fresh shell starts with no recorded calls, but the game is the same one, so
    // saveFailedAtExit is still true from the block above and the successful retry has to clear
    // it.
    FakeShell stop;
    // The second answer should stay unused. If the stop asked again after the good save, it would
    // be answered and the count of questions would be 2.
    stop.retryAnswers = {true, true};
    // Starts as true, so the test also fails if EndGameCycles is never called.
    bool savedBeforeTheCyclesEnded = true;
    stop.onCall = [&](const std::string& line) {
      if (line == "EndGameCycles")
        savedBeforeTheCyclesEnded = std::filesystem::is_regular_file(session);
      // Clears the way while the question is open, as a player would before choosing to retry, so
      // the next try succeeds.
      if (line == ask) std::filesystem::remove_all(session);
    };
    std::ostringstream terminal;
    StopGame(game, stop, kWindow, terminal);
    EXPECT_FALSE(savedBeforeTheCyclesEnded);
    EXPECT_EQ(stop.CountOf(ask), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(session));
    EXPECT_TRUE(std::filesystem::is_regular_file(game.settingsPath));
    EXPECT_FALSE(game.saveFailedAtExit);
  }
}

TEST_F(ExitSaveTest, TheStartRemovesOnlyTheTemporaryFilesOfTheProgramsSaves) {
  std::filesystem::create_directories(folder / "screenshots");
  // Both forms of a leftover are here, a bare ".tmp" and ".tmp." with six more characters, in each
  // folder that is cleaned. "Loud.GAM.tmp" shows that the case of the game's ending does not
  // matter.
  for (const char* name :
       {"files/session.gam.tmp", "files/session.gam.tmp.a1B2c3", "grainbox.ini.tmp.ZZZZZZ",
        "games/tower.gam.tmp.000000", "games/Loud.GAM.tmp",
        "screenshots/grainbox-2027-01-01-00-00-00.webp.tmp.a1B2c3"}) {
    WriteText(folder / name, "stale");
  }
  // Each of these lacks one condition: the name before ".tmp" is not that of a save the cleanup
  // knows, or there is no ".tmp" at all, as with the finished game and the picture.
  for (const char* name :
       {"files/tempcursor.cur.tmp.a1B2c3", "other.ini.tmp.a1B2c3", "games/notes.txt.tmp.a1B2c3",
        "games/tower.gam", "screenshots/grainbox-2027-01-01-00-00-00.png"}) {
    WriteText(folder / name, "kept");
  }
  RemoveStaleSaves(game);
  // The whole listing is compared, so a leftover that stayed and a kept file that went would both
  // show.
  EXPECT_EQ(EntryNames(folder / "files"), std::vector<std::string>{"tempcursor.cur.tmp.a1B2c3"});
  EXPECT_EQ(EntryNames(folder / "games"),
            (std::vector<std::string>{"notes.txt.tmp.a1B2c3", "tower.gam"}));
  // Only the temporary file of the settings is gone from the top folder. No "grainbox.ini" is
  // listed because this test never saves the settings.
  EXPECT_EQ(EntryNames(folder.Path()),
            (std::vector<std::string>{"files", "games", "other.ini.tmp.a1B2c3", "screenshots"}));
  EXPECT_EQ(EntryNames(folder / "screenshots"),
            std::vector<std::string>{"grainbox-2027-01-01-00-00-00.png"});
}

}  // namespace
}  // namespace grainbox
