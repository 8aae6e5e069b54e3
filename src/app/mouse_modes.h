// The left mouse button on the main window: drawing and erasing with the pen, spouts and
// pictures by double-click, and the Select drag with its menu. Platform-free: the window hands
// in its mouse events and is reached back only through Shell.
#pragma once

#include <cstdint>
#include <string>

#include "app/game.h"
#include "app/shell.h"

namespace grainbox {

// Key state of a mouse event: kKeyShift and kKeyControl (world/barriers.h) and this one.
inline constexpr int32_t kKeyLeftButton = 1;

// A client point packed as the events carry it: x in the low 16 bits, y in the high 16 bits,
// each the coordinate's two's-complement low half.
constexpr uint32_t PackPoint(int32_t x, int32_t y) {
  return (static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu);
}

// The window captures the mouse on button down, releases it on button up and passes on moves
// only while it holds the capture; a double-click comes after the down and up of its pair.
void OnLeftButtonDown(Game& game, Shell& shell, int32_t keys, uint32_t point);
void OnMouseMove(Game& game, Shell& shell, int32_t keys, uint32_t point);
void OnLeftButtonUp(Game& game, Shell& shell, int32_t keys, uint32_t point);
void OnLeftDoubleClick(Game& game, Shell& shell, int32_t keys, uint32_t point);

// Stamps the picture file at "ImportSize" percent centred on client point (x, y), or shows the
// "Import Image" message when it cannot be read or a side scales to 0.
void ImportImage(Game& game, Shell& shell, const std::string& path, int32_t x, int32_t y);

}  // namespace grainbox
