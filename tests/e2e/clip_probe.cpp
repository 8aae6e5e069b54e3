// What the end-to-end clip test needs that no installed tool tells: a session file of a
// screen-wide aged pile with a tracer grain above it, and a clip's frames as libwebp decodes them.
//   grainbox-clip-probe pile FILE WIDTH HEIGHT FLOOR_ROW   writes the game file
//   grainbox-clip-probe fresh FILE WIDTH HEIGHT            a new default game, with the tracer
//   grainbox-clip-probe clip CLIP.webp                     prints frames, size, length and where
//                                                          the tracer is in the first and last
//                                                          frame
#include <webp/demux.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "storage/game_file.h"
#include "world/emission.h"
#include "world/game_cycle.h"
#include "world/motion.h"
#include "world/options.h"
#include "world/random.h"
#include "world/world.h"

namespace grainbox {
namespace {

// The tracer's colour, which no material and no barrier has.
constexpr uint32_t kTracerColour = 0xFF00FF;
constexpr int32_t kTracerColumn = 960;
constexpr int32_t kPileRows = 520;

// The tracer, on row 1 with nothing below it down to the pile or the bottom: it falls a row a
// cycle.
void AddTracer(World& world) {
  const int32_t slot = ++world.ParticleCount;
  world.ParticleTable.Emit(slot, kTracerColumn, 1, static_cast<int32_t>(kTracerColour), 0);
  world.SetCell(kTracerColumn, 1, slot);
  world.SetPixel(kTracerColumn, 1, kTracerColour);
}

int Save(const char* path, const World& world) {
  if (const WriteResult saved = SaveGame(path, world); !saved) {
    std::fprintf(stderr, "%s: %s\n", path, saved.failure.c_str());
    return 1;
  }
  return 0;
}

// A new game as the program makes one for a window of the playfield's width: the four spouts
// pour at a fifth, two, three and four fifths of it, and the tracer falls at the middle.
int WriteFresh(const char* path, int32_t width, int32_t height) {
  Options options;
  World world(width, height, options.PMax);
  BuildKindTables(world, options);
  BuildFreshPlayfield(world, options, ClientExtent{width, height + PlayfieldTop, false});
  AddTracer(world);
  return Save(path, world);
}

int WritePile(const char* path, int32_t width, int32_t height, int32_t floorRow) {
  Options options;
  options.AllowMixing = 1;
  World world(width, height, options.PMax);
  BuildKindTables(world, options);
  ClearPlayfield(world, options);
  for (int32_t x = 0; x < width; ++x) {
    world.SetCell(x, floorRow, CellBarrier);
    world.SetPixel(x, floorRow, options.BGRBarrierColor);
  }
  int32_t slot = 0;
  for (int32_t y = floorRow - 1; y >= floorRow - kPileRows && y >= 0; --y) {
    for (int32_t x = 0; x < width && slot < options.PMax - 1; ++x) {
      ++slot;
      const int32_t kind = slot % kKindCount;
      const uint32_t colour = world.KindColourTable[static_cast<std::size_t>(kind)];
      world.ParticleTable.Emit(slot, x, y, static_cast<int32_t>(colour), kind);
      world.SetCell(x, y, slot);
      world.SetPixel(x, y, colour);
    }
  }
  world.ParticleCount = slot;
  Random random(5);
  const ClientExtent extent{width, height + PlayfieldTop, false};
  for (int n = 0; n < 150; ++n) MoveParticles(world, options, random, extent);
  AddTracer(world);
  return Save(path, world);
}

// The tracer's row in a decoded canvas (BGRA bytes), or -1.
int TracerRow(const uint8_t* canvas, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* pixel = canvas + (static_cast<std::size_t>(y) * width + kTracerColumn) * 4;
    const uint32_t rgb = pixel[0] | (pixel[1] << 8) | (static_cast<uint32_t>(pixel[2]) << 16);
    if (rgb == kTracerColour) return y;
  }
  return -1;
}

int ProbeClip(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  const WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_BGRA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  WebPAnimInfo info;
  if (decoder == nullptr || !WebPAnimDecoderGetInfo(decoder, &info)) {
    std::fprintf(stderr, "%s: not an animated WebP file\n", path);
    return 1;
  }
  const int width = static_cast<int>(info.canvas_width);
  const int height = static_cast<int>(info.canvas_height);
  int frames = 0;
  int length = 0;
  int first = -1;
  int last = -1;
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    uint8_t* canvas = nullptr;
    if (!WebPAnimDecoderGetNext(decoder, &canvas, &length)) {
      std::fprintf(stderr, "%s: frame %d does not decode\n", path, frames + 1);
      return 1;
    }
    last = width > kTracerColumn ? TracerRow(canvas, width, height) : -1;
    if (frames == 0) first = last;
    ++frames;
  }
  WebPAnimDecoderDelete(decoder);
  std::printf("frames: %d\nsize: %dx%d\nlength_ms: %d\ntracer_first: %d\ntracer_last: %d\n", frames,
              width, height, length, first, last);
  return 0;
}

}  // namespace
}  // namespace grainbox

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "pile" && argc == 6) {
    return grainbox::WritePile(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  }
  if (command == "fresh" && argc == 5) {
    return grainbox::WriteFresh(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  }
  if (command == "clip" && argc == 3) return grainbox::ProbeClip(argv[2]);
  std::fprintf(
      stderr,
      "usage: grainbox-clip-probe pile FILE WIDTH HEIGHT FLOOR_ROW | fresh FILE WIDTH HEIGHT"
      " | clip CLIP\n");
  return 1;
}
