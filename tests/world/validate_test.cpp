// The world's invariant: ValidateWorld names the first violation, RepairWorld clears exactly the
// cells that break it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "oracle/world_compare.h"
#include "world/world.h"
#include "world_builder.h"

namespace grainbox {
namespace {

using testing::WorldFromPicture;

constexpr uint32_t kBackground = 0x0A0B0C;

struct BrokenWorld {
  const char* name;
  std::function<void(World&)> damage;
  const char* violation;  // what ValidateWorld says
  int64_t repaired;       // cells RepairWorld clears
};

void PrintTo(const BrokenWorld& row, std::ostream* out) {
  *out << row.name;
}

// Each row damages the sound world "12.", ".3." (slots 1 ... 3, capacity 9) one way.
const BrokenWorld kBrokenWorlds[] = {
    {"CellNamingADeadRecord", [](World& w) { w.ParticleTable.Kill(2); },
     "cell (1, 0) names slot 2, a dead record", 1},
    {"CellNamingASlotAboveTheCount", [](World& w) { w.SetCell(2, 0, 7); },
     "cell (2, 0) names slot 7, a slot above ParticleCount 3", 1},
    {"CellNamingARecordElsewhere", [](World& w) { w.SetCell(2, 1, 1); },
     "cell (2, 1) names slot 1, a record lying elsewhere at (0, 0)", 1},
    {"TwoCellsNamingOneSlot",
     [](World& w) {
       w.SetCell(0, 1, 3);
       w.SetCell(2, 1, 3);
     },
     "cell (0, 1) names slot 3, a record lying elsewhere at (1, 1)", 2},
    {"RecordMovedOffItsCell",
     [](World& w) {
       Particle p = w.ParticleTable.Read(3);
       p.x = 40;
       w.ParticleTable.Write(3, p);
     },
     "cell (1, 1) names slot 3, a record lying elsewhere at (40, 1)", 1},
    {"CountAboveTheCapacity", [](World& w) { w.ParticleCount = 10; },
     "ParticleCount 10 outside 0 ... 9", 0},
};

class BrokenWorldTest : public ::testing::TestWithParam<BrokenWorld> {
 protected:
  Options options;
  World world = WorldFromPicture({"12.", ".3."}, 9, options);
};

TEST_P(BrokenWorldTest, IsNamedAndRepairedToTheInvariant) {
  ASSERT_EQ(ValidateWorld(world), std::nullopt);
  GetParam().damage(world);
  EXPECT_EQ(ValidateWorld(world), std::optional<std::string>(GetParam().violation));
  const std::string before = testing::Picture(world);
  EXPECT_EQ(RepairWorld(world, kBackground), GetParam().repaired);
  EXPECT_EQ(ValidateWorld(world), std::nullopt);
  // Only cells that named a slot changed, each to an empty one on the background.
  const std::string after = testing::Picture(world);
  int64_t cleared = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    EXPECT_EQ(before[i], 'o');
    EXPECT_EQ(after[i], '.');
    ++cleared;
  }
  EXPECT_EQ(cleared, GetParam().repaired);
  for (int32_t y = 0; y < world.Height(); ++y) {
    for (int32_t x = 0; x < world.Width(); ++x) {
      if (before[std::size_t(x + y * 4)] != after[std::size_t(x + y * 4)]) {
        EXPECT_EQ(world.PixelAt(x, y), kBackground);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Violations, BrokenWorldTest, ::testing::ValuesIn(kBrokenWorlds),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(RepairWorldTest, LeavesASoundWorldExactlyAsItIs) {
  Options options;
  World world = WorldFromPicture({"1#4", "i3.", "..."}, 6, options);
  world.ParticleTable.Kill(2);  // a dead record no cell names
  world.SetCell(2, 2, 8);       // a state above the capacity names no record
  const testing::LiteralWorld before = testing::ToLiteral(world);
  EXPECT_EQ(RepairWorld(world, kBackground), 0);
  EXPECT_TRUE(testing::SameWorld(world, before));
}

}  // namespace
}  // namespace grainbox
