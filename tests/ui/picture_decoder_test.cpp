// Picture import from real files: placement and size rounding, transparency, the overhang, and
// hostile files (empty, truncated, a folder, a pipe, a decompression bomb, a huge scale, an SVG
// that refers to other files), each of which either stamps or shows the "Import Image" message
// without waiting on anything.
#include "ui/picture_decoder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/fake_shell.h"
#include "app/mouse_modes.h"
#include "support/scratch_folder.h"
#include "world/emission.h"

namespace grainbox::testing {
namespace {

// Writes picture files into a scratch folder, imports them with ImportImage or decodes them
// directly with LoadScaledImage and LoadImageIcon, and checks the cells and pixels that result.
// The fixture gives the fake shell a loader that calls the real decoder, so an import runs from
// file to grid. The shell records messages in its calls list, which tests compare with this text
// or expect to be empty. Each test has a fresh fixture, but within one test the grid, the options
// and the call list carry over from import to import, so loops clear the list before each file.
constexpr const char* kMessage =
    "Message Import Image: Invalid image. One or both image dimensions is zero!";

// Holds a cleared 700 x 500 playfield, so the imported cells that the helpers find come from the
// test's own imports. The import size is left at its default, which the first test shows to be one
// cell per pixel.
class ImageImport : public ::testing::Test {
 protected:
  ImageImport() : game(700, 500, "/nonexistent-base", "/nonexistent-base/grainbox.ini") {
    game.options.PMax = 1000;
    ClearPlayfield(game.world, game.options);
    // The decoder the window gives the mouse modes.
    shell.pictureLoader = [](const std::filesystem::path& path, float scale) {
      return std::make_unique<ScaledImage>(LoadScaledImage(path, scale));
    };
  }

  // The file format follows from the extension in the name. A failed save marks the test as failed
  // but does not stop it, and the path is returned all the same.
  std::string Save(const QImage& image, const std::string& name) {
    const std::filesystem::path path = folder / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
    return path.string();
  }
  static QImage Filled(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
  }
  // The columns and playfield rows holding imported cells: left, top, right, bottom.
  std::array<int32_t, 4> ImportedBounds() const {
    // Starts with the limits reversed so that the first imported cell sets all four. With no
    // imported cell these start values come back, which is no valid rectangle. Right and bottom
    // are inclusive.
    std::array<int32_t, 4> b{INT32_MAX, INT32_MAX, -1, -1};
    for (int32_t y = 0; y < game.world.Height(); ++y) {
      for (int32_t x = 0; x < game.world.Width(); ++x) {
        if (game.world.CellAt(x, y) != CellImported) continue;
        b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
      }
    }
    return b;
  }
  int64_t ImportedCount() const {
    return std::count(game.world.CellGrid.begin(), game.world.CellGrid.end(), CellImported);
  }

  Game game;
  FakeShell shell;
  ScratchFolder folder;
};

// The click is in window coordinates, the result in playfield rows: y 400 is row 220. The picture
// is centred on the click, so columns start at 300 - 20 = 280 and rows at 220 - 10 = 210.
TEST_F(ImageImport, A40By20PictureAt300_400CoversColumns280To319AndRows210To229) {
  const std::string path = Save(Filled(40, 20, qRgb(200, 10, 10)), "block.png");
  ImportImage(game, shell, path, 300, 400);
  EXPECT_EQ(ImportedBounds(), (std::array<int32_t, 4>{280, 210, 319, 229}));
  EXPECT_EQ(ImportedCount(), 800);
  EXPECT_EQ(game.world.PixelAt(280, 210), 0xC80A0Au);
  EXPECT_TRUE(shell.calls.empty());
}

// One square picture and the side it should have after scaling. The name becomes part of the
// test's name, so it must be unique and made of letters, digits or underscores.
struct ScaleCase {
  const char* name;
  int side;
  int32_t percent;
  int32_t scaledSide;  // 0: the message instead of a stamp
};

class ImportScale : public ImageImport, public ::testing::WithParamInterface<ScaleCase> {};

// Checks the same scale twice, through the decoder alone and through a whole import. A side that
// rounds to 0 must give exactly one message and no cells.
TEST_P(ImportScale, RoundsEachSideHalvesToEven) {
  const ScaleCase& c = GetParam();
  const std::string path = Save(Filled(c.side, c.side, qRgb(1, 2, 3)), "p.png");
  const ScaledImage scaled = LoadScaledImage(path, static_cast<float>(c.percent) / 100.0f);
  EXPECT_EQ(scaled.Width(), c.scaledSide);
  EXPECT_EQ(scaled.Height(), c.scaledSide);
  game.options.ImportSize = c.percent;
  ImportImage(game, shell, path, 300, 400);
  EXPECT_EQ(ImportedCount() > 0, c.scaledSide > 0);
  EXPECT_EQ(shell.CountOf(kMessage), c.scaledSide == 0 ? 1 : 0);
}

// The halves tell the rounding rules apart: 5 * 0.5 = 2.5 gives 2 and 3 * 0.5 = 1.5 gives 2, where
// rounding halves up would give 3 for the first. 1 * 0.25 rounds to 0, the case with the message.
INSTANTIATE_TEST_SUITE_P(Sizes, ImportScale,
                         ::testing::Values(ScaleCase{"OneAt25", 1, 25, 0},
                                           ScaleCase{"ThreeAt25", 3, 25, 1},
                                           ScaleCase{"FiveAt50", 5, 50, 2},
                                           ScaleCase{"ThreeAt50", 3, 50, 2},
                                           ScaleCase{"TwoAt150", 2, 150, 3}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ImageImport, ASinglePixelAt25PercentOfThreeByThreeLandsOnTheClick) {
  game.options.ImportSize = 25;
  ImportImage(game, shell, Save(Filled(3, 3, qRgb(1, 2, 3)), "three.png"), 300, 400);
  EXPECT_EQ(ImportedCount(), 1);
  EXPECT_EQ(game.world.CellAt(300, 220), CellImported);  // 299.5 and 219.5 round to even
}

TEST_F(ImageImport, PureBlackAndTransparentPixelsAreSkippedAndGrainsUnderneathKilled) {
  QImage image(4, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgb(0, 0, 0));
  // White with zero alpha: only its transparency can be the reason for skipping it.
  image.setPixel(1, 0, qRgba(255, 255, 255, 0));
  // The darkest blue that is not pure black must still be stamped.
  image.setPixel(2, 0, qRgb(0, 0, 1));
  image.setPixel(3, 0, qRgb(9, 9, 9));
  // A grain needs all three steps to be consistent: its entry in the table, its index in the cell,
  // and the count. It sits at column 300, under the third pixel.
  game.world.ParticleTable.Emit(1, 300, 220, 0x123456, 0);
  game.world.SetCell(300, 220, 1);
  game.world.ParticleCount = 1;
  ImportImage(game, shell, Save(image, "row.png"), 300, 400);  // columns 298 ... 301, row 220
  EXPECT_EQ(game.world.CellAt(298, 220), CellEmpty);
  EXPECT_EQ(game.world.CellAt(299, 220), CellEmpty);
  EXPECT_EQ(game.world.CellAt(300, 220), CellImported);
  EXPECT_EQ(game.world.PixelAt(300, 220), 0x000001u);
  EXPECT_EQ(game.world.PixelAt(301, 220), 0x090909u);
  // A killed grain is marked by an x of -1.
  EXPECT_EQ(game.world.ParticleTable.Read(1).x, -1);
}

TEST_F(ImageImport, TheLeftAndTopOverhangPileIntoColumn0AndRow0) {
  // Each column its own colour: column 0 ends with the last overhanging column's.
  QImage image(10, 10, QImage::Format_ARGB32);
  // Red encodes the source column and green the source row, so each expected colour below names
  // the source pixel that was written last.
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) image.setPixel(i, j, qRgb(10 + i, 20 + j, 5));
  }
  ImportImage(game, shell, Save(image, "grad.png"), 2, PlayfieldTop + 1);
  // Columns: 2 + i - 5 lands on 0 for i <= 3; rows: 1 + j - 5 on 0 for j <= 4.
  EXPECT_EQ(game.world.PixelAt(0, 3), qRgb(13, 27, 5) & 0xFFFFFFu);
  // Column 4 comes from i = 7 alone (2 + 7 - 5), hence red 17; row 0 was last written by j = 4,
  // hence green 24.
  EXPECT_EQ(game.world.PixelAt(4, 0), qRgb(17, 24, 5) & 0xFFFFFFu);
  EXPECT_EQ(game.world.PixelAt(0, 0), qRgb(13, 24, 5) & 0xFFFFFFu);
  // The last column is 2 + 9 - 5 = 6 and the last row 1 + 9 - 5 = 5.
  EXPECT_EQ(ImportedBounds(), (std::array<int32_t, 4>{0, 0, 6, 5}));
}

TEST_F(ImageImport, SvgPicturesAreDecodedToo) {
  const std::filesystem::path path = folder / "box.svg";
  std::ofstream(path) << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='6'>"
                         "<rect width='10' height='6' fill='#00ff00'/></svg>";
  ImportImage(game, shell, path.string(), 300, 400);
  EXPECT_EQ(ImportedCount(), 60);
  EXPECT_EQ(game.world.PixelAt(297, 219), 0x00FF00u);
}

// The CRC-32 that PNG chunks carry, computed bit by bit: it starts with all ones and is inverted
// at the end. 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
// polynomial is applied without a branch.
uint32_t Crc32(const char* data, std::size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t k = 0; k < size; ++k) {
    crc ^= static_cast<uint8_t>(data[k]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Overwrites four existing bytes, highest first, as PNG stores its numbers; the string must
// already reach to at + 3. 50000 becomes 00 00 C3 50.
void PutBigEndian(std::string& bytes, std::size_t at, uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>(value >> (24 - 8 * k));
}

TEST_F(ImageImport, HostileFilesShowTheMessageAndChangeNothing) {
  // A small PNG whose header claims 50,000 x 50,000 pixels (a valid header checksum).
  std::string bomb;
  {
    const std::string small = Save(Filled(8, 8, qRgb(255, 0, 0)), "small.png");
    std::ifstream in(small, std::ios::binary);
    bomb.assign(std::istreambuf_iterator<char>(in), {});
    // The width lies at 16, after the 8-byte signature and the chunk's 4-byte length and 4-byte
    // type; the height follows at 20.
    PutBigEndian(bomb, 16, 50000);
    PutBigEndian(bomb, 20, 50000);
    // Must come after both sizes are changed. The checksum covers the chunk's type and its 13 data
    // bytes, 17 in all from offset 12, and is stored right behind them at 29.
    PutBigEndian(bomb, 29, Crc32(bomb.data() + 12, 17));
  }
  std::ofstream(folder / "bomb.png", std::ios::binary) << bomb;
  std::ofstream(folder / "empty.png").flush();
  std::filesystem::create_directories(folder / "folder.png");
  { std::ofstream(folder / "noise.jpg", std::ios::binary) << std::string(1000, '\x5a'); }
  // Nothing creates missing.png, so it stands for a path that does not exist.
  for (const char* name : {"bomb.png", "empty.png", "folder.png", "noise.jpg", "missing.png"}) {
    shell.calls.clear();
    ImportImage(game, shell, (folder / name).string(), 300, 400);
    // Comparing the whole list also catches a repeated message or any other recorded call.
    EXPECT_EQ(shell.calls, std::vector<std::string>{kMessage}) << name;
  }
  EXPECT_EQ(ImportedCount(), 0);
}

TEST_F(ImageImport, ATruncatedFileStampsWhatDecodesOrShowsTheMessage) {
  const std::string path = Save(Filled(64, 64, qRgb(0, 200, 0)), "whole.png");
  std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
  ImportImage(game, shell, path, 300, 400);
  // Either outcome is accepted, since how much of half a file decodes is up to the decoder; any
  // other recorded call fails.
  EXPECT_TRUE(shell.calls.empty() || shell.calls == std::vector<std::string>{kMessage});
}

TEST_F(ImageImport, AHugeScaleStampsTheGridOrIsRefused) {
  const std::string path = Save(Filled(4, 4, qRgb(0, 0, 200)), "tiny.png");
  game.options.ImportSize = 100000;  // 4000 x 4000: every cell of the grid
  ImportImage(game, shell, path, 300, 400);
  // Centred on column 300 and row 220, a side of 4000 reaches past all four edges of the grid.
  EXPECT_EQ(ImportedCount(), 700 * 500);
  EXPECT_TRUE(shell.calls.empty());

  const std::string bigger = Save(Filled(50, 50, qRgb(0, 0, 200)), "fifty.png");
  // The import size is still 100000 percent, a factor of 1000. The list was empty until now, so
  // the message can only come from this import.
  ImportImage(game, shell, bigger, 300, 400);  // 50,000 x 50,000 is past the limit
  EXPECT_EQ(shell.calls, std::vector<std::string>{kMessage});
}

TEST_F(ImageImport, AnSvgThatRefersToOtherFilesIsRefusedWithoutOpeningThem) {
  // Before the check, the first stamped the PNG it names and the second waited for ever on the
  // pipe. The last is an SVG under a PNG's name: the format is taken from the bytes.
  const std::string picture = Save(Filled(6, 6, qRgb(0, 250, 0)), "outside.png");
  // Nothing ever writes to this pipe, so a decoder that opened it for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
  const auto svg = [](const std::string& href) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='6' height='6'><image href='" + href +
           "' width='6' height='6'/></svg>";
  };
  std::ofstream(folder / "absolute.svg") << svg(picture);
  std::ofstream(folder / "pipe.svg") << svg((folder / "pipe").string());
  // The relative reference climbs out of the scratch folder and back in, to the same picture that
  // the absolute one names.
  std::ofstream(folder / "named.png")
      << svg("../" + folder.Path().filename().string() + "/outside.png");
  for (const char* name : {"absolute.svg", "pipe.svg", "named.png"}) {
    shell.calls.clear();
    ImportImage(game, shell, (folder / name).string(), 300, 400);
    EXPECT_EQ(shell.calls, std::vector<std::string>{kMessage}) << name;
    EXPECT_TRUE(LoadImageIcon(folder / name).isNull()) << name;
  }
  EXPECT_EQ(ImportedCount(), 0);
}

TEST_F(ImageImport, ADecodeWhoseBudgetIsSpentGivesNothing) {
  const std::string path = Save(Filled(40, 20, qRgb(200, 10, 10)), "block.png");
  // The budget keeps a pointer to this flag, so the flag must outlive it, and setting it later
  // also ends the budget already made.
  std::atomic<bool> cancelled{false};
  const DecodeBudget open = DecodeBudget::FromNow(&cancelled);
  EXPECT_EQ(LoadScaledImage(path, 1.0f, open).Width(), 40);
  EXPECT_FALSE(LoadImageIcon(path, open).isNull());
  cancelled = true;
  EXPECT_EQ(LoadScaledImage(path, 1.0f, open).Width(), 0);
  EXPECT_TRUE(LoadImageIcon(path, open).isNull());
  // The deadline has been reached by the time decoding starts, and there is no cancel flag, so
  // time alone refuses the picture.
  const DecodeBudget past{std::chrono::steady_clock::now(), nullptr};
  EXPECT_EQ(LoadScaledImage(path, 1.0f, past).Width(), 0);
}

TEST_F(ImageImport, IconsAre24By24AndNullForWhatCannotBeDecoded) {
  const QImage icon = LoadImageIcon(Save(Filled(100, 50, qRgb(1, 2, 3)), "wide.png"));
  EXPECT_EQ(icon.size(), QSize(kIconSide, kIconSide));
  EXPECT_EQ(icon.pixel(12, 12), qRgb(1, 2, 3));
  // 100 x 50 shrinks to 24 x 12, which leaves 6 transparent rows above and below; row 1 is one of
  // them.
  EXPECT_EQ(qAlpha(icon.pixel(12, 1)), 0);  // 24 x 12 centred: the top rows are empty
  std::ofstream(folder / "broken.png") << "not a picture";
  EXPECT_TRUE(LoadImageIcon(folder / "broken.png").isNull());
  EXPECT_TRUE(LoadImageIcon(folder.Path()).isNull());
}

TEST_F(ImageImport, APngTooLargeToThumbnailIsRefusedBeforeDecoding) {
  // A decompression bomb just past the thumbnail's pixel bound: PNG decoders cannot shrink while
  // decoding, so the thumbnail is refused on the header alone (decoding it would take 64 MiB).
  QImage bomb(4097, 4096, QImage::Format_Mono);
  bomb.fill(0);
  const std::string path = Save(bomb, "bomb.png");
  // A single colour compresses to very little, so the size of the file gives no hint of the
  // 16,781,312 pixels it holds, one column more than 4096 x 4096.
  EXPECT_LT(std::filesystem::file_size(path), 100'000u);
  EXPECT_TRUE(LoadImageIcon(path).isNull());
  // One long side is no reason to refuse: the bound is on the number of pixels, here 4096.
  EXPECT_FALSE(LoadImageIcon(Save(Filled(4096, 1, qRgb(1, 2, 3)), "line.png")).isNull());
}

}  // namespace
}  // namespace grainbox::testing
