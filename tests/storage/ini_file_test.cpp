// The INI file: the profile-function reading rules, edits in place, and safe saving.
#include "storage/ini_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scratch_folder.h"

namespace grainbox {
namespace {

using testing::ReadText;
using testing::ScratchFolder;
using testing::WriteText;

// Runs IniFile on text in memory through Parse, Get, Set and Text, then on disk through Save and
// Load inside a ScratchFolder. Get returns an optional, so a missing key and a key with an empty
// value stay apart. Edits are checked against the whole text, because a changed comment, blank
// line or line ending matters as much as a wrong value. GetMany and SetMany are held to the
// results of the single-key calls.
TEST(IniFileTest, ReadsValuesTheWayTheProfileFunctionsDo) {
  const IniFile file = IniFile::Parse(
      "; a comment=not a key\n"
      "Stray=before any section\n"
      "[All]\n"
      "  Left =  400  \n"
      "Quoted=\"  padded  \"\n"
      "Single='x'\n"
      "Mismatched=\"x'\n"
      "Lone=\"\n"
      "Empty=\n"
      "Equals=a=b\n"
      "Left=second occurrence\n"
      "NoEquals\n"
      "[ custom ]\n"
      "Key=other section\n"
      "[all]\n"
      "Late=a second section of the same name is never read\n");
  EXPECT_EQ(file.Get("All", "Left"), "400");
  // Section and key names match in any case, and the first of several equal keys wins: 400, not
  // "second occurrence".
  EXPECT_EQ(file.Get("ALL", "left"), "400");
  EXPECT_EQ(file.Get("All", "Quoted"), "  padded  ");
  EXPECT_EQ(file.Get("All", "Single"), "x");
  // Quotes come off only as a matching pair, so this value keeps both its ends, and a lone quote
  // cannot pair with itself.
  EXPECT_EQ(file.Get("All", "Mismatched"), "\"x'");
  EXPECT_EQ(file.Get("All", "Lone"), "\"");
  EXPECT_EQ(file.Get("All", "Empty"), "");
  EXPECT_EQ(file.Get("All", "Equals"), "a=b");
  EXPECT_EQ(file.Get("Custom", "Key"), "other section");
  EXPECT_EQ(file.Get("All", "Key"), std::nullopt);
  EXPECT_EQ(file.Get("All", "NoEquals"), std::nullopt);
  EXPECT_EQ(file.Get("All", "Stray"), std::nullopt);
  EXPECT_EQ(file.Get("All", "; a comment"), std::nullopt);
  // The first [All] section hides the later [all], so a key that stands only there counts as
  // missing.
  EXPECT_EQ(file.Get("All", "Late"), std::nullopt);
  EXPECT_EQ(file.Get("Missing", "Left"), std::nullopt);
}

TEST(IniFileTest, ReadsAtMost259Characters) {
  const std::string longValue = std::string(258, 'a') + "\xC3\xA9" + "zzz";  // 'é' is two bytes
  const IniFile file = IniFile::Parse("[All]\nName=" + longValue + "\n");
  // The limit counts characters, not bytes: 258 + 1 = 259 characters take 260 bytes, and a cut at
  // 259 bytes would split the é.
  EXPECT_EQ(file.Get("All", "Name"), std::string(258, 'a') + "\xC3\xA9");
}

TEST(IniFileTest, WritingChangesOnlyTheKeysLineAndKeepsEverythingElse) {
  const std::string original =
      "; kept comment\r\n"
      "[All]\r\n"
      "Debug=1\r\n"
      "left=1\r\n"
      "odd line without equals\r\n"
      "\r\n"
      "[Custom]\r\n"
      "CustomColor00=5";  // no line ending at the end of the file
  IniFile file = IniFile::Parse(original);
  // The line takes the caller's spelling, so left becomes Left, and the value keeps its leading
  // blank.
  file.Set("ALL", "Left", " 400");
  // A new key goes after the section's last line that is not blank, which keeps the gap before
  // [Custom].
  file.Set("All", "Top", " 12");
  // The last line has no ending and must get \r\n first, or the new key would run on from the
  // value 5.
  file.Set("custom", "CustomColor01", " 7");
  file.Set("New", "Key", "value");
  EXPECT_EQ(file.Text(),
            "; kept comment\r\n"
            "[All]\r\n"
            "Debug=1\r\n"
            "Left= 400\r\n"
            "odd line without equals\r\n"
            "Top= 12\r\n"
            "\r\n"
            "[Custom]\r\n"
            "CustomColor00=5\r\n"
            "CustomColor01= 7\r\n"
            "\r\n"
            "[New]\r\n"
            "Key=value\r\n");
}

TEST(IniFileTest, AValueCannotAddLines) {
  IniFile file;
  file.Set("All", "FileName", "a.gam\nDebug=1");
  EXPECT_EQ(file.Get("All", "FileName"), "a.gam");
  EXPECT_EQ(file.Get("All", "Debug"), std::nullopt);
}

TEST(IniFileTest, ManyAtOnceIsOneByOne) {
  const std::vector<std::string_view> keys = {"Left", "top", "LEFT", "Missing", "Width"};
  // ADDED must find the line that Added made earlier in the same call, and its value ends at the
  // line break.
  const std::vector<IniFile::Entry> entries = {
      {"Left", " 1"}, {"Added", "a"}, {"top", " 2"}, {"ADDED", "b\nDebug=1"}, {"Other", "c"}};
  for (const std::string_view text :
       {"", "[All]", "[All]\r\nLeft=9\r\nLeft=8\r\n\r\n[Custom]\r\nTop=7\r\n",
        "; notes\n[all]\nTOP = 5\n\n\n[All]\nWidth=3\n", "[Custom]\nLeft=1"}) {
    IniFile many = IniFile::Parse(text);
    const auto values = many.GetMany("All", keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(values[i], many.Get("All", keys[i])) << text << " " << keys[i];
    }
    IniFile oneByOne = many;
    many.SetMany("All", entries);
    for (const IniFile::Entry& entry : entries) oneByOne.Set("All", entry.key, entry.value);
    EXPECT_EQ(many.Text(), oneByOne.Text()) << text;
  }
}

TEST(IniFileTest, SavingCreatesTheFileAndLeavesNoTemporaryFile) {
  ScratchFolder folder;
  const auto path = folder / "grainbox.ini";
  EXPECT_EQ(IniFile::Load(path).Text(), "");
  IniFile file;
  file.Set("All", "Left", " 400");
  ASSERT_TRUE(file.Save(path));
  // An empty file has no line ending to follow, so new lines end in \n, and no blank line precedes
  // the first section.
  EXPECT_EQ(ReadText(path), "[All]\nLeft= 400\n");
  EXPECT_EQ(IniFile::Load(path).Get("All", "Left"), "400");
  EXPECT_EQ(testing::EntryNames(folder.Path()), std::vector<std::string>{"grainbox.ini"});
}

TEST(IniFileTest, AFailedSaveKeepsTheOldFile) {
  ScratchFolder folder;
  IniFile file;
  file.Set("All", "Left", " 1");
  EXPECT_FALSE(file.Save(folder / "missing-folder" / "grainbox.ini"));
  // A folder in the file's place cannot be replaced: the save fails and takes nothing with it.
  std::filesystem::create_directory(folder / "taken.ini");
  WriteText(folder / "taken.ini" / "inside", "kept");
  // The failure is the system's text for EISDIR, so the reason reaches the caller unchanged.
  EXPECT_EQ(file.Save(folder / "taken.ini").failure, "Is a directory");
  EXPECT_EQ(ReadText(folder / "taken.ini" / "inside"), "kept");
  EXPECT_EQ(testing::EntryNames(folder.Path()), std::vector<std::string>{"taken.ini"});
}

}  // namespace
}  // namespace grainbox
