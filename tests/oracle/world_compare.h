// Bridges between the core's World and the literal one.
#pragma once

#include <gtest/gtest.h>

#include "oracle/literal_world.h"
#include "world/world.h"

namespace grainbox::testing {

// The same state as flat arrays: both grids, every record 0 ... capacity as its 56 bytes, the
// stream table and the three counters.
LiteralWorld ToLiteral(const World& world);

// Both grids value for value, ParticleCount, LiveCount, SideDirection, the stream table and every
// record 0 ... capacity byte for byte; on a mismatch the message names the first difference.
::testing::AssertionResult SameWorld(const World& core, const LiteralWorld& literal);

}  // namespace grainbox::testing
