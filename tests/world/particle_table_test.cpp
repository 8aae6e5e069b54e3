// The particle table reads every slot back as the 56-byte record written to it, including
// records whose position does not fit the 16-bit hot part and is kept aside.
#include "world/particle_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "world/records.h"
#include "world/world.h"

namespace grainbox {
namespace {

Particle RecordAt(int32_t x, int32_t y, int32_t tag) {
  Particle record;
  record.x = x;
  record.y = y;
  record.colour = 0x123456 + tag;
  record.kind = tag % 9;
  record.reserved0[1] = -tag;
  record.reserved1[6] = tag * 7;
  return record;
}

struct Position {
  int32_t x;
  int32_t y;
};

// Near the 16-bit bounds on both sides, far in each coordinate, dead with a far row, and the
// value that marks a far record held as a real column.
constexpr Position kPositions[] = {
    {0, 0},           {32767, -32768},     {-32767, 32767},        {-32768, 0},
    {32768, 5},       {INT32_MIN, 5},      {3, INT32_MAX},         {3, -32769},
    {kDeadX, 100000}, {kDeadX, INT32_MIN}, {INT32_MAX, INT32_MIN},
};

TEST(ParticleTableTest, EveryPositionReadsBackThroughWriteCopyResizeAndKill) {
  constexpr int32_t kCount = static_cast<int32_t>(std::size(kPositions));
  ParticleTable table(3 * kCount);
  for (int32_t n = 0; n < kCount; ++n) {
    table.Write(n + 1, RecordAt(kPositions[n].x, kPositions[n].y, n));
  }
  for (int32_t n = 0; n < kCount; ++n) {
    SCOPED_TRACE(testing::Message() << "position " << kPositions[n].x << ", " << kPositions[n].y);
    const Particle written = RecordAt(kPositions[n].x, kPositions[n].y, n);
    EXPECT_EQ(table.Read(n + 1), written);
    EXPECT_EQ(table.IsLive(n + 1), kPositions[n].x != kDeadX);
    EXPECT_EQ(table.Colour(n + 1), written.colour);

    // A copy is a record of its own: killing it leaves the original as it was.
    table.CopyRecord(n + 1, kCount + n + 1);
    EXPECT_EQ(table.Read(kCount + n + 1), written);
    table.Kill(kCount + n + 1);
    Particle killed = written;
    killed.x = kDeadX;
    EXPECT_EQ(table.Read(kCount + n + 1), killed);
    EXPECT_FALSE(table.IsLive(kCount + n + 1));
    EXPECT_EQ(table.Read(n + 1), written);

    // A far slot written with a near position forgets the far one.
    table.Write(2 * kCount + n + 1, RecordAt(kPositions[n].x, kPositions[n].y, n));
    table.Write(2 * kCount + n + 1, RecordAt(7, 8, n));
    EXPECT_EQ(table.Read(2 * kCount + n + 1), RecordAt(7, 8, n));
  }

  table.Resize(kCount);
  for (int32_t n = 0; n < kCount; ++n) {
    EXPECT_EQ(table.Read(n + 1), RecordAt(kPositions[n].x, kPositions[n].y, n));
  }
}

// Every cell of a world, and every cell next to it, has a position that fits the hot part.
TEST(ParticleTableTest, WorldSidesStopAtTheLargestThatFitsSixteenBits) {
  const World wide(kMaxWorldSide + 100, 1, 0);
  EXPECT_EQ(wide.Width(), kMaxWorldSide);
  const World tall(1, INT32_MAX, 0);
  EXPECT_EQ(tall.Height(), kMaxWorldSide);
  EXPECT_EQ(tall.CellGrid.size(), std::size_t{kMaxWorldSide});
}

}  // namespace
}  // namespace grainbox
