// The settings file: key order, the window placement rule, hand edits and range checks.
#include "storage/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <limits>
#include <string>

#include "storage/ini_file.h"
#include "storage/option_keys.h"
#include "support/scratch_folder.h"
#include "world/particle_table.h"

namespace grainbox {
namespace {

using testing::ReadText;
using testing::ScratchFolder;
using testing::WriteText;

// Saves and loads the settings file in a scratch folder and checks it both as text and as options.
// Most tests write a text by hand or through SaveSettings, load it into fresh options and compare.
// The window's place reaches a save as a WindowPlacement, apart from the options, and so has rules
// of its own. The exact text of a first save is also the base for the expected text of a changed
// one. The last suite puts odd things at the file's path and follows them through reading,
// defaults and the next save. The grid size here goes into each load, where it bounds PMax.
constexpr int32_t kGridWidth = 1920;
constexpr int32_t kGridHeight = 1080;

// Neither maximised nor minimised, so its numbers are written. They differ from the defaults 400,
// 400, 680 and 600, so a placement read back must have come from a save.
const WindowPlacement kNormalWindow{10, 20, 700, 500, false, false};

class SettingsTest : public ::testing::Test {
 protected:
  // Starts from fresh options each time, so a key the file lacks shows its default and nothing
  // carries over from an earlier load.
  Options Load() {
    Options options;
    LoadSettings(path, options, kGridWidth, kGridHeight);
    return options;
  }

  // Must stay declared before `path`, whose initialiser uses it.
  ScratchFolder folder;
  std::filesystem::path path = folder / "grainbox.ini";
};

TEST(SettingsPathTest, ExecutableFolderAndNameWithIni) {
  const std::filesystem::path folder = std::filesystem::path("games") / "bin";
  EXPECT_EQ(SettingsPath(folder / "grainbox.exe"), folder / "grainbox.ini");
  EXPECT_EQ(SettingsPath(folder / "grainbox"), folder / "grainbox.ini");
}

TEST_F(SettingsTest, WithoutAFileEveryOptionHasItsDefault) {
  const Options options = Load();
  EXPECT_EQ(options.Left, 400);
  EXPECT_EQ(options.Top, 400);
  EXPECT_EQ(options.Width, 680);
  EXPECT_EQ(options.Height, 600);
  EXPECT_EQ(options.TimerInterval, 25);
  EXPECT_EQ(options.PMax, 1000000);
  EXPECT_EQ(options.ImageName, "Soldier");
  // The blanks on both sides belong to the value.
  EXPECT_EQ(options.CutName, "     All     ");
  EXPECT_EQ(options.CustomColor[15], 0);
}

// The key order and the defaults are the settings file's format: a first save with no settings
// file gives exactly this text.
constexpr std::string_view kDefaultSettingsFile =
    "[All]\n"
    "Left= 400\n"
    "Top= 400\n"
    "Width= 680\n"
    "Height= 600\n"
    "FileName=\n"
    "ImageName=Soldier\n"
    "CutName=     All     \n"
    "DrawName=Barrier\n"
    "FontName=Tahoma\n"
    "FontSize= 10\n"
    "FontAttr= 0\n"
    "BGColor= 0\n"
    "BGRBGColor= 0\n"
    "ShowStatus= 0\n"
    "PlaySounds= 1\n"
    "ActionMode= 801\n"
    "PlayGame= 1\n"
    "BGRBarrierColor= 255\n"
    "GameSpeed= 1\n"
    "TimerInterval= 25\n"
    "CustomCursors= 1\n"
    "AutoSave= 1\n"
    "AskConfirmation= 1\n"
    "Landscape= 1\n"
    "PMax= 1000000\n"
    "PenWidth= 10\n"
    "DrawWidth= 10\n"
    "EraseWidth= 50\n"
    "SpoutType= 0\n"
    "SpoutCloud= 0\n"
    "HalfSize= 1\n"
    "BSelection= 516\n"
    "CSelection= 0\n"
    "StartEmpty= 0\n"
    "ImportSize= 100\n"
    "AllowMixing= 1\n"
    "FullCount= 1\n"
    "SandColor= 9221330\n"
    "OilColor= 8421504\n"
    "WaterColor= 15453831\n"
    "SeedColor= 65280\n"
    "FireColor= 255\n"
    "SaltColor= 16777215\n"
    "LaserColor= 16711935\n"
    "CloudColor= 11920639\n"
    "VirusColor= 8388736\n"
    "\n"
    "[Custom]\n"
    "CustomColor00= 0\n"
    "CustomColor01= 0\n"
    "CustomColor02= 0\n"
    "CustomColor03= 0\n"
    "CustomColor04= 0\n"
    "CustomColor05= 0\n"
    "CustomColor06= 0\n"
    "CustomColor07= 0\n"
    "CustomColor08= 0\n"
    "CustomColor09= 0\n"
    "CustomColor10= 0\n"
    "CustomColor11= 0\n"
    "CustomColor12= 0\n"
    "CustomColor13= 0\n"
    "CustomColor14= 0\n"
    "CustomColor15= 0\n"
    "\n"
    "[Grainbox]\n"
    "ParallelMotion= 0\n";

TEST_F(SettingsTest, FirstSaveWithoutAFileWritesTheDefaultsInTheFileOrder) {
  const Options options = Load();
  // The four placement lines come from this argument and not from the options, so it has to repeat
  // the defaults to match the text.
  ASSERT_TRUE(SaveSettings(path, options, WindowPlacement{400, 400, 680, 600, false, false}));
  EXPECT_EQ(ReadText(path), kDefaultSettingsFile);
}

TEST_F(SettingsTest, SavedValuesKeepTheirPlacesAndReadBack) {
  Options saved;
  // The expected text below gets no Debug line: a save does not add that key.
  saved.Debug = 1;
  saved.FileName = "C:\\games\\a b.gam";
  saved.PMax = 1234;
  saved.GameSpeed = -3;
  saved.CutName = "Barriers";
  saved.ParallelMotion = 1;
  for (int i = 0; i < kCustomColourCount; ++i) saved.CustomColor[std::size_t(i)] = 1000 + i;
  ASSERT_TRUE(SaveSettings(path, saved, kNormalWindow));

  std::string expected(kDefaultSettingsFile);
  // Changes the first match only, so each searched line carries its old value: "Width= 680" cannot
  // hit PenWidth or EraseWidth. A failed ASSERT_NE leaves just the lambda, and the test goes on.
  const auto replace = [&](std::string_view line, std::string_view by) {
    const std::size_t at = expected.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    expected.replace(at, line.size(), by);
  };
  replace("Left= 400\n", "Left= 10\n");
  replace("Top= 400\n", "Top= 20\n");
  replace("Width= 680\n", "Width= 700\n");
  replace("Height= 600\n", "Height= 500\n");
  replace("FileName=\n", "FileName=C:\\games\\a b.gam\n");
  replace("CutName=     All     \n", "CutName=Barriers\n");
  // The blank after "=" is the place of the sign: 1 is written as "= 1" and -3 as "=-3".
  replace("GameSpeed= 1\n", "GameSpeed=-3\n");
  replace("PMax= 1000000\n", "PMax= 1234\n");
  replace("ParallelMotion= 0\n", "ParallelMotion= 1\n");
  for (int i = 0; i < kCustomColourCount; ++i) {
    // Two digits in the key: 3 gives CustomColor03 with the value 1003, 12 gives CustomColor12
    // with 1012.
    const std::string name = std::string("CustomColor") + (i < 10 ? "0" : "") + std::to_string(i);
    replace(name + "= 0\n", name + "= " + std::to_string(1000 + i) + "\n");
  }
  EXPECT_EQ(ReadText(path), expected);

  Options loaded = Load();
  EXPECT_EQ(loaded.Debug, 0);  // never read by LoadSettings
  // Debug and the placement differ by rule, not by error, so both sides are made equal before the
  // loop. The placement written was already checked in the text above.
  loaded.Debug = saved.Debug;
  loaded.Left = saved.Left = 10;
  loaded.Top = saved.Top = 20;
  loaded.Width = saved.Width = 700;
  loaded.Height = saved.Height = 500;
  // Goes through the key table, so a key added there is compared without a change here. `key.text`
  // is used for Text keys only; the other types go through NumberOption.
  for (const OptionKey& key : OptionKeys()) {
    if (key.type == OptionType::Text) {
      EXPECT_EQ(loaded.*key.text, saved.*key.text) << key.name;
    } else {
      EXPECT_EQ(NumberOption(loaded, key), NumberOption(saved, key)) << key.name;
    }
  }
}

TEST_F(SettingsTest, HandAddedDebugAndCommentsSurviveEverySave) {
  WriteText(path, "; my notes\n[All]\nDebug=1\nPMax= 5\n");
  EXPECT_EQ(ReadDebugFlag(path), 1);
  // The first save adds the keys the file lacks and the second finds them in place; neither may
  // move or change the lines written by hand.
  ASSERT_TRUE(SaveSettings(path, Load(), kNormalWindow));
  ASSERT_TRUE(SaveSettings(path, Load(), kNormalWindow));
  const std::string text = ReadText(path);
  // With position 0, rfind can match only at the very start of the text, so this tests what the
  // file begins with.
  EXPECT_EQ(text.rfind("; my notes\n[All]\nDebug=1\nPMax= 5\n", 0), 0u) << text;
  EXPECT_EQ(ReadDebugFlag(path), 1);
}

TEST_F(SettingsTest, DebugFlagIsZeroWithoutTheKey) {
  EXPECT_EQ(ReadDebugFlag(path), 0);
  ASSERT_TRUE(SaveSettings(path, Options(), kNormalWindow));
  EXPECT_EQ(ReadDebugFlag(path), 0);
  // The key is missing after the save, not written as 0.
  EXPECT_EQ(IniFile::Load(path).Get("All", "Debug"), std::nullopt);
}

TEST_F(SettingsTest, HandEditedValuesReadByTheNumberRule) {
  // Section and key names match in either case. &H1F is hexadecimal, 1 * 16 + 15 = 31, and &HFF is
  // 255. Quotes and blanks around a number do not count. "yes" holds no number and gives 0, not
  // the default 1, and 99999999999 stops at the largest int32_t.
  WriteText(path,
            "[all]\nfontsize=&H1F\nLEFT=\" 400\"\nTop=  -12  \nPlayGame=yes\n"
            "GameSpeed=99999999999\nWidth=-50\n[Custom]\nCustomColor03=&HFF\n");
  const Options options = Load();
  EXPECT_EQ(options.FontSize, 31);
  EXPECT_EQ(options.Left, 400);
  EXPECT_EQ(options.Top, -12);
  EXPECT_EQ(options.PlayGame, 0);
  EXPECT_EQ(options.GameSpeed, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(options.Width, -50);  // applied as read
  EXPECT_EQ(options.CustomColor[3], 255);
}

TEST_F(SettingsTest, CutNameAllReadsBackPadded) {
  // Only CutName's "All" gets its blanks back; a name such as Barriers is kept as written.
  WriteText(path, "[All]\nCutName=All\nDrawName=Barriers\n");
  Options options = Load();
  EXPECT_EQ(options.CutName, "     All     ");
  EXPECT_EQ(options.DrawName, "Barriers");
  ASSERT_TRUE(SaveSettings(path, options, kNormalWindow));
  EXPECT_EQ(Load().CutName, "     All     ");
}

TEST_F(SettingsTest, RangeChecksBoundCapacityAndTimer) {
  const struct {
    std::string pmax, timer;
    int32_t expectedPMax, expectedTimer;
  } cases[] = {
      {"99999999999", "0", CapacityCeiling(kGridWidth, kGridHeight), kMinTimerInterval},
      {"2000000", "-5", 2000000, kMinTimerInterval},
      {"-1", "9", -1, kMinTimerInterval},
      {"10", "10", 10, 10},
      {"500000", "1000", 500000, 1000},
  };
  // PMax is bounded from above only: the huge value comes down to the ceiling for this grid, while
  // 2000000 and even -1 pass. TimerInterval is bounded from below: 0, -5 and 9 become
  // kMinTimerInterval, while 10 and 1000 pass.
  for (const auto& c : cases) {
    WriteText(path, "[All]\nPMax=" + c.pmax + "\nTimerInterval=" + c.timer + "\n");
    const Options options = Load();
    EXPECT_EQ(options.PMax, c.expectedPMax) << c.pmax;
    EXPECT_EQ(options.TimerInterval, c.expectedTimer) << c.timer;
  }
}

TEST_F(SettingsTest, MaximisedOrMinimisedCloseKeepsThePreviousPlacement) {
  ASSERT_TRUE(SaveSettings(path, Options(), kNormalWindow));
  for (const bool maximised : {true, false}) {
    // One flag is set in each round, first maximised, then minimised. Windows puts a minimised
    // window at -32000, so saving these numbers would open the next start out of sight.
    const WindowPlacement window{-32000, -32000, 160, 28, maximised, !maximised};
    ASSERT_TRUE(SaveSettings(path, Options(), window));
    const Options options = Load();
    EXPECT_EQ(options.Left, 10);
    EXPECT_EQ(options.Top, 20);
    EXPECT_EQ(options.Width, 700);
    EXPECT_EQ(options.Height, 500);
  }
}

TEST_F(SettingsTest, MaximisedFirstCloseWritesNoPlacement) {
  ASSERT_TRUE(SaveSettings(path, Options(), WindowPlacement{1, 2, 3, 4, true, false}));
  const IniFile file = IniFile::Load(path);
  // The placement keys are left out altogether, so the load below falls back to the default 400.
  EXPECT_EQ(file.Get("All", "Left"), std::nullopt);
  EXPECT_EQ(file.Get("All", "Height"), std::nullopt);
  EXPECT_EQ(Load().Left, 400);
}

// What stands at the settings file's place, made in `path` (whose folder exists).
struct SettingsFileCase {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
  std::string problem;      // empty: the file is read
  std::string saveFailure;  // empty: the save at exit writes a regular file there
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the one from SettingsTest.
class SettingsFileReadTest : public SettingsTest,
                             public ::testing::WithParamInterface<SettingsFileCase> {};

TEST_P(SettingsFileReadTest, OnlyABoundedRegularFileIsRead) {
  const SettingsFileCase& c = GetParam();
  c.make(path);
  const SettingsFile read = ReadSettingsFile(path);
  EXPECT_EQ(read.problem, c.problem);
  Options options;
  ReadSettings(read.file, options, kGridWidth, kGridHeight);
  // Both values come from kKeys, Debug 1 and TimerInterval 70. A refused file must give the
  // defaults 0 and 25, so nothing of its content gets through.
  EXPECT_EQ(ReadDebugFlag(read.file), c.problem.empty() ? 1 : 0);
  EXPECT_EQ(options.TimerInterval, c.problem.empty() ? 70 : 25);
  // Loading by path must come to the same options as reading and applying in two steps.
  EXPECT_EQ(Load().TimerInterval, options.TimerInterval);

  // A file that was refused does not stop the save: a fifo, a link or a file too large gives way
  // to a regular file, and only the folder makes it fail.
  EXPECT_EQ(SaveSettings(path, options, kNormalWindow).failure, c.saveFailure);
  if (c.saveFailure.empty()) {
    // symlink_status does not follow links, so a link still standing here would fail even if it
    // led to a regular file. The save replaces the link and does not write through it.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
    // Parsed directly: the save may take a file at the bound beyond it.
    EXPECT_EQ(IniFile::Parse(ReadText(path)).Get("All", "Left"), "10");
  }
}

// `bytes` is the whole size and must not be below `end.size()`, or the unsigned subtraction wraps.
// The keys come after the blank lines, so they are found only if the file is read to its end.
void Fill(const std::filesystem::path& path, std::size_t bytes, std::string_view end) {
  std::string text(bytes - end.size(), '\n');
  text += end;
  WriteText(path, text);
}

constexpr std::string_view kKeys = "[All]\nDebug=1\nTimerInterval=70\n";
// Spells out the bound, 1024 * 1024, so it has to change together with kMaxIniFileBytes.
const std::string kTooLarge = "larger than 1048576 bytes";

// The fifo has no writer, so a plain open for reading would wait forever, and /dev/zero never
// ends. Both must be refused for their kind, before any reading by size.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileReadTest,
    ::testing::Values(
        SettingsFileCase{"AtTheBound",
                         [](const auto& path) { Fill(path, kMaxIniFileBytes, kKeys); }, "", ""},
        SettingsFileCase{"OneByteOver",
                         [](const auto& path) { Fill(path, kMaxIniFileBytes + 1, kKeys); },
                         kTooLarge, ""},
        // 200 MB without taking the disk: a sparse file.
        SettingsFileCase{"TwoHundredMegabytes",
                         [](const auto& path) {
                           WriteText(path, kKeys);
                           // The keys stay at the front and zeros follow, so a reader that took
                           // just the first part would find Debug=1 and fail the test.
                           std::filesystem::resize_file(path, 200'000'000);
                         },
                         kTooLarge, ""},
        SettingsFileCase{
            "Folder",
            [](const auto& path) { std::filesystem::create_directories(path / "inside"); },
            "Is a directory", "Is a directory"},
        SettingsFileCase{"Fifo", [](const auto& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
                         "not a regular file", ""},
        SettingsFileCase{
            "LinkToDevZero",
            [](const auto& path) { std::filesystem::create_symlink("/dev/zero", path); },
            "not a regular file", ""},
        SettingsFileCase{"LinkToARegularFile",
                         [](const auto& path) {
                           WriteText(path.parent_path() / "elsewhere.ini", kKeys);
                           // A relative target is looked up from the link's own folder, which is
                           // where elsewhere.ini was written.
                           std::filesystem::create_symlink("elsewhere.ini", path);
                         },
                         "", ""}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grainbox
