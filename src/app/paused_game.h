// Holding the game still while a command waits for the user.
#pragma once

#include <cstdint>

#include "world/options.h"

namespace grainbox {

// Clears "PlayGame" for the lifetime of the object and puts the remembered value back: opening,
// saving and printing run paused, since the timer goes on ticking under their dialogs.
class PausedGame {
 public:
  explicit PausedGame(Options& options) : options_(options), remembered_(options.PlayGame) {
    options_.PlayGame = 0;
  }
  ~PausedGame() { options_.PlayGame = remembered_; }
  PausedGame(const PausedGame&) = delete;
  PausedGame& operator=(const PausedGame&) = delete;

 private:
  Options& options_;
  int32_t remembered_;
};

}  // namespace grainbox
