// Fuzzes the SVG self-containment check that every SVG picture passes before it is decoded.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "storage/svg_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace grainbox;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!SvgIsSelfContained(text)) return 0;
  // The check reads the whole document: nothing an accepted document ends or begins with can
  // hide a reference to a file placed after or before it.
  const std::string outside = "<image href='/etc/passwd'/>";
  if (SvgIsSelfContained(std::string(text) + outside)) std::abort();
  if (SvgIsSelfContained(outside + std::string(text))) std::abort();
  return 0;
}
