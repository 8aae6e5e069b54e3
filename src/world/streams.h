// Streams: the spouts that grains pour from.
#pragma once

#include <cstdint>

#include "world/host.h"
#include "world/options.h"
#include "world/world.h"

namespace grainbox {

// Unless the table already holds 4 or more streams, appends the Sand, Oil, Water and Seed spouts
// on row 0 at a fifth ... four fifths of the client width, each 7 cells wide.
void AddDefaultStreams(World& world, ClientExtent extent);

// A spout of kind "SpoutType" over client columns cx ... cx + 6 of client row cy.
void CreateSpout(World& world, const Options& options, Host& host, int32_t cx, int32_t cy);

void RemoveMostRecentStream(World& world);
void RemoveAllStreams(World& world);

// The colour of new spouts of `kind`; a kind outside 0 ... 8 takes the colour of kind 0.
uint32_t KindColour(const World& world, int32_t kind);

}  // namespace grainbox
