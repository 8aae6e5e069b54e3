// Stamping a picture against the plain visit of every pixel, on random placements that overhang
// every edge, and the bound on how much of a huge picture is looked at.
#include "world/image_stamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "world/emission.h"
#include "world/options.h"
#include "world/world.h"

namespace grainbox::testing {
namespace {

// Every pixel visited, column by column: the stamping rule as written down.
void StampEveryPixel(World& world, const std::vector<uint32_t>& img, int32_t w, int32_t h,
                     int32_t x, int32_t y) {
  for (int32_t i = 0; i < w; ++i) {
    for (int32_t j = 0; j < h; ++j) {
      // The picture is stored row by row although the visit runs by column. Widening j before the
      // multiplication keeps the index out of 32-bit arithmetic.
      const uint32_t p = img[static_cast<std::size_t>(j) * w + i];
      // A zero pixel is transparent: the cell below it keeps its grain, state and colour.
      if (p == 0) continue;
      // The clamp piles whatever overhangs the left or top edge onto column 0 or row 0, so one
      // cell can be hit many times and the last nonzero pixel visited wins. With w = 3 and x = 2,
      // columns 1 to 3 are hit; with x = -5, all three land on column 0. Nothing clamps the right
      // and bottom, where the world has to ignore the write.
      const int32_t cx = std::max(0, x + i - w / 2);
      const int32_t cy = std::max(0, y + j - PlayfieldTop - h / 2);
      world.SetPixel(cx, cy, p);
      // The cell names its grain by slot number, so the kill must come before CellImported
      // overwrites that number.
      world.KillOccupant(cx, cy);
      world.SetCell(cx, cy, CellImported);
    }
  }
}

World GrainyWorld(std::mt19937& dice, int32_t width, int32_t height) {
  Options options;
  // One slot per cell, enough even if every cell drew a grain.
  options.PMax = width * height;
  World world(width, height, options.PMax);
  ClearPlayfield(world, options);
  int32_t slot = 0;
  for (int32_t x = 0; x < width; ++x) {
    for (int32_t y = 0; y < height; ++y) {
      if (dice() % 3 != 0) continue;
      // Slots count from 1, so the last one used is also the particle count.
      ++slot;
      world.ParticleTable.Emit(slot, x, y, 0x123456, 0);
      world.SetCell(x, y, slot);
      world.SetPixel(x, y, 0x123456);
    }
  }
  world.ParticleCount = slot;
  return world;
}

TEST(StampImage, EqualsTheVisitOfEveryPixelOnRandomPlacements) {
  std::mt19937 dice(20261221);
  for (int round = 0; round < 3000; ++round) {
    // Grids of at most 14 x 11 under pictures of up to 30 x 30 make overhang on several edges at
    // once common.
    const int32_t width = 1 + static_cast<int32_t>(dice() % 14);
    const int32_t height = 1 + static_cast<int32_t>(dice() % 11);
    const int32_t w = 1 + static_cast<int32_t>(dice() % 30);
    const int32_t h = 1 + static_cast<int32_t>(dice() % 30);
    const int32_t x = static_cast<int32_t>(dice() % 60) - 20;
    const int32_t y = PlayfieldTop + static_cast<int32_t>(dice() % 60) - 20;
    // Mostly black pictures, so that the piled-up edges have to search for their pixel.
    const unsigned blackShare = dice() % 4;
    std::vector<uint32_t> img(static_cast<std::size_t>(w) * h);
    // Setting the lowest bit keeps a coloured pixel from being zero by chance. A blackShare of 0
    // gives no black at all, and 3 gives about three quarters.
    for (uint32_t& p : img) p = dice() % 4 < blackShare ? 0 : (dice() & 0xFFFFFF) | 1;

    const uint32_t seed = dice();
    // Two generators with one seed build two identical worlds, so any later difference comes from
    // the stamping.
    std::mt19937 first(seed);
    std::mt19937 second(seed);
    World expected = GrainyWorld(first, width, height);
    World actual = GrainyWorld(second, width, height);
    StampEveryPixel(expected, img, w, h, x, y);
    StampImage(actual, StampBuffer(w, h, img), x, y);

    SCOPED_TRACE(::testing::Message() << "grid " << width << "x" << height << ", picture " << w
                                      << "x" << h << " at (" << x << ", " << y << ")");
    ASSERT_EQ(std::vector<uint32_t>(expected.PixelGrid.Pixels(),
                                    expected.PixelGrid.Pixels() + expected.PixelGrid.PixelCount()),
              std::vector<uint32_t>(actual.PixelGrid.Pixels(),
                                    actual.PixelGrid.Pixels() + actual.PixelGrid.PixelCount()));
    ASSERT_EQ(expected.CellGrid, actual.CellGrid);
    // A killed grain reads back with the dead column as its x, so comparing x shows a grain killed
    // in one world only.
    for (int32_t slot = 1; slot <= expected.ParticleCount; ++slot) {
      ASSERT_EQ(expected.ParticleTable.Read(slot).x, actual.ParticleTable.Read(slot).x) << slot;
    }
  }
}

TEST(StampImage, AnOddSizedPictureLandsWholeWithItsMiddleOnTheClick) {
  Options options;
  options.PMax = 10;
  World world(50, 40, options.PMax);
  ClearPlayfield(world, options);
  StampImage(world, StampBuffer(3, 5, std::vector<uint32_t>(15, 0x00AA00)), 20, PlayfieldTop + 20);
  for (int32_t x = 0; x < 50; ++x) {
    for (int32_t y = 0; y < 40; ++y) {
      // Halves are cut to whole numbers: 20 - 3 / 2 = 19 is the first column and 20 - 5 / 2 = 18
      // the first row.
      const bool inside = x >= 19 && x <= 21 && y >= 18 && y <= 22;
      ASSERT_EQ(world.CellAt(x, y) == CellImported, inside) << x << "," << y;
    }
  }
}

// A picture computed pixel by pixel, counting what is asked of it.
class CountingPicture final : public StampSource {
 public:
  CountingPicture(int32_t w, int32_t h, bool black) : w_(w), h_(h), black_(black) {}
  int32_t Width() const override { return w_; }
  int32_t Height() const override { return h_; }
  void Fetch(int32_t i0, int32_t j0, int32_t cols, int32_t rows, uint32_t* out) const override {
    // A request must be a non-empty block that lies wholly inside the picture.
    EXPECT_TRUE(i0 >= 0 && j0 >= 0 && cols > 0 && rows > 0 && i0 + cols <= w_ && j0 + rows <= h_);
    // Counts pixels, not calls, in 64 bits, since a full read of the huge picture would be 10^12.
    fetched_ += static_cast<int64_t>(cols) * rows;
    for (int32_t k = 0; k < cols * rows; ++k) out[k] = black_ ? 0 : 0x00FF00;
  }
  int64_t fetched() const { return fetched_; }

 private:
  int32_t w_, h_;
  bool black_;
  mutable int64_t fetched_ = 0;
};

TEST(StampImage, LooksOnlyAtWhatCanLandOnTheGrid) {
  Options options;
  options.PMax = 10;
  World world(200, 100, options.PMax);
  ClearPlayfield(world, options);
  // A million by a million pixels centred in the grid: every edge overhangs by far.
  CountingPicture huge(1000000, 1000000, false);
  StampImage(world, huge, 100, PlayfieldTop + 50);
  // The limit is 80000 pixels, four for each cell of the grid.
  EXPECT_LT(huge.fetched(), 4 * 200 * 100);
  for (int32_t x = 0; x < 200; ++x) {
    // No pixel of this picture is black, so every cell must be imported, the edges included.
    for (int32_t y = 0; y < 100; ++y) ASSERT_EQ(world.CellAt(x, y), CellImported);
  }
}

}  // namespace
}  // namespace grainbox::testing
