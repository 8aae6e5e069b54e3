// The world's construction, its kind colours and the recolouring pass.
#include "world/world.h"

#include <algorithm>

namespace grainbox {

World::World(int32_t width, int32_t height, int32_t capacity)
    : PixelGrid(width, height),
      CellGrid(PixelGrid.PixelCount(), CellEmpty),
      ParticleTable(capacity) {}

void BuildKindTables(World& world, const Options& options) {
  const int32_t refs[kKindCount] = {options.SandColor,  options.OilColor,   options.WaterColor,
                                    options.SeedColor,  options.FireColor,  options.SaltColor,
                                    options.LaserColor, options.CloudColor, options.VirusColor};
  for (int k = 0; k < kKindCount; ++k) {
    world.KindColourTable[static_cast<std::size_t>(k)] =
        PixelFromColourRef(static_cast<uint32_t>(refs[k]));
  }
}

void RecolorPixels(World& world, uint32_t oldPixel, uint32_t newPixel) {
  uint32_t* pixels = world.PixelGrid.Pixels();
  std::replace(pixels, pixels + world.PixelGrid.PixelCount(), oldPixel, newPixel);
}

}  // namespace grainbox
