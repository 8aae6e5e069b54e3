// Where a copy keeps its files, and the first start of an installed copy.
#include "storage/program_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <vector>

#include "support/scratch_folder.h"

namespace grainbox {
namespace {

using testing::EntryNames;
using testing::ReadText;
using testing::ScratchFolder;
using testing::WriteText;

using Environment = std::map<std::string, std::string>;

// Tests where a copy puts its files and how a start prepares those places. The choice is tested
// with facts and an environment handed in, so the real variables play no part.
// InstalledSharedFolder and ProbeExecutableFolder then run on layouts made in a scratch root, the
// path found by the first going into the second. Last, PrepareProgramFolders fills a data folder
// from a shipped one and returns its problems, none when all went well. LookupIn captures the map
// by value, so the lookup stays valid after a temporary map passed in braces is gone.
EnvironmentLookup LookupIn(const Environment& environment) {
  return [environment](const char* name) -> std::optional<std::string> {
    const auto found = environment.find(name);
    // A variable that is not set gives nullopt and one set to nothing gives an empty string, so a
    // case can hold either.
    if (found == environment.end()) return std::nullopt;
    return found->second;
  };
}

struct FoldersCase {
  const char* name;
  // The rows give `writable` first, then `beneathInstall`.
  ExecutableFolderFacts facts;
  Environment environment;
  const char* settingsFile;
  const char* data;
  const char* shipped;
  // True in the rows where the data lies away from the program's folder, even if the settings file
  // had to stay beside it.
  bool installed;
  bool problem;
};

class ChooseProgramFoldersTest : public ::testing::TestWithParam<FoldersCase> {};

TEST_P(ChooseProgramFoldersTest, PlacesEachFile) {
  const FoldersCase& c = GetParam();
  // Both paths are the same for each row, so a different answer comes from the facts or the
  // environment alone.
  const ProgramFolders folders = ChooseProgramFolders(
      "/opt/gb/bin/grainbox", "/opt/gb/share/grainbox", c.facts, LookupIn(c.environment));
  EXPECT_EQ(folders.settingsFile, c.settingsFile);
  EXPECT_EQ(folders.data, c.data);
  EXPECT_EQ(folders.shipped, c.shipped);
  EXPECT_EQ(folders.installed, c.installed);
  EXPECT_EQ(!folders.problem.empty(), c.problem) << folders.problem;
}

// The XDG values share nothing with the defaults below HOME, so a result shows which source won:
// /cfg or /home/u/.config.
const Environment kHomeAndXdg = {
    {"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/dat"}};

// The empty first argument leaves the suite without a prefix, and the row's name becomes the
// test's name, so it must be unique and without blanks. Settings and data are placed separately:
// with XDG_DATA_HOME alone the data goes to /dat/grainbox, while the settings file finds no home,
// stays beside the program and causes a problem text.
INSTANTIATE_TEST_SUITE_P(
    , ChooseProgramFoldersTest,
    ::testing::Values(
        // A build folder keeps everything beside the program, whatever XDG says.
        FoldersCase{"WritableBuildFolderKeepsAllBeside",
                    {true, false},
                    kHomeAndXdg,
                    "/opt/gb/bin/grainbox.ini",
                    "/opt/gb/bin",
                    "/opt/gb/bin",
                    false,
                    false},
        FoldersCase{"ReadOnlyFolderUsesHomeDefaults",
                    {false, false},
                    {{"HOME", "/home/u"}},
                    "/home/u/.config/grainbox/grainbox.ini",
                    "/home/u/.local/share/grainbox",
                    "/opt/gb/share/grainbox",
                    true,
                    false},
        FoldersCase{"ReadOnlyFolderUsesXdgFolders",
                    {false, false},
                    kHomeAndXdg,
                    "/cfg/grainbox/grainbox.ini",
                    "/dat/grainbox",
                    "/opt/gb/share/grainbox",
                    true,
                    false},
        // Root may write to /usr/bin; the install's shared folder still marks an installed copy.
        FoldersCase{"WritableFolderBeneathAnInstall",
                    {true, true},
                    kHomeAndXdg,
                    "/cfg/grainbox/grainbox.ini",
                    "/dat/grainbox",
                    "/opt/gb/share/grainbox",
                    true,
                    false},
        FoldersCase{"RelativeAndEmptyXdgValuesAreIgnored",
                    {false, true},
                    {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", ""}},
                    "/home/u/.config/grainbox/grainbox.ini",
                    "/home/u/.local/share/grainbox",
                    "/opt/gb/share/grainbox",
                    true,
                    false},
        FoldersCase{"WithoutAnyHomeTheFilesStayBeside",
                    {false, true},
                    {{"HOME", "relative"}, {"XDG_CONFIG_HOME", ""}},
                    "/opt/gb/bin/grainbox.ini",
                    "/opt/gb/bin",
                    "/opt/gb/share/grainbox",
                    false,
                    true},
        FoldersCase{"AnXdgDataFolderWithoutHome",
                    {false, true},
                    {{"XDG_DATA_HOME", "/dat"}},
                    "/opt/gb/bin/grainbox.ini",
                    "/dat/grainbox",
                    "/opt/gb/share/grainbox",
                    true,
                    true}),
    [](const auto& row) { return std::string(row.param.name); });

// Only the file takes the executable's name, the folder stays grainbox: /usr/bin/sand gives
// grainbox/sand.ini. Copies under different names thus share the folder but not the settings.
TEST(ProgramFoldersTest, TheSettingsFileIsNamedAfterTheProgram) {
  const ProgramFolders folders = ChooseProgramFolders("/usr/bin/sand", "/usr/share/grainbox",
                                                      {false, true}, LookupIn({{"HOME", "/h"}}));
  EXPECT_EQ(folders.settingsFile, "/h/.config/grainbox/sand.ini");
}

// An install is told by its shared folder beside the executable's folder: Debian's games layout
// or the general one, each folder given below the scratch root.
struct LayoutCase {
  const char* name;
  const char* executable;
  std::vector<const char*> folders;  // made below the root
  const char* shared;                // the shared folder found
  // Whether the folder in `shared` is really there; the path alone does not tell, as it is named
  // either way.
  bool beneathInstall;
};

class InstalledSharedFolderTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(InstalledSharedFolderTest, FindsTheLayoutsSharedFolder) {
  const LayoutCase& c = GetParam();
  ScratchFolder root;
  for (const char* folder : c.folders) std::filesystem::create_directories(root / folder);
  // Only the folders are made, never a file at this path, so both functions must answer without
  // the program being there.
  const std::filesystem::path executable = root / c.executable;
  const std::filesystem::path shared = InstalledSharedFolder(executable);
  EXPECT_EQ(shared, root / c.shared);
  const ExecutableFolderFacts facts = ProbeExecutableFolder(executable, shared);
  EXPECT_EQ(facts.beneathInstall, c.beneathInstall);
  // Expected in the install rows too: being writable does not make a folder a build folder.
  EXPECT_TRUE(facts.writable);
}

// In the last row the program's folder is build/release, so the search goes to build/share. That
// folder exists but holds no grainbox folder, which shows that a bare share folder does not make
// an install.
INSTANTIATE_TEST_SUITE_P(
    , InstalledSharedFolderTest,
    ::testing::Values(
        LayoutCase{"GamesBesideShareGames",
                   "usr/games/grainbox",
                   {"usr/games", "usr/share/games/grainbox"},
                   "usr/share/games/grainbox",
                   true},
        LayoutCase{"BinBesideShare",
                   "usr/bin/grainbox",
                   {"usr/bin", "usr/share/grainbox"},
                   "usr/share/grainbox",
                   true},
        // Both present: Debian's layout for games is taken.
        LayoutCase{"BothLayoutsPreferGames",
                   "usr/games/grainbox",
                   {"usr/games", "usr/share/grainbox", "usr/share/games/grainbox"},
                   "usr/share/games/grainbox",
                   true},
        // A build folder has neither: the games layout's folder is named, and found missing.
        LayoutCase{"NeitherIsNoInstall",
                   "build/release/grainbox",
                   {"build/release", "build/share"},
                   "build/share/games/grainbox",
                   false}),
    [](const auto& row) { return std::string(row.param.name); });

// An installed copy before its first start: the shipped pictures are there, while nothing below
// "home" exists yet. Tests change `folders` or the disk first and then call PrepareProgramFolders.
class PrepareProgramFoldersTest : public ::testing::Test {
 protected:
  PrepareProgramFoldersTest() {
    std::filesystem::create_directories(root / "share/images/sub");
    WriteText(root / "share/images/tree.bmp", "tree");
    WriteText(root / "share/images/house.png", "house");
    // The link leads to a real picture, so a copy that followed links would show up as an extra
    // link.bmp.
    std::filesystem::create_symlink(root / "share/images/tree.bmp", root / "share/images/link.bmp");
    folders.settingsFile = root / "home/.config/grainbox/grainbox.ini";
    folders.data = root / "home/.local/share/grainbox";
    folders.shipped = root / "share";
    folders.installed = true;
  }

  ScratchFolder root;
  ProgramFolders folders;
};

TEST_F(PrepareProgramFoldersTest, TheFirstStartCopiesTheShippedPictures) {
  EXPECT_TRUE(PrepareProgramFolders(folders).empty());
  EXPECT_TRUE(std::filesystem::is_directory(folders.settingsFile.parent_path()));
  // A single entry also means that no work folder, such as images.seeding, is left beside the
  // result.
  EXPECT_EQ(EntryNames(folders.data), std::vector<std::string>{"images"});
  // Regular files only: neither the subfolder nor the link is copied.
  EXPECT_EQ(EntryNames(folders.data / "images"),
            (std::vector<std::string>{"house.png", "tree.bmp"}));
  EXPECT_EQ(ReadText(folders.data / "images/tree.bmp"), "tree");
  // Folders made for the user are the user's alone.
  for (const char* made : {"home", "home/.config", "home/.local/share/grainbox"}) {
    struct stat info {};
    ASSERT_EQ(stat((root / made).c_str(), &info), 0) << made;
    // The mask drops the file type and keeps the permission bits. The folders made on the way must
    // have 0700 as well as the last one.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
  }
}

TEST_F(PrepareProgramFoldersTest, APictureFolderThatIsThereIsLeftAlone) {
  ASSERT_TRUE(PrepareProgramFolders(folders).empty());
  // Stands for a user who deletes a shipped picture: if the folder were filled again at the next
  // start, house.png would come back.
  std::filesystem::remove(folders.data / "images/house.png");
  EXPECT_TRUE(PrepareProgramFolders(folders).empty());
  EXPECT_EQ(EntryNames(folders.data / "images"), std::vector<std::string>{"tree.bmp"});

  // Nor is a link in its place, even one that leads nowhere.
  std::filesystem::remove_all(folders.data / "images");
  // The target is missing, so a check that follows links would take the place for free. Only a
  // look at the link itself shows that it is taken.
  std::filesystem::create_symlink(root / "nowhere", folders.data / "images");
  EXPECT_TRUE(PrepareProgramFolders(folders).empty());
  EXPECT_TRUE(std::filesystem::is_symlink(folders.data / "images"));
  EXPECT_FALSE(std::filesystem::exists(root / "nowhere"));
}

// The half copy lies under the work name and `images` does not exist yet, so the next start still
// sees a first start. The leftover must be cleared and not reused, or half.png would end up among
// the pictures.
TEST_F(PrepareProgramFoldersTest, ACopyCutShortIsDoneAgain) {
  std::filesystem::create_directories(folders.data / "images.seeding");
  WriteText(folders.data / "images.seeding/half.png", "ha");
  EXPECT_TRUE(PrepareProgramFolders(folders).empty());
  EXPECT_EQ(EntryNames(folders.data), std::vector<std::string>{"images"});
  EXPECT_EQ(EntryNames(folders.data / "images"),
            (std::vector<std::string>{"house.png", "tree.bmp"}));
}

TEST_F(PrepareProgramFoldersTest, MissingShippedPicturesAreToldAndLeaveNoFolder) {
  folders.shipped = root / "elsewhere";
  const std::vector<std::string> problems = PrepareProgramFolders(folders);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("elsewhere/images"), std::string::npos) << problems[0];
  // Not even an empty `images` may stay: a picture folder that is there is left alone, so a later
  // start would never fill it.
  EXPECT_TRUE(EntryNames(folders.data).empty());
}

TEST_F(PrepareProgramFoldersTest, ACopyBesideItselfIsNotSeeded) {
  folders.installed = false;
  folders.data = root / "share";
  folders.settingsFile = root / "share/grainbox.ini";
  // Data and shipped are now one folder with no pictures. An attempt to seed would have to report
  // a problem or leave an entry, and neither is allowed.
  std::filesystem::remove_all(root / "share/images");
  EXPECT_TRUE(PrepareProgramFolders(folders).empty());
  EXPECT_EQ(EntryNames(root / "share"), std::vector<std::string>{});
}

TEST_F(PrepareProgramFoldersTest, AFileInTheDataFolderPlaceIsTold) {
  std::filesystem::create_directories(root / "home/.local/share");
  WriteText(folders.data, "not a folder");
  const std::vector<std::string> problems = PrepareProgramFolders(folders);
  // The number of problems is left open, since one failure may lead to others; only the first
  // one's text is checked.
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems[0].find("could not make the folder"), std::string::npos) << problems[0];
  EXPECT_EQ(ReadText(folders.data), "not a folder");
}

}  // namespace
}  // namespace grainbox
