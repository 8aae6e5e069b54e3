// Fuzzes the appended-signature reader and the signature check behind it with hostile files.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/signature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace grainbox;
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  if (const auto parts = SplitSignedFile(file)) {
    // The parts lie in the file, one after the other, and the trailer reads back as written.
    if (parts->signature.empty()) std::abort();
    if (parts->content.data() != file.data()) std::abort();
    if (parts->signature.data() != parts->content.data() + parts->content.size()) std::abort();
    const std::string_view tail = file.substr(parts->content.size() + parts->signature.size());
    if (tail != SignatureTrailer(static_cast<uint32_t>(parts->signature.size()))) std::abort();
  }
  // No one holds the key of the built-in certificate, so nothing here can pass.
  if (VerifySignedBytes(file, BuiltInPublisherCertificate(), "Grainbox Test Publisher")) {
    std::abort();
  }
  return 0;
}
