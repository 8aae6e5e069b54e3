// The settings file: key order, the window placement rule, hand edits and range checks.
#include "storage/settings.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "scratch_folder.h"
#include "storage/ini_file.h"
#include "world/particle_table.h"

namespace grainbox {
namespace {

using testing::ReadText;
using testing::ScratchFolder;
using testing::WriteText;

constexpr int32_t kGridWidth = 1920;
constexpr int32_t kGridHeight = 1080;

const WindowPlacement kNormalWindow{10, 20, 700, 500, false, false};

class SettingsTest : public ::testing::Test {
 protected:
  Options Load() {
    Options options;
    LoadSettings(path_, options, kGridWidth, kGridHeight);
    return options;
  }

  ScratchFolder folder_;
  std::filesystem::path path_ = folder_ / "grainbox.ini";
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
  EXPECT_EQ(options.CutName, "     All     ");
  EXPECT_EQ(options.CustomColor[15], 0);
}

TEST_F(SettingsTest, SavedFileHoldsEveryKeyButDebugInTableOrderAndReadsBack) {
  Options saved;
  saved.Debug = 1;
  saved.FileName = "C:\\games\\a b.gam";
  saved.PMax = 1234;
  saved.GameSpeed = -3;
  saved.CutName = "Barriers";
  for (int i = 0; i < kCustomColourCount; ++i) saved.CustomColor[std::size_t(i)] = 1000 + i;
  ASSERT_TRUE(SaveSettings(path_, saved, kNormalWindow));

  std::string expected = "[All]\n";
  for (const OptionKey& key : OptionKeys()) {
    if (key.name == "Debug" || key.section != "All") continue;
    expected += std::string(key.name) + "=";
    if (key.name == "Left")
      expected += " 10";
    else if (key.name == "Top")
      expected += " 20";
    else if (key.name == "Width")
      expected += " 700";
    else if (key.name == "Height")
      expected += " 500";
    else if (key.type == OptionType::Text)
      expected += saved.*key.text;
    else
      expected +=
          (NumberOption(saved, key) < 0 ? "" : " ") + std::to_string(NumberOption(saved, key));
    expected += "\n";
  }
  expected += "\n[Custom]\n";
  for (int i = 0; i < kCustomColourCount; ++i) {
    expected += "CustomColor" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "= " +
                std::to_string(1000 + i) + "\n";
  }
  EXPECT_EQ(ReadText(path_), expected);

  Options loaded = Load();
  EXPECT_EQ(loaded.Debug, 0);  // never read by LoadSettings
  loaded.Debug = saved.Debug;
  loaded.Left = saved.Left = 10;
  loaded.Top = saved.Top = 20;
  loaded.Width = saved.Width = 700;
  loaded.Height = saved.Height = 500;
  for (const OptionKey& key : OptionKeys()) {
    if (key.type == OptionType::Text) {
      EXPECT_EQ(loaded.*key.text, saved.*key.text) << key.name;
    } else {
      EXPECT_EQ(NumberOption(loaded, key), NumberOption(saved, key)) << key.name;
    }
  }
}

TEST_F(SettingsTest, HandAddedDebugAndCommentsSurviveEverySave) {
  WriteText(path_, "; my notes\n[All]\nDebug=1\nPMax= 5\n");
  EXPECT_EQ(ReadDebugFlag(path_), 1);
  ASSERT_TRUE(SaveSettings(path_, Load(), kNormalWindow));
  ASSERT_TRUE(SaveSettings(path_, Load(), kNormalWindow));
  const std::string text = ReadText(path_);
  EXPECT_EQ(text.rfind("; my notes\n[All]\nDebug=1\nPMax= 5\n", 0), 0u) << text;
  EXPECT_EQ(ReadDebugFlag(path_), 1);
}

TEST_F(SettingsTest, DebugFlagIsZeroWithoutTheKey) {
  EXPECT_EQ(ReadDebugFlag(path_), 0);
  ASSERT_TRUE(SaveSettings(path_, Options(), kNormalWindow));
  EXPECT_EQ(ReadDebugFlag(path_), 0);
  EXPECT_EQ(IniFile::Load(path_).Get("All", "Debug"), std::nullopt);
}

TEST_F(SettingsTest, HandEditedValuesReadByTheNumberRule) {
  WriteText(path_,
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
  WriteText(path_, "[All]\nCutName=All\nDrawName=Barriers\n");
  Options options = Load();
  EXPECT_EQ(options.CutName, "     All     ");
  EXPECT_EQ(options.DrawName, "Barriers");
  ASSERT_TRUE(SaveSettings(path_, options, kNormalWindow));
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
  for (const auto& c : cases) {
    WriteText(path_, "[All]\nPMax=" + c.pmax + "\nTimerInterval=" + c.timer + "\n");
    const Options options = Load();
    EXPECT_EQ(options.PMax, c.expectedPMax) << c.pmax;
    EXPECT_EQ(options.TimerInterval, c.expectedTimer) << c.timer;
  }
}

TEST_F(SettingsTest, MaximisedOrMinimisedCloseKeepsThePreviousPlacement) {
  ASSERT_TRUE(SaveSettings(path_, Options(), kNormalWindow));
  for (const bool maximized : {true, false}) {
    const WindowPlacement window{-32000, -32000, 160, 28, maximized, !maximized};
    ASSERT_TRUE(SaveSettings(path_, Options(), window));
    const Options options = Load();
    EXPECT_EQ(options.Left, 10);
    EXPECT_EQ(options.Top, 20);
    EXPECT_EQ(options.Width, 700);
    EXPECT_EQ(options.Height, 500);
  }
}

TEST_F(SettingsTest, MaximisedFirstCloseWritesNoPlacement) {
  ASSERT_TRUE(SaveSettings(path_, Options(), WindowPlacement{1, 2, 3, 4, true, false}));
  const IniFile file = IniFile::Load(path_);
  EXPECT_EQ(file.Get("All", "Left"), std::nullopt);
  EXPECT_EQ(file.Get("All", "Height"), std::nullopt);
  EXPECT_EQ(Load().Left, 400);
}

}  // namespace
}  // namespace grainbox
