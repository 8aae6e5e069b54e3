// What the simulation asks of the program around it: sounds, the caption, frames and the clock.
// The shell implements it over Qt; tests use a recorder.
#pragma once

#include <cstdint>
#include <string_view>

#include "world/world.h"

namespace grainbox {

class Host {
 public:
  virtual ~Host() = default;

  // Plays the named sound asynchronously, without cutting off one that is still playing.
  virtual void PlaySound(std::string_view name) = 0;
  // Rebuilds the caption from the current state (after every cycle while the game runs).
  virtual void UpdateCaption() = 0;
  // Hands the whole pixel buffer to the screen.
  virtual void PresentFrame() = 0;
  // The high-resolution counter and its ticks per second.
  virtual int64_t ReadCounter() = 0;
  // The main window's current client size, 0 x 0 and minimised while minimised.
  virtual ClientExtent Extent() = 0;
};

}  // namespace grainbox
