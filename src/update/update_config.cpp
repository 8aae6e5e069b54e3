// Reading the update section of the settings file.
#include "update/update_config.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace grainbox {
namespace {

constexpr std::string_view kSection = "Update";

std::optional<std::string> NonEmpty(const IniFile& settings, std::string_view key) {
  auto value = settings.Get(kSection, key);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

// A whole decimal number that fills the text and lies in [low, high].
std::optional<int32_t> WholeNumber(std::string_view text, int32_t low, int32_t high) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

UpdateConfig ReadUpdateConfig(const IniFile& settings) {
  UpdateConfig config;
  if (const auto host = NonEmpty(settings, "UpdateHost")) {
    const std::size_t colon = host->rfind(':');
    std::string name = host->substr(0, colon);
    std::optional<int32_t> port = 80;
    if (colon != std::string::npos) {
      port = WholeNumber(std::string_view(*host).substr(colon + 1), 1, 65535);
    }
    if (!name.empty() && port) {
      config.host = std::move(name);
      config.port = static_cast<uint16_t>(*port);
      config.baseUrl = "http://" + *host + "/files/";
    }
  }
  if (const auto url = NonEmpty(settings, "UpdateBaseUrl")) config.baseUrl = *url;
  if (const auto publisher = NonEmpty(settings, "UpdatePublisher")) config.publisher = *publisher;
  if (const auto file = NonEmpty(settings, "UpdateCertificate")) config.certificateFile = *file;
  if (const auto help = NonEmpty(settings, "HelpBaseAddress")) config.helpBaseAddress = *help;
  if (const auto timeout = NonEmpty(settings, "UpdateTimeoutMs")) {
    if (const auto ms = WholeNumber(*timeout, 1, kMaxUpdateTimeoutMs)) config.timeoutMs = *ms;
  }
  return config;
}

std::string HelpPageAddress(const UpdateConfig& config) {
  return config.helpBaseAddress + "/sw/grainbox.htm";
}

}  // namespace grainbox
