// Whose files a copy keeps: a copy that another copy's lock shuts out touches none of the owner's
// files from its start to its close, and an owner is told at start of folders that cannot serve.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/commands.h"
#include "app/crash_report.h"
#include "app/exit_save.h"
#include "app/fake_shell.h"
#include "app/screenshots.h"
#include "app/start.h"
#include "storage/game_file.h"
#include "storage/session.h"
#include "support/scratch_folder.h"
#include "world/emission.h"

namespace grainbox {
namespace {

using testing::EntryNames;
using testing::FakeShell;
using testing::ReadText;
using testing::ScratchFolder;
using testing::WriteText;

const WindowPlacement kWindow{10, 20, 700, 500, false, false};

class FileKeepingTest : public ::testing::Test {
 protected:
  FileKeepingTest() : game(64, 48, folder.Path(), folder / "grainbox.ini") {}

  ScratchFolder folder;
  Game game;
  FakeShell shell;
  std::ostringstream terminal;
};

TEST_F(FileKeepingTest, ACopyShutOutByTheOwnerLeavesEveryFileOfItsAsItFoundIt) {
  // What the owner has: a session with a spout, its settings, a save under way, a crash report.
  std::filesystem::create_directories(folder / "files");
  std::filesystem::create_directories(folder / "games");
  {
    Game owner(64, 48, folder.Path(), game.settingsPath);
    owner.options.PMax = 100;
    ClearPlayfield(owner.world, owner.options);
    owner.world.StreamTable.resize(2);
    ASSERT_TRUE(SaveGame(SessionPath(folder.Path()), owner.world).Ok());
  }
  WriteText(game.settingsPath, "[All]\nAskConfirmation= 0\nStartEmpty= 1\nLeft= 77\n");
  for (const char* name : {"files/session.gam.tmp.a1B2c3", "grainbox.ini.tmp.ZZZZZZ",
                           "games/tower.gam.tmp.000000", "files/crash-report.txt"}) {
    WriteText(folder / name, "the owner's");
  }
  const std::string session = ReadText(SessionPath(folder.Path()));
  const std::string settings = ReadText(game.settingsPath);
  const std::vector<std::string> files = EntryNames(folder / "files");
  const std::vector<std::string> games = EntryNames(folder / "games");
  const std::vector<std::string> top = EntryNames(folder.Path());

  game.keeping = FileKeeping::OtherCopyOwns;
  const StartFindings found = StartGame(game, shell, terminal);
  // A new game on the owner's settings: the session is not read, nor anything removed.
  EXPECT_EQ(found.session.start, SessionStart::Fresh);
  EXPECT_EQ(game.world.StreamTable.size(), 1u);
  EXPECT_EQ(game.options.Left, 77);
  EXPECT_FALSE(found.crashNotice.has_value());
  ASSERT_TRUE(found.AnythingToTell());
  ReportStartFindings(game, shell, found);
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].caption, "Files in Use");
  EXPECT_NE(shell.messages[0].text.find("will not keep its session or settings"),
            std::string::npos);

  // A restart deletes no session, and the close saves nothing and asks nothing.
  game.world.ParticleCount = 3;
  DispatchCommand(game, shell, CmdRestart);
  EXPECT_EQ(game.world.ParticleCount, 0);
  game.options.Left = 5;
  StopGame(game, shell, kWindow, terminal);
  EXPECT_FALSE(game.saveFailedAtExit);
  EXPECT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.CountOf("EndGameCycles"), 1);
  EXPECT_EQ(ReadText(SessionPath(folder.Path())), session);
  EXPECT_EQ(ReadText(game.settingsPath), settings);
  EXPECT_EQ(EntryNames(folder / "files"), files);
  EXPECT_EQ(EntryNames(folder / "games"), games);
  EXPECT_EQ(EntryNames(folder.Path()), top);
  EXPECT_EQ(terminal.str(), "");

  // Auto Save off would delete the session at an owner's close; not at this one's.
  game.options.AutoSave = 0;
  StopGame(game, shell, kWindow, terminal);
  EXPECT_EQ(ReadText(SessionPath(folder.Path())), session);
}

TEST_F(FileKeepingTest, ACopyWithoutAHomeFolderMakesNoFolderBesideItself) {
  game.keeping = FileKeeping::NoHomeFolder;
  const StartFindings found = StartGame(game, shell, terminal);
  EXPECT_EQ(EntryNames(folder.Path()), std::vector<std::string>{});
  ReportStartFindings(game, shell, found);
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].caption, "No Home Folder");
  StopGame(game, shell, kWindow, terminal);
  EXPECT_EQ(EntryNames(folder.Path()), std::vector<std::string>{});
}

TEST_F(FileKeepingTest, UsableFoldersGiveNoBox) {
  const StartFindings found = StartGame(game, shell, terminal);
  EXPECT_TRUE(found.unusableFolders.empty());
  EXPECT_FALSE(found.AnythingToTell());
}

TEST_F(FileKeepingTest, FoldersThatCannotServeAreNamedInOneBoxWithWhatIsNotKept) {
  // The settings in a folder of their own that is a file; files/ and screenshots/ files too.
  const std::filesystem::path settingsFolder = folder / "config";
  WriteText(settingsFolder, "a file");
  game.settingsPath = settingsFolder / "grainbox.ini";
  WriteText(folder / "files", "a file");
  WriteText(ScreenshotFolder(folder.Path()), "a file");
  const StartFindings found = StartGame(game, shell, terminal);
  ASSERT_EQ(found.unusableFolders.size(), 3u);
  EXPECT_EQ(found.unusableFolders[0].folder, settingsFolder);
  EXPECT_EQ(found.unusableFolders[0].consequence, "the settings are not kept");
  EXPECT_EQ(found.unusableFolders[1].folder, folder / "files");
  EXPECT_EQ(found.unusableFolders[1].problem, "it is not a folder");
  EXPECT_EQ(found.unusableFolders[2].folder, ScreenshotFolder(folder.Path()));

  ReportStartFindings(game, shell, found);
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].caption, "Folders");
  EXPECT_NE(shell.messages[0].text.find("\"" + (folder / "files").string() +
                                        "\": it is not a folder, so the session is not kept."),
            std::string::npos)
      << shell.messages[0].text;
}

TEST_F(FileKeepingTest, ADataFolderThatCannotServeIsNamedAloneWithEverythingInIt) {
  // Beside the program the settings share the data folder, which is named once.
  const std::filesystem::path data = folder / "data";
  WriteText(data, "a file");
  Game beside(64, 48, data, data / "grainbox.ini");
  const std::vector<UnusableFolder> unusable = FindUnusableFolders(beside);
  ASSERT_EQ(unusable.size(), 1u);
  EXPECT_EQ(unusable[0].folder, data);
  EXPECT_EQ(unusable[0].consequence,
            "the settings, the session, games, pictures and screenshots are not kept");
}

}  // namespace
}  // namespace grainbox
