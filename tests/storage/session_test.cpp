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

constexpr ClientExtent kExtent{680, 600, false};

std::vector<unsigned char> Bytes(const World& world) {
  MemorySink sink;
  EXPECT_TRUE(WriteGame(sink, world));
  return std::move(sink.Bytes());
}

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    std::filesystem::create_directory(folder_ / "files");
    BuildKindTables(world_, options_);
  }

  ScratchFolder folder_;
  Options options_;
  World world_{300, 200, 0};
};

TEST_F(SessionTest, PathsUseThePlatformSeparator) {
  EXPECT_EQ(SessionPath(folder_.Path()), folder_.Path() / "files" / "session.gam");
  EXPECT_EQ(DamagedSessionPath(folder_.Path()), folder_.Path() / "files" / "session.gam.bad");
  EXPECT_EQ(ListedGamePath(folder_.Path(), "my game"), folder_.Path() / "games" / "my game.gam");
}

TEST_F(SessionTest, WithoutASessionTheGameStartsFresh) {
  for (const int32_t startEmpty : {0, 1}) {
    options_.StartEmpty = startEmpty;
    options_.PMax = 1234;
    World world(300, 200, 0);
    const RestoreResult result = RestoreSession(folder_.Path(), world, options_, kExtent);
    EXPECT_EQ(result.start, SessionStart::Fresh);
    EXPECT_EQ(world.ParticleTable.Capacity(), 1234);
    EXPECT_EQ(world.StreamTable.size(), startEmpty ? 1u : 5u);
    EXPECT_EQ(world.BarrierTable.size(), startEmpty ? 1u : 5u);
    EXPECT_EQ(std::count(world.CellGrid.begin(), world.CellGrid.end(), CellBarrier) > 0,
              startEmpty == 0);
  }
}

TEST_F(SessionTest, ASessionIsRestoredAsSavedWithItsCapacity) {
  Options saved;
  World world = SampleWorld(saved, 300, 200);
  saved.AutoSave = 1;
  ASSERT_TRUE(SaveSession(folder_.Path(), world, saved));

  options_.PMax = 99;
  options_.StartEmpty = 0;
  const RestoreResult result = RestoreSession(folder_.Path(), world_, options_, kExtent);
  EXPECT_EQ(result.start, SessionStart::Restored);
  EXPECT_EQ(options_.PMax, 500);
  // No default barriers or streams on top of the restored ones.
  EXPECT_EQ(Bytes(world_), Bytes(world));
}

TEST_F(SessionTest, ADamagedSessionIsKeptAsideAndTheGameStartsFresh) {
  const std::string damaged = "not a game, but something the user had";
  WriteText(SessionPath(folder_.Path()), damaged);
  const RestoreResult result = RestoreSession(folder_.Path(), world_, options_, kExtent);
  EXPECT_EQ(result.start, SessionStart::Damaged);
  EXPECT_FALSE(result.reason.empty());
  EXPECT_TRUE(result.keptDamaged);
  EXPECT_FALSE(std::filesystem::exists(SessionPath(folder_.Path())));
  EXPECT_EQ(testing::ReadText(DamagedSessionPath(folder_.Path())), damaged);
  EXPECT_EQ(world_.StreamTable.size(), 5u);
  EXPECT_EQ(world_.ParticleCount, 0);

  // The next exit saves a good session beside the kept one.
  ASSERT_TRUE(SaveSession(folder_.Path(), world_, options_));
  EXPECT_EQ(ReadBytes(SessionPath(folder_.Path())), Bytes(world_));
  EXPECT_EQ(testing::ReadText(DamagedSessionPath(folder_.Path())), damaged);
}

TEST_F(SessionTest, AutoSaveOffLeavesNoSessionBehind) {
  options_.AutoSave = 1;
  ASSERT_TRUE(SaveSession(folder_.Path(), world_, options_));
  ASSERT_TRUE(std::filesystem::exists(SessionPath(folder_.Path())));
  options_.AutoSave = 0;
  EXPECT_TRUE(SaveSession(folder_.Path(), world_, options_));
  EXPECT_FALSE(std::filesystem::exists(SessionPath(folder_.Path())));
  EXPECT_EQ(RestoreSession(folder_.Path(), world_, options_, kExtent).start, SessionStart::Fresh);
}

TEST_F(SessionTest, ListsTheGameFilesByName) {
  EXPECT_TRUE(ListGames(folder_.Path()).empty());
  const auto games = GamesFolder(folder_.Path());
  std::filesystem::create_directory(games);
  WriteText(games / "first.gam", "");
  WriteText(games / "Loud.GAM", "");
  WriteText(games / "notes.txt", "");
  WriteText(games / "old.gam.tmp", "");
  std::filesystem::create_directory(games / "folder.gam");
  std::vector<std::string> names = ListGames(folder_.Path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Loud", "first"}));
}

}  // namespace
}  // namespace grainbox
