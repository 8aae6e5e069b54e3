// A Host that shows and plays nothing: for running the world without a window (the tool, the
// fuzzers, benchmarks and tests that do not look at what the simulation asks for).
#pragma once

#include <cstdint>
#include <string_view>

#include "world/host.h"

namespace grainbox {

class NullHost final : public Host {
 public:
  explicit NullHost(ClientExtent extent = {}) : extent_(extent) {}

  void PlaySound(std::string_view) override {}
  void UpdateCaption() override {}
  void PresentFrame() override {}
  // A clock that never moves.
  int64_t ReadCounter() override { return 0; }
  ClientExtent Extent() override { return extent_; }

 private:
  ClientExtent extent_;
};

}  // namespace grainbox
