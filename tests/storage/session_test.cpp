// The session file at start and exit, and the games folder's listing.
#include "storage/session.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "sample_world.h"
#include "support/scratch_folder.h"

namespace grainbox {
namespace {

using testing::ReadBytes;
using testing::SampleWorld;
using testing::ScratchFolder;
using testing::WriteText;

// These tests run the session code against real files in a scratch folder and judge it by three
// things: the result returned, the files left behind and the world's contents. SessionTest gives
// each test its own folder, options and starting world. Most tests put something at SessionPath,
// by SaveSession or by hand, then call RestoreSession and check which start it chose. Worlds are
// compared through Bytes, as the game file each would produce.
constexpr ClientExtent kExtent{680, 600, false};

// Serialises the world in memory, so one comparison covers everything WriteGame stores. A failed
// write is recorded by EXPECT_TRUE but does not stop the calling test.
std::vector<unsigned char> Bytes(const World& world) {
  MemorySink sink;
  EXPECT_TRUE(WriteGame(sink, world));
  return std::move(sink.Bytes());
}

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    // WriteText opens files without creating folders, so "files" must exist first. The games
    // folder is left out, and the listing test relies on that.
    std::filesystem::create_directory(folder / "files");
    BuildKindTables(startWorld, startOptions);
  }

  ScratchFolder folder;
  Options startOptions;
  World startWorld{300, 200, 0};
};

TEST_F(SessionTest, PathsUseThePlatformSeparator) {
  EXPECT_EQ(SessionPath(folder.Path()), folder.Path() / "files" / "session.gam");
  EXPECT_EQ(DamagedSessionPath(folder.Path()), folder.Path() / "files" / "session.gam.bad");
  EXPECT_EQ(ListedGamePath(folder.Path(), "my game"), folder.Path() / "games" / "my game.gam");
}

TEST_F(SessionTest, WithoutASessionTheGameStartsFresh) {
  for (const int32_t startEmpty : {0, 1}) {
    startOptions.StartEmpty = startEmpty;
    // The world below is built with 0 as its last argument, so a capacity of 1234 can only come
    // from this option.
    startOptions.PMax = 1234;
    World world(300, 200, 0);
    const RestoreResult result = RestoreSession(folder.Path(), world, startOptions, kExtent);
    EXPECT_EQ(result.start, SessionStart::Fresh);
    EXPECT_EQ(world.ParticleTable.Capacity(), 1234);
    // An empty start leaves one entry in each table and a default start leaves five.
    EXPECT_EQ(world.StreamTable.size(), startEmpty ? 1u : 5u);
    EXPECT_EQ(world.BarrierTable.size(), startEmpty ? 1u : 5u);
    // Both sides are bools: barrier cells must be present when StartEmpty is 0 and absent when it
    // is 1.
    EXPECT_EQ(std::count(world.CellGrid.begin(), world.CellGrid.end(), CellBarrier) > 0,
              startEmpty == 0);
  }
}

TEST_F(SessionTest, ASessionIsRestoredAsSavedWithItsCapacity) {
  Options saved;
  World world = SampleWorld(saved, 300, 200);
  // SaveSession writes a file only with AutoSave on; with 0 it would remove the session instead.
  saved.AutoSave = 1;
  ASSERT_TRUE(SaveSession(folder.Path(), world, saved));

  // 99 differs from the 500 that SampleWorld sets, so finding 500 afterwards proves that the
  // option was taken from the session.
  startOptions.PMax = 99;
  startOptions.StartEmpty = 0;
  const RestoreResult result = RestoreSession(folder.Path(), startWorld, startOptions, kExtent);
  EXPECT_EQ(result.start, SessionStart::Restored);
  EXPECT_EQ(startOptions.PMax, 500);
  // No default barriers or streams on top of the restored ones.
  EXPECT_EQ(Bytes(startWorld), Bytes(world));
}

TEST_F(SessionTest, ADamagedSessionIsKeptAsideAndTheGameStartsFresh) {
  const std::string damaged = "not a game, but something the user had";
  WriteText(SessionPath(folder.Path()), damaged);
  const RestoreResult result = RestoreSession(folder.Path(), startWorld, startOptions, kExtent);
  EXPECT_EQ(result.start, SessionStart::Damaged);
  EXPECT_FALSE(result.reason.empty());
  // The file is moved, not copied: the old path must be free, and the text must be unchanged under
  // the new name.
  EXPECT_EQ(result.keptAs, DamagedSessionPath(folder.Path()));
  EXPECT_FALSE(std::filesystem::exists(SessionPath(folder.Path())));
  EXPECT_EQ(testing::ReadText(DamagedSessionPath(folder.Path())), damaged);
  EXPECT_EQ(startWorld.StreamTable.size(), 5u);
  EXPECT_EQ(startWorld.ParticleCount, 0);

  // The next exit saves a good session beside the kept one.
  ASSERT_TRUE(SaveSession(folder.Path(), startWorld, startOptions));
  EXPECT_EQ(ReadBytes(SessionPath(folder.Path())), Bytes(startWorld));
  EXPECT_EQ(testing::ReadText(DamagedSessionPath(folder.Path())), damaged);
}

TEST_F(SessionTest, EveryDamagedSessionIsKeptUpToTheBound) {
  const std::filesystem::path base = folder.Path();
  EXPECT_EQ(DamagedSessionPath(base, 1), base / "files" / "session.gam.bad1");
  EXPECT_EQ(DamagedSessionPath(base, 19), base / "files" / "session.gam.bad19");
  // A name freed by the player is taken again first; kept files are never replaced.
  for (int i = 0; i < kMaxDamagedSessions; ++i) {
    // The previous round moved its file away, so each round puts a new one in place. The numbered
    // text later shows which file ended up under which name.
    WriteText(SessionPath(base), "damaged " + std::to_string(i));
    const RestoreResult result = RestoreSession(base, startWorld, startOptions, kExtent);
    ASSERT_EQ(result.start, SessionStart::Damaged);
    // Index 0 is the plain ".bad" name and index 19 is ".bad19", which makes 20 names in all.
    EXPECT_EQ(result.keptAs, DamagedSessionPath(base, i));
  }
  // With only index 3 free, the next damaged file must go there and not to a new number past the
  // end.
  std::filesystem::remove(DamagedSessionPath(base, 3));
  WriteText(SessionPath(base), "damaged again");
  EXPECT_EQ(RestoreSession(base, startWorld, startOptions, kExtent).keptAs,
            DamagedSessionPath(base, 3));

  // Beyond the bound the oldest stay, and the newest stays in place, with the reason why.
  WriteText(SessionPath(base), "one too many");
  // All 20 names are taken again, so keptAs is empty and notKeptBecause carries the explanation.
  const RestoreResult full = RestoreSession(base, startWorld, startOptions, kExtent);
  EXPECT_EQ(full.start, SessionStart::Damaged);
  EXPECT_TRUE(full.keptAs.empty());
  EXPECT_NE(full.notKeptBecause.find("20 damaged sessions"), std::string::npos);
  EXPECT_EQ(testing::ReadText(SessionPath(base)), "one too many");
  EXPECT_EQ(testing::ReadText(DamagedSessionPath(base, 0)), "damaged 0");
  EXPECT_EQ(testing::ReadText(DamagedSessionPath(base, 3)), "damaged again");
  EXPECT_EQ(testing::ReadText(DamagedSessionPath(base, 19)), "damaged 19");
  EXPECT_FALSE(std::filesystem::exists(base / "files" / "session.gam.bad20"));
}

TEST_F(SessionTest, AFailedSaveOrDeleteNamesTheReasonAndKeepsTheFolder) {
  // A folder in the session file's place: it can be neither replaced nor deleted.
  std::filesystem::create_directories(SessionPath(folder.Path()) / "inside");
  // AutoSave picks the operation that fails: 1 tries to replace the folder, 0 tries to delete it.
  // The "inside" entry keeps the folder from being empty, which the second message depends on.
  startOptions.AutoSave = 1;
  EXPECT_EQ(SaveSession(folder.Path(), startWorld, startOptions).failure, "Is a directory");
  startOptions.AutoSave = 0;
  EXPECT_EQ(SaveSession(folder.Path(), startWorld, startOptions).failure, "Directory not empty");
  EXPECT_TRUE(std::filesystem::is_directory(SessionPath(folder.Path()) / "inside"));
}

TEST_F(SessionTest, AutoSaveOffLeavesNoSessionBehind) {
  startOptions.AutoSave = 1;
  ASSERT_TRUE(SaveSession(folder.Path(), startWorld, startOptions));
  // Without this check the later absence would prove nothing, as the file might never have been
  // written.
  ASSERT_TRUE(std::filesystem::exists(SessionPath(folder.Path())));
  startOptions.AutoSave = 0;
  EXPECT_TRUE(SaveSession(folder.Path(), startWorld, startOptions));
  EXPECT_FALSE(std::filesystem::exists(SessionPath(folder.Path())));
  EXPECT_EQ(RestoreSession(folder.Path(), startWorld, startOptions, kExtent).start,
            SessionStart::Fresh);
}

TEST_F(SessionTest, ListsTheGameFilesByName) {
  // A games folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(ListGames(folder.Path()).empty());
  const auto games = GamesFolder(folder.Path());
  std::filesystem::create_directory(games);
  WriteText(games / "first.gam", "");
  // The extension matches in either case, and the name keeps its own capitals without the
  // extension.
  WriteText(games / "Loud.GAM", "");
  WriteText(games / "notes.txt", "");
  WriteText(games / "old.gam.tmp", "");
  // A folder is not listed even when its name ends in ".gam".
  std::filesystem::create_directory(games / "folder.gam");
  std::vector<std::string> names = ListGames(folder.Path());
  // The test does not depend on the listing's order. Sorting by byte value puts "Loud" before
  // "first", since capitals come first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Loud", "first"}));
}

}  // namespace
}  // namespace grainbox
