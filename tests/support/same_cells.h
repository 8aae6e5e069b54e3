// The world as the player sees and plays it, compared: what an undo must give back when grains
// may come back in other slots than they had.
#pragma once

#include <gtest/gtest.h>

#include "world/world.h"

namespace grainbox::testing {

// Both tables, every pixel, every cell's state, and for a grain its colour, kind and reserved
// words, whichever slot holds it. The message names the first cell that differs.
inline ::testing::AssertionResult SameCells(const World& a, const World& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) {
    return ::testing::AssertionFailure() << "the grids differ in size";
  }
  if (a.StreamTable != b.StreamTable) return ::testing::AssertionFailure() << "the streams differ";
  if (a.BarrierTable != b.BarrierTable) {
    return ::testing::AssertionFailure() << "the barriers differ";
  }
  const auto grain = [](const World& w, int32_t state) {
    Particle record = w.ParticleTable.Read(state);
    record.x = record.y = 0;
    return record;
  };
  for (int32_t y = 0; y < a.Height(); ++y) {
    for (int32_t x = 0; x < a.Width(); ++x) {
      const int32_t sa = a.CellAt(x, y);
      const int32_t sb = b.CellAt(x, y);
      const bool ga = sa >= 1 && sa <= a.ParticleTable.Capacity();
      const bool gb = sb >= 1 && sb <= b.ParticleTable.Capacity();
      const bool same = a.PixelAt(x, y) == b.PixelAt(x, y) &&
                        (ga || gb ? ga && gb && grain(a, sa) == grain(b, sb) : sa == sb);
      if (!same) {
        return ::testing::AssertionFailure()
               << "cell (" << x << ", " << y << "): state " << sa << " pixel " << a.PixelAt(x, y)
               << " against state " << sb << " pixel " << b.PixelAt(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The world keeps its invariant (ValidateWorld), or the violation.
inline ::testing::AssertionResult Valid(const World& world) {
  if (const auto violation = ValidateWorld(world)) {
    return ::testing::AssertionFailure() << *violation;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace grainbox::testing
