// Fuzzes loading a game file, and then everything the game does with what it loaded: the motion
// step, emission, compaction, painting, the pen, resizing, and saving it again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "fuzz_world.h"
#include "storage/file_io.h"
#include "storage/game_file.h"
#include "world/barriers.h"
#include "world/emission.h"
#include "world/motion.h"
#include "world/null_host.h"
#include "world/random.h"
#include "world/streams.h"

namespace {

using namespace grainbox;

// Stops the run when the world breaks its invariant: a load must bring any file to it, and every
// operation after that must keep it. (Debug builds also check after each operation inside.)
void ExpectSound(const World& world, const char* after) {
  if (const auto violation = ValidateWorld(world)) {
    std::fprintf(stderr, "after %s: %s\n", after, violation->c_str());
    std::abort();
  }
}

void RunCycles(World& world, const Options& options, Random& random, ClientExtent extent,
               int cycles) {
  for (int n = 0; n < cycles; ++n) {
    MoveParticles(world, options, random, extent);
    ExpectSound(world, "MoveParticles");
    AddParticles(world, options, random);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const unsigned char> bytes(data, size);
  MemorySource peek(bytes);
  const auto header = ReadGameHeader(peek);
  int32_t width = 16;
  int32_t height = 12;
  if (header) {
    fuzzing::FuzzGrid(*header, width, height);
    if (header->capacity > fuzzing::kFuzzCapacityLimit) {
      // Only that the check survives such a header matters here; its verdict is not needed.
      (void)CheckGameFile(*header, size, width, height);
      return 0;
    }
  }

  Options options;
  options.BGRBGColor = 0x0A0B0C;
  World world(width, height, 8);
  MemorySource source(bytes);
  const LoadResult result = ReadGame(source, world, options);
  if (result.status != LoadStatus::Loaded) return 0;
  ExpectSound(world, "LoadGame");

  Random random(size);
  const ClientExtent shown{width, height + PlayfieldTop, false};
  const ClientExtent wide{3 * width, 2 * height + PlayfieldTop, false};
  const ClientExtent minimisedWindow{0, 0, true};
  RunCycles(world, options, random, shown, 3);
  RunCycles(world, options, random, minimisedWindow, 3);
  options.AllowMixing = 0;
  RunCycles(world, options, random, wide, 2);
  options.AllowMixing = 1;

  NullHost host(shown);
  PenState pen;
  options.ActionMode = ModeErase;
  options.PenWidth = 5;
  for (const int32_t kind : {EraseAll, EraseParticles, EraseBarriers, EraseImported}) {
    pen.eraseKind = kind;
    CutOrDraw(world, pen, options, host, width / 2, PlayfieldTop + height / 2, 0);
  }
  pen = PenState{};
  options.ActionMode = ModeDraw;
  CutOrDraw(world, pen, options, host, 0, PlayfieldTop, 0);
  CutOrDraw(world, pen, options, host, width + 3, PlayfieldTop + height + 3, kKeyShift);
  CreateSpout(world, options, host, width - 3, PlayfieldTop + 1);

  CompactParticles(world);
  PaintBarrierTable(world, options);
  AddDefaultBarriers(world, shown);
  AddDefaultStreams(world, shown);
  RunCycles(world, options, random, shown, 2);
  ResizeParticleTable(world, options, world.ParticleCount / 2);
  RunCycles(world, options, random, shown, 2);
  ResizeParticleTable(world, options, world.ParticleTable.Capacity() + 16);
  RunCycles(world, options, random, wide, 2);

  // Whatever the world holds now saves as a file that loads again,
  MemorySink sink;
  if (!WriteGame(sink, world)) std::abort();
  World reloaded(width, height, 0);
  Options reloadedOptions;
  MemorySource saved(sink.Bytes());
  // and, being sound, loads without a repair.
  const LoadResult again = ReadGame(saved, reloaded, reloadedOptions);
  if (again.status != LoadStatus::Loaded || again.repairedCells != 0) std::abort();
  RemoveAllParticles(world, options);
  RemoveAllBarriers(world, options);
  return 0;
}
