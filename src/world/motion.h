// The motion step: every live grain moves by at most one cell.
#pragma once

#include "world/options.h"
#include "world/random.h"
#include "world/world.h"

namespace grainbox {

// Negates SideDirection, then visits slots 1 ... ParticleCount in ascending order: a grain on or
// below the last visible row (the client height less 181) leaves the playfield unless the window is
// minimised; otherwise it takes the first empty cell of below, side -d, side +d, diagonal -d,
// diagonal +d; otherwise, with "AllowMixing", it makes one random move that may trade places with a
// neighbouring grain. Counts the live records it meets into LiveCount. Allocates nothing.
void MoveParticles(World& world, const Options& options, Random& random, ClientExtent extent);

}  // namespace grainbox
