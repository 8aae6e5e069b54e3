// Determinism: a fixed seed and scene give one fixed world after a few hundred cycles, on every
// compiler and build. The checksum below was taken once and is written here; any change to the
// motion step, the emission pass, compaction, the generator or the default scene changes it.
#include <gtest/gtest.h>

#include <cstdint>

#include "world/game_cycle.h"
#include "world/null_host.h"
#include "world/random.h"
#include "world/world.h"

namespace grainbox {
namespace {

// FNV-1a over 32-bit words taken byte by byte from the low end, so that the sum does not depend
// on the host's byte order.
class Checksum {
 public:
  void Add(uint32_t word) {
    for (int i = 0; i < 4; ++i) {
      hash_ ^= (word >> (8 * i)) & 0xFFu;
      hash_ *= 0x100000001B3ull;
    }
  }
  void Add(int32_t word) { Add(static_cast<uint32_t>(word)); }
  uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

// Both grids, the counters and every record of the table, reserved words included.
uint64_t WorldChecksum(const World& world) {
  Checksum sum;
  sum.Add(world.ParticleCount);
  sum.Add(world.LiveCount);
  sum.Add(world.SideDirection);
  for (int32_t slot = 0; slot <= world.ParticleTable.Capacity(); ++slot) {
    const Particle p = world.ParticleTable.Read(slot);
    const auto* words = reinterpret_cast<const int32_t*>(&p);
    for (std::size_t i = 0; i < sizeof(Particle) / sizeof(int32_t); ++i) sum.Add(words[i]);
  }
  const uint32_t* pixels = world.PixelGrid.Pixels();
  for (std::size_t i = 0; i < world.PixelGrid.PixelCount(); ++i) sum.Add(pixels[i]);
  for (const int32_t state : world.CellGrid) sum.Add(state);
  return sum.Value();
}

TEST(DeterminismTest, FixedSeedAndSceneGiveTheSameWorld) {
  // The default barriers and four spouts on a 200 x 150 playfield shown whole, a table small
  // enough that emission compacts it, mixing on, and every cycle run through the timer tick.
  Options options;
  options.PMax = 2000;
  options.BGRBGColor = 0x203040;
  options.GameSpeed = 3;
  World world(200, 150, 0);
  BuildKindTables(world, options);
  NullHost host(ClientExtent{200, 150 + PlayfieldTop, false});
  GameClock clock;
  RestartGame(world, options, clock, host);
  Random random(20261221);
  bool compacted = false;  // only compaction lowers ParticleCount
  for (int tick = 0; tick < 100; ++tick) {
    const int32_t before = world.ParticleCount;
    RunTimerTick(world, options, random, clock, host);
    compacted = compacted || world.ParticleCount < before;
  }
  ASSERT_EQ(ValidateWorld(world), std::nullopt);
  // The scene does what it is meant to: the table filled up and was compacted, and many grains
  // are still on the playfield.
  EXPECT_TRUE(compacted);
  EXPECT_GT(world.LiveCount, 1000);
  EXPECT_EQ(WorldChecksum(world), 0xEA379D417DFA7B80ull);
}

}  // namespace
}  // namespace grainbox
