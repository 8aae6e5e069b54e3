// A Host for tests: records what the simulation asks for and serves a settable extent and clock.
#pragma once

#include <string>
#include <vector>

#include "world/host.h"

namespace grainbox::testing {

class RecordingHost : public Host {
 public:
  void PlaySound(std::string_view name) override { sounds.emplace_back(name); }
  void UpdateCaption() override { events.push_back("caption"); }
  void PresentFrame() override { events.push_back("frame"); }
  int64_t ReadCounter() override { return counter += counterStep; }
  ClientExtent Extent() override { return extent; }

  std::vector<std::string> sounds;
  std::vector<std::string> events;
  ClientExtent extent{680, 600, false};
  int64_t counter = 0;
  int64_t counterStep = 1;
};

}  // namespace grainbox::testing
