// Writing a world's pixel grid as a picture file.
#pragma once

#include <filesystem>
#include <string>

#include "world/world.h"

namespace grainbox::tool {

// Writes the pixel grid as a PNG file; false with `error` set when it could not.
bool WritePng(const World& world, const std::filesystem::path& path, std::string& error);

}  // namespace grainbox::tool
