// Game files: the format, round trips, validation before anything changes, crop and pad.
#include "storage/game_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "oracle/world_compare.h"
#include "sample_world.h"
#include "support/scratch_folder.h"
#include "world/barriers.h"
#include "world/particle_table.h"

namespace grainbox {
namespace {

using testing::kSampleHeight;
using testing::kSampleWidth;
using testing::ReadBytes;
using testing::SampleWorld;
using testing::ScratchFolder;
using testing::WriteBytes;

// Checks saving and loading of game files by comparing whole byte images. This helper serialises a
// World into memory, Read loads such an image into another World, and SetWord damages an image in
// between; equal images before and after a rejected load show that the world was left alone. The
// fixture supplies a sample world, its options and a folder for the tests that go through real
// files. Later tests also run the simulation on loaded worlds, to show that what the reader
// accepts can be worked with.
std::vector<unsigned char> Bytes(const World& world) {
  MemorySink sink;
  EXPECT_TRUE(WriteGame(sink, world));
  return std::move(sink.Bytes());
}

// Copies the leading bytes into the struct, which avoids an unaligned access. The image must hold
// at least a whole header, since nothing here checks its length.
GameFileHeader HeaderOf(const std::vector<unsigned char>& bytes) {
  GameFileHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  return header;
}

// Stores the low byte first whatever the host's byte order, as the file format wants: 0x101010
// becomes 10 10 10 00. Going through uint32_t gives negative values their two's complement bytes,
// so -3 becomes FD FF FF FF. The offset and the three bytes after it must lie inside the image.
void SetWord(std::vector<unsigned char>& bytes, std::size_t offset, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + std::size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

LoadResult Read(const std::vector<unsigned char>& bytes, World& world, Options& options) {
  MemorySource source(bytes);
  return ReadGame(source, world, options);
}

class GameFileTest : public ::testing::Test {
 protected:
  // Has to stay above sample: members are initialised in order of declaration, and SampleWorld is
  // called with these options.
  Options sampleOptions;
  World sample = SampleWorld(sampleOptions);
  ScratchFolder folder;
};

TEST_F(GameFileTest, LayoutIsTheDocumentedLittleEndianImage) {
  const std::vector<unsigned char> bytes = Bytes(sample);
  ASSERT_GE(bytes.size(), kGameHeaderBytes);
  // The header stores the index of the last record, not the number of records, because slot 0 is
  // written too. Both values are compared as a single byte below, so the sample's tables must stay
  // small enough for that.
  const int32_t b = int32_t(sample.BarrierTable.size()) - 1;
  const int32_t s = int32_t(sample.StreamTable.size()) - 1;
  const unsigned char header[] = {0xF4,
                                  0x01,
                                  0,
                                  0,  // capacity 500
                                  uint8_t(sample.ParticleCount),
                                  uint8_t(sample.ParticleCount >> 8),
                                  0,
                                  0,
                                  kSampleWidth,
                                  0,
                                  0,
                                  0,
                                  kSampleHeight,
                                  0,
                                  0,
                                  0,
                                  uint8_t(b),
                                  0,
                                  0,
                                  0,
                                  uint8_t(s),
                                  0,
                                  0,
                                  0};
  EXPECT_EQ(0, std::memcmp(bytes.data(), header, sizeof header));
  // The first barrier record starts right after the header; its x2 is 13.
  EXPECT_EQ(bytes[24 + 4], 13);
  // The pixel grid follows the particle records; its first word is the background 0x101010.
  const std::size_t pixels = 24 + 44 * std::size_t(b + 1) + 48 * std::size_t(s + 1) +
                             56 * std::size_t(sample.ParticleCount + 1);
  // The background's bytes are 10 10 10 00 in file order, so the first and the fourth byte
  // together show that the colour is stored low byte first.
  EXPECT_EQ(bytes[pixels], 0x10);
  EXPECT_EQ(bytes[pixels + 3], 0x00);
  EXPECT_EQ(bytes.size(), GameFileLength(HeaderOf(bytes)));
}

TEST_F(GameFileTest, SaveLoadSaveGivesTheSameBytes) {
  ASSERT_GT(sample.ParticleCount, 50);
  const auto first = folder / "first.gam";
  const auto second = folder / "second.gam";
  ASSERT_TRUE(SaveGame(first, sample));

  Options loadedOptions;
  // Built with 0 as its last argument and given untouched options, so the capacity of 500 and the
  // PMax of 500 expected below have to come from the file.
  World loaded(kSampleWidth, kSampleHeight, 0);
  const LoadResult result = LoadGame(first, loaded, loadedOptions);
  ASSERT_EQ(result.status, LoadStatus::Loaded);
  EXPECT_EQ(result.repairedCells, 0);
  ASSERT_TRUE(SaveGame(second, loaded));

  // The three comparisons tie together the first save, the save after loading and the image made
  // in memory, so SaveGame must write the same content as WriteGame and nothing around it.
  const std::vector<unsigned char> bytes = ReadBytes(first);
  EXPECT_EQ(bytes, ReadBytes(second));
  EXPECT_EQ(bytes, Bytes(sample));
  EXPECT_EQ(bytes.size(), GameFileLength(HeaderOf(bytes)));
  EXPECT_EQ(loaded.ParticleTable.Capacity(), 500);
  EXPECT_EQ(loadedOptions.PMax, 500);
  // Records above ParticleCount are not in the file. After loading, those slots must hold default
  // records up to the last one, slot 500, not leftovers.
  EXPECT_EQ(loaded.ParticleTable.Read(sample.ParticleCount + 1), Particle{});
  EXPECT_EQ(loaded.ParticleTable.Read(500), Particle{});
  EXPECT_EQ(ValidateWorld(loaded), std::nullopt);
  EXPECT_EQ(testing::EntryNames(folder.Path()),
            (std::vector<std::string>{"first.gam", "second.gam"}));
}

TEST_F(GameFileTest, LoadingKeepsTheFileCapacityAndEmissionRunsUpToIt) {
  ASSERT_TRUE(SaveGame(folder / "a.gam", sample));
  Options options;
  // The options say 7, the world is built with 3 and the file says 500. Three different numbers
  // make it plain which one wins.
  options.PMax = 7;
  World loaded(kSampleWidth, kSampleHeight, 3);
  ASSERT_EQ(LoadGame(folder / "a.gam", loaded, options).status, LoadStatus::Loaded);
  EXPECT_EQ(options.PMax, 500);
  ASSERT_EQ(loaded.ParticleTable.Capacity(), 500);
  ASSERT_LT(sample.ParticleCount, 500);
  // The spouts fill the table up to the file's capacity and no further: from then on a grain
  // takes a slot that a compaction frees, or is skipped.
  Random random(1);
  const ClientExtent extent{kSampleWidth, kSampleHeight + PlayfieldTop, true};
  // One step of the simulation as this test runs it: grains move first, then the spouts add new
  // ones. The fixed seed above makes the run repeatable.
  const auto cycle = [&] {
    MoveParticles(loaded, options, random, extent);
    AddParticles(loaded, options, random);
  };
  int cycles = 0;
  // The limit of 5000 cycles turns emission that stalls below the capacity into a failed assertion
  // instead of an endless loop.
  for (; cycles < 5000 && loaded.ParticleCount < 500; ++cycles) cycle();
  ASSERT_EQ(loaded.ParticleCount, 500) << "after " << cycles << " cycles";
  // Checked after each cycle, because a count that went above 500 for a moment could have dropped
  // back by the end.
  for (int more = 0; more < 200; ++more) {
    cycle();
    ASSERT_LE(loaded.ParticleCount, 500) << more << " cycles after the table was full";
  }
  EXPECT_EQ(loaded.ParticleTable.Capacity(), 500);
  EXPECT_EQ(ValidateWorld(loaded), std::nullopt);
}

TEST_F(GameFileTest, EmptyTablesHoldJustSlotZero) {
  Options options;
  options.PMax = 0;
  options.StartEmpty = 1;
  World empty(4, 3, 0);
  BuildFreshPlayfield(empty, options, {4, 200, false});
  const std::vector<unsigned char> bytes = Bytes(empty);
  // Header, slot 0 of each of the three tables, and 12 cells of 8 bytes each, 4 for the pixel and
  // 4 for the cell state: 268 bytes in all.
  EXPECT_EQ(bytes.size(), 24u + 44 + 48 + 56 + 8 * 12);

  World loaded(4, 3, 9);
  // The world starts with larger tables than the file holds, so loading has to shrink them.
  // Entries left over from before would show in the sizes below.
  loaded.BarrierTable.resize(3);
  loaded.StreamTable.resize(3);
  ASSERT_EQ(Read(bytes, loaded, options).status, LoadStatus::Loaded);
  EXPECT_EQ(loaded.BarrierTable.size(), 1u);
  EXPECT_EQ(loaded.StreamTable.size(), 1u);
  EXPECT_EQ(loaded.ParticleTable.Capacity(), 0);
  EXPECT_EQ(loaded.ParticleCount, 0);
}

TEST_F(GameFileTest, StaleBytesAfterTheContentAreIgnored) {
  std::vector<unsigned char> bytes = Bytes(sample);
  const std::vector<unsigned char> original = bytes;
  // The reader has to take the content's length from the header and not from the end of the data.
  // A file may therefore be longer than announced, though not shorter, as the damage cases show.
  bytes.insert(bytes.end(), 5000, 0xEE);
  Options options;
  World loaded(kSampleWidth, kSampleHeight, 0);
  ASSERT_EQ(Read(bytes, loaded, options).status, LoadStatus::Loaded);
  EXPECT_EQ(Bytes(loaded), original);
}

TEST_F(GameFileTest, SavingOverALongerFileLeavesExactlyTheNewContent) {
  const auto path = folder / "a.gam";
  // The old file is 1048576 bytes long. Writing over it in place without cutting it would leave a
  // tail of 0xEE bytes behind the new content.
  WriteBytes(path, std::vector<unsigned char>(1 << 20, 0xEE));
  ASSERT_TRUE(SaveGame(path, sample));
  EXPECT_EQ(ReadBytes(path), Bytes(sample));
}

TEST_F(GameFileTest, AFailedSaveKeepsWhatWasThere) {
  // Two ways to fail: the parent folder does not exist, or a directory already occupies the
  // target's name. The final listing shows that neither attempt leaves a temporary file.
  EXPECT_FALSE(SaveGame(folder / "no-such-folder" / "a.gam", sample));
  std::filesystem::create_directory(folder / "taken.gam");
  EXPECT_FALSE(SaveGame(folder / "taken.gam", sample));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.gam"));
  EXPECT_EQ(testing::EntryNames(folder.Path()), std::vector<std::string>{"taken.gam"});
}

TEST_F(GameFileTest, MissingFileChangesNothing) {
  const std::vector<unsigned char> before = Bytes(sample);
  EXPECT_EQ(LoadGame(folder / "none.gam", sample, sampleOptions).status, LoadStatus::NoFile);
  // Something exists under this name but cannot be read as a file, which has to be told apart from
  // nothing being there: Invalid instead of NoFile.
  std::filesystem::create_directory(folder / "folder.gam");
  EXPECT_EQ(LoadGame(folder / "folder.gam", sample, sampleOptions).status, LoadStatus::Invalid);
  EXPECT_EQ(Bytes(sample), before);
  EXPECT_EQ(sampleOptions.PMax, 500);
}

struct DamageCase {
  const char* name;
  std::vector<std::pair<std::size_t, int32_t>> words;  // header offset, new value
  // Zero has two meanings: with changed words the file keeps its full length, and with no words it
  // is cut to nothing.
  std::ptrdiff_t keptBytes;  // the file cut to this length; negative: bytes taken off the end
  const char* reason;        // a part of the reason text
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name where it
// would otherwise dump the struct's bytes.
void PrintTo(const DamageCase& row, std::ostream* out) {
  *out << row.name;
}

class DamagedFileTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFileTest, IsRejectedBeforeAnythingChanges) {
  // The file holds a world other than the one it would replace, so any change would show.
  Options fileOptions;
  fileOptions.PMax = 300;
  World other(kSampleWidth, kSampleHeight, 0);
  BuildFreshPlayfield(other, fileOptions, ClientExtent{kSampleWidth, 400, false});
  std::vector<unsigned char> bytes = Bytes(other);
  const DamageCase& damage = GetParam();
  // The words go in before any cut, because their offsets are only sure to exist in the full
  // image.
  for (const auto& [offset, value] : damage.words) SetWord(bytes, offset, value);
  if (damage.keptBytes < 0) bytes.resize(bytes.size() - std::size_t(-damage.keptBytes));
  // The row with 10 keeps ten bytes and the row named Empty keeps none. A row with changed words
  // and 0 skips this, so its damage is the header alone.
  if (damage.keptBytes > 0 || (damage.keptBytes == 0 && damage.words.empty())) {
    bytes.resize(std::size_t(damage.keptBytes));
  }

  Options options;
  World world = SampleWorld(options);
  const std::vector<unsigned char> before = Bytes(world);
  const LoadResult result = Read(bytes, world, options);
  EXPECT_EQ(result.status, LoadStatus::Invalid);
  EXPECT_NE(result.reason.find(damage.reason), std::string::npos) << result.reason;
  // The image covers the world but not the options, so PMax is compared separately below.
  EXPECT_EQ(Bytes(world), before);
  EXPECT_EQ(world.ParticleTable.Capacity(), 500);
  EXPECT_EQ(options.PMax, 500);
}

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// Several rows sit one step past a limit, such as count 301 against capacity 300, or 1000001
// against the ceiling of 1000000. A grid of 40000 by 1 has few cells and is refused for its width,
// while 20000 by 20000 would mean 400 million cells. With every field huge, the capacity is the
// one reported. One million barriers would need about 44 million bytes that the file does not
// have.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFileTest,
    ::testing::Values(
        DamageCase{"NegativeCapacity", {{kCapacityOffset, -1}}, 0, "negative particle capacity"},
        DamageCase{"NegativeCount", {{kCountOffset, -1}}, 0, "negative particle count"},
        DamageCase{"CountAboveCapacity", {{kCountOffset, 301}}, 0, "above the capacity 300"},
        DamageCase{
            "CapacityAboveCeiling", {{kCapacityOffset, 1000001}}, 0, "above the ceiling 1000000"},
        DamageCase{"EverythingHuge",
                   {{kCapacityOffset, kIntMax},
                    {kCountOffset, kIntMax},
                    {kWidthOffset, kIntMax},
                    {kHeightOffset, kIntMax},
                    {kBarriersOffset, kIntMax},
                    {kStreamsOffset, kIntMax}},
                   0,
                   "above the ceiling"},
        DamageCase{"ZeroWidth", {{kWidthOffset, 0}}, 0, "has no cells"},
        DamageCase{"NegativeHeight", {{kHeightOffset, -30}}, 0, "has no cells"},
        DamageCase{"WiderThanAnyScreen",
                   {{kWidthOffset, 40000}, {kHeightOffset, 1}},
                   0,
                   "larger than any screen"},
        DamageCase{"MoreCellsThanAnyScreen",
                   {{kWidthOffset, 20000}, {kHeightOffset, 20000}},
                   0,
                   "larger than any screen"},
        DamageCase{"NegativeBarrierTable", {{kBarriersOffset, -1}}, 0, "negative barrier"},
        DamageCase{"NegativeStreamTable", {{kStreamsOffset, -2}}, 0, "negative stream"},
        DamageCase{"TablesBeyondTheFile", {{kBarriersOffset, 1000000}}, 0, "header announces"},
        DamageCase{"OneByteShort", {}, -1, "header announces"},
        DamageCase{"ShorterThanAHeader", {}, 10, "shorter than a game file's header"},
        DamageCase{"Empty", {}, 0, "shorter than a game file's header"}),
    [](const ::testing::TestParamInfo<DamageCase>& row) { return std::string(row.param.name); });

TEST_F(GameFileTest, ALargerGridIsCroppedAndItsGrainsOutsideKilled) {
  Options options;
  options.BGRBGColor = 0x222222;
  World small(25, 20, 0);
  // Loading has to fill the existing pixel buffer, not replace it. Remembering the address before
  // the load is what lets the next check prove that.
  const uint32_t* pixels = small.PixelGrid.Pixels();
  ASSERT_EQ(Read(Bytes(sample), small, options).status, LoadStatus::Loaded);
  EXPECT_EQ(small.PixelGrid.Pixels(), pixels);
  EXPECT_EQ(small.Width(), 25);
  EXPECT_EQ(small.CellGrid.size(), 25u * 20u);
  // Compared by coordinates and not by index, since the two grids have rows of different lengths.
  // The kept part is the top left corner.
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 25; ++x) {
      ASSERT_EQ(small.CellAt(x, y), sample.CellAt(x, y)) << x << "," << y;
      ASSERT_EQ(small.PixelAt(x, y), sample.PixelAt(x, y)) << x << "," << y;
    }
  }
  int killed = 0;
  // Builds the expected record from the sample's and changes x alone, so the other fields and the
  // slot number have to survive. Columns run from 0 to 24 here, so a grain at column 25 is killed.
  // Slot 0 is exempt, and records already dead are not counted again.
  for (int32_t slot = 0; slot <= sample.ParticleCount; ++slot) {
    Particle expected = sample.ParticleTable.Read(slot);
    if (slot > 0 && expected.x != kDeadX && !small.Inside(expected.x, expected.y)) {
      expected.x = kDeadX;
      ++killed;
    }
    ASSERT_EQ(small.ParticleTable.Read(slot), expected) << "slot " << slot;
  }
  // Makes sure that the sample really has grains in the part cut off; otherwise the loop would
  // prove nothing about killing them.
  EXPECT_GT(killed, 10);
  // Barriers and streams are kept whole, even where they might reach beyond the smaller grid.
  EXPECT_EQ(small.BarrierTable, sample.BarrierTable);
  EXPECT_EQ(small.StreamTable, sample.StreamTable);
  EXPECT_EQ(ValidateWorld(small), std::nullopt);
}

TEST_F(GameFileTest, ASmallerGridIsPaddedWithEmptyCellsOnTheBackground) {
  Options options;
  options.BGRBGColor = 0x222222;
  World large(50, 36, 0);
  ASSERT_EQ(Read(Bytes(sample), large, options).status, LoadStatus::Loaded);
  for (int32_t y = 0; y < 36; ++y) {
    for (int32_t x = 0; x < 50; ++x) {
      // Decides which side is expected and also guards the reads: the conditional expressions
      // below touch the sample's grids only where the coordinates exist there. The background
      // 0x222222 differs from the sample's 0x101010, so a padded cell that took its colour from
      // the file would be noticed.
      const bool inside = sample.Inside(x, y);
      ASSERT_EQ(large.CellAt(x, y), inside ? sample.CellAt(x, y) : CellEmpty) << x << "," << y;
      ASSERT_EQ(large.PixelAt(x, y), inside ? sample.PixelAt(x, y) : 0x222222u) << x << "," << y;
    }
  }
  for (int32_t slot = 0; slot <= sample.ParticleCount; ++slot) {
    ASSERT_EQ(large.ParticleTable.Read(slot), sample.ParticleTable.Read(slot)) << slot;
  }
  EXPECT_EQ(ValidateWorld(large), std::nullopt);
}

// Cells that name a slot which is not their grain load as empty cells on the background, and
// nothing else of the file changes: saving it again differs in exactly those cells.
TEST_F(GameFileTest, CellsNamingForeignSlotsAreClearedAndCounted) {
  const std::vector<unsigned char> sound = Bytes(sample);
  const GameFileHeader header = HeaderOf(sound);
  const std::size_t cellCount = std::size_t(header.width) * std::size_t(header.height);
  // The file ends with the pixel grid followed by the cell grid, at 4 bytes a cell each. Counting
  // back from the end spares adding up the tables before them.
  const std::size_t cells = sound.size() - 4 * cellCount;
  const std::size_t pixels = cells - 4 * cellCount;
  // Three empty cells made to name a live grain's slot (as the old mixing fault left them), a
  // slot above the count, and a dead record's slot.
  int32_t live = 0, dead = 0;
  // Keeps the last live and the last dead slot. Slot 0 is left out, so a value still 0 afterwards
  // means that none was found, which the assertions below rule out.
  for (int32_t slot = 1; slot <= sample.ParticleCount; ++slot) {
    (sample.ParticleTable.IsLive(slot) ? live : dead) = slot;
  }
  ASSERT_GT(live, 0);
  ASSERT_GT(dead, 0);
  // Three ways for a cell to be wrong: the slot's grain lives in another cell, the slot lies above
  // ParticleCount, or its record is dead.
  const int32_t foreign[] = {live, sample.ParticleCount + 1, dead};
  std::vector<unsigned char> damaged = sound;
  std::vector<std::size_t> changed;
  // Takes the first three empty cells. The size of changed serves as the index of the next foreign
  // slot, so each slot is used once and the loop stops when all are placed.
  for (std::size_t i = 0; i < cellCount && changed.size() < std::size(foreign); ++i) {
    if (sample.CellGrid[i] != CellEmpty) continue;
    SetWord(damaged, cells + 4 * i, foreign[changed.size()]);
    // The pixel is spoiled as well, so that resetting the cell state alone would not be enough to
    // pass.
    SetWord(damaged, pixels + 4 * i, 0x00FF00);
    changed.push_back(i);
  }
  ASSERT_EQ(changed.size(), std::size(foreign));

  Options options;
  options.BGRBGColor = 0x101010;
  World world(kSampleWidth, kSampleHeight, 0);
  const LoadResult result = Read(damaged, world, options);
  ASSERT_EQ(result.status, LoadStatus::Loaded);
  EXPECT_EQ(result.repairedCells, 3);
  EXPECT_EQ(ValidateWorld(world), std::nullopt);
  // Starts from the damaged image and mends just the three cells. Any other byte changed by the
  // load would make the comparison fail.
  std::vector<unsigned char> expected = damaged;
  for (const std::size_t i : changed) {
    SetWord(expected, cells + 4 * i, CellEmpty);
    SetWord(expected, pixels + 4 * i, 0x101010);
  }
  EXPECT_EQ(Bytes(world), expected);
  EXPECT_EQ(expected, sound);  // the sample's empty cells lie on the same background
}

// A damaged file may hold any cell states and any records: it loads, and nothing done with it
// afterwards reads or writes outside a table or grid (the sanitizer build shows that).
TEST_F(GameFileTest, CellsAndRecordsThatDoNotMatchStayInBoundsLater) {
  std::vector<unsigned char> bytes = Bytes(sample);
  const GameFileHeader header = HeaderOf(bytes);
  const std::size_t barriers = kGameHeaderBytes;
  // Offsets follow the order of the file: header, barriers of 44 bytes, streams of 48, then
  // particle records of 56. The header's counts are last indices, hence the + 1 each time.
  const std::size_t streams = barriers + 44 * std::size_t(header.barriers + 1);
  const std::size_t records = streams + 48 * std::size_t(header.streams + 1);
  const std::size_t cells = bytes.size() - 4 * std::size_t(header.width * header.height);
  // Extremes of the type, the values at and just above the capacity and the count, and small
  // numbers on both sides of zero.
  const int32_t states[] = {kIntMax,
                            std::numeric_limits<int32_t>::min(),
                            header.capacity,
                            header.capacity + 1,
                            header.count,
                            header.count + 1,
                            1,
                            2,
                            0,
                            -1,
                            -2,
                            -3};
  // 7 and 12 have no common factor, so any 12 cells in a row receive each state once, in the index
  // order 0, 7, 2, 9, 4, 11, 6, 1, 8, 3, 10, 5. Neighbouring cells thus get unrelated states.
  for (std::size_t i = 0; cells + 4 * i < bytes.size(); ++i) {
    SetWord(bytes, cells + 4 * i, states[(i * 7) % std::size(states)]);
  }
  const int32_t positions[][2] = {{kIntMax, kIntMax}, {-7, -5},         {39, 29},
                                  {0, kIntMax},       {kIntMax - 1, 0}, {-2, 3}};
  // Slots 1 to 6 get these positions as their x and y; i + 1 steps over slot 0. Adding 1 to a
  // coordinate of kIntMax, as a look at a neighbour might, would overflow.
  for (std::size_t i = 0; i < std::size(positions); ++i) {
    SetWord(bytes, records + 56 * (i + 1), positions[i][0]);
    SetWord(bytes, records + 56 * (i + 1) + 4, positions[i][1]);
  }
  const int32_t wide[] = {std::numeric_limits<int32_t>::min(), kIntMax};
  // Stream 1 and barrier 1 get spans from the smallest to the largest int32_t, whose length does
  // not fit in an int32_t. The sample needs at least two streams and one barrier, or these writes
  // would land in the section that follows.
  SetWord(bytes, streams + 48 + 0, wide[0]);
  SetWord(bytes, streams + 48 + 4, wide[1]);
  SetWord(bytes, streams + 96 + 8, kIntMax);  // a spout on the last possible row
  SetWord(bytes, barriers + 44 + 0, wide[0]);
  SetWord(bytes, barriers + 44 + 4, wide[1]);
  SetWord(bytes, barriers + 44 + 8, wide[0]);
  SetWord(bytes, barriers + 44 + 12, wide[1]);

  Options options;
  World world(kSampleWidth, kSampleHeight, 0);
  const LoadResult loaded = Read(bytes, world, options);
  ASSERT_EQ(loaded.status, LoadStatus::Loaded);
  // The load succeeds because only the header and the length can reject a file here; unmatched
  // cells are cleared and counted instead.
  EXPECT_GT(loaded.repairedCells, 0);
  EXPECT_EQ(ValidateWorld(world), std::nullopt);
  Random random(3);
  // The sample's own size, an empty area and one as large as the type allows, so that limits
  // derived from the extent are tried at both ends.
  const ClientExtent extents[] = {
      {kSampleWidth, kSampleHeight + PlayfieldTop, false}, {0, 0, true}, {kIntMax, kIntMax, false}};
  for (const ClientExtent& extent : extents) {
    for (int cycle = 0; cycle < 20; ++cycle) {
      MoveParticles(world, options, random, extent);
      AddParticles(world, options, random);
    }
  }
  // The operations run on whatever the cycles left behind. Painting has to cope with the barrier
  // of extreme span, and the table is cut to 5 and then enlarged to 600, so the cycles after that
  // work on slots that were dropped and added again.
  CompactParticles(world);
  PaintBarrierTable(world, options);
  ResizeParticleTable(world, options, 5);
  ResizeParticleTable(world, options, 600);
  for (int cycle = 0; cycle < 10; ++cycle) {
    MoveParticles(world, options, random, extents[0]);
    AddParticles(world, options, random);
  }
  RemoveAllParticles(world, options);
  EXPECT_LE(world.ParticleCount, world.ParticleTable.Capacity());

  // Whatever state the world has reached, saving it must still give a file that the reader
  // accepts.
  World reloaded(kSampleWidth, kSampleHeight, 0);
  EXPECT_EQ(Read(Bytes(world), reloaded, options).status, LoadStatus::Loaded);
}

}  // namespace
}  // namespace grainbox
