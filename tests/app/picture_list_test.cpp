// The picture toolbar's list: which files of the images folder it takes, and what a button is made
// from.
#include "app/picture_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace grainbox {
namespace {

using testing::ScratchFolder;
using testing::WriteText;

// Builds small images folders on disk and checks which paths the listing returns and how many
// buttons come of them. The listing is compared after sorting, so these tests do not depend on the
// order in which the folder is read.
std::vector<std::string> Sorted(std::vector<std::string> paths) {
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(PictureListTest, EveryFileOfTheFolderAndNothingElse) {
  ScratchFolder folder;
  const std::filesystem::path images = folder / "images";
  std::filesystem::create_directories(images / "sub.png");  // a folder is no picture
  WriteText(images / "sub.png" / "inside.png", "below the folder: not listed");
  WriteText(images / "b.png", "not decodable, but a file: it gets a button");
  WriteText(images / "a.txt", "any name");
  // A link to a file is listed under its own path, while a link whose target does not exist is
  // left out.
  std::filesystem::create_symlink(images / "b.png", images / "link.png");
  std::filesystem::create_symlink(images / "gone.png", images / "dangling.png");
  EXPECT_EQ(Sorted(ListPictureFiles(folder.Path())),
            (std::vector<std::string>{(images / "a.txt").string(), (images / "b.png").string(),
                                      (images / "link.png").string()}));
}

TEST(PictureListTest, NoFolderGivesNoPictures) {
  ScratchFolder folder;
  // A missing images folder, a plain file of that name and a missing parent all give an empty
  // list, not an error.
  EXPECT_TRUE(ListPictureFiles(folder.Path()).empty());
  WriteText(folder / "images", "a file where the folder should be");
  EXPECT_TRUE(ListPictureFiles(folder.Path()).empty());
  EXPECT_TRUE(ListPictureFiles(folder / "nowhere").empty());
}

TEST(PictureListTest, AFullerFolderGivesOneButtonPerPictureCommand) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder / "images");
  // The loop runs up to and including the limit, so there is one file too many.
  for (std::size_t i = 0; i <= kMaxPictureButtons; ++i) {
    WriteText(folder / "images" / ("p" + std::to_string(i) + ".png"), "");
  }
  const std::vector<std::string> paths = ListPictureFiles(folder.Path());
  ASSERT_EQ(paths.size(), kMaxPictureButtons);
  // The set drops duplicates, so an equal size proves that no path was listed twice.
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), kMaxPictureButtons);
  const std::vector<PictureButton> buttons = PictureButtons(paths);
  EXPECT_EQ(buttons.back().id, CmdPicturesLast);
  EXPECT_TRUE(IsPictureCommand(buttons.back().id));
}

}  // namespace
}  // namespace grainbox
