// The spouts: the four defaults, spouts made by double-click, and removing them.
#include "world/streams.h"

#include "world/rounding.h"

namespace grainbox {

// Reads the table that BuildKindTables fills, so that has to run before spouts are made.
uint32_t KindColour(const World& world, int32_t kind) {
  const bool known = kind >= 0 && kind < kKindCount;
  return world.KindColourTable[static_cast<std::size_t>(known ? kind : KindSand)];
}

void AddDefaultStreams(World& world, ClientExtent extent) {
  // Entry 0 of the table is a placeholder and does not count as a spout. With one to three spouts
  // present, all four defaults are still appended.
  if (world.StreamTable.size() - 1 >= 4) return;
  const double clientWidth = extent.minimised ? 0 : extent.width;
  for (int32_t j = 1; j <= 4; ++j) {
    Stream stream;
    // A client width of 1000 puts the left ends at 200, 400, 600 and 800. A minimised window
    // counts as width 0, so all four start at column 0.
    stream.x1 = RoundHalfEven(clientWidth * j / 5);
    stream.x2 = stream.x1 + 6;
    stream.y = 0;
    stream.kind = j - 1;
    stream.colour = static_cast<int32_t>(KindColour(world, j - 1));
    world.StreamTable.push_back(stream);
  }
  CheckWorld(world, "AddDefaultStreams");
}

void CreateSpout(World& world, const Options& options, Host& host, int32_t cx, int32_t cy) {
  Stream stream;
  stream.x1 = cx;
  stream.x2 = cx + 6;
  stream.y = cy - PlayfieldTop;
  stream.kind = options.SpoutType;
  stream.colour = static_cast<int32_t>(KindColour(world, options.SpoutType));
  world.StreamTable.push_back(stream);
  if (options.PlaySounds != 0) host.PlaySound("xwavspout");
  CheckWorld(world, "CreateSpout");
}

void RemoveMostRecentStream(World& world) {
  // Stops at size 1 so that the placeholder at index 0 stays.
  if (world.StreamTable.size() > 1) world.StreamTable.pop_back();
  CheckWorld(world, "RemoveMostRecentStream");
}

void RemoveAllStreams(World& world) {
  // Leaves one blank entry, not an empty table, because AddDefaultStreams subtracts 1 from the
  // unsigned size.
  world.StreamTable.assign(1, Stream{});
  CheckWorld(world, "RemoveAllStreams");
}

}  // namespace grainbox
