// Reading the update section of the settings file.
#include "update/update_config.h"

#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

#include "storage/bounded_read.h"
#include "update/signature.h"

namespace grainbox {
namespace {

// Turns the settings section into an UpdateConfig and derives from it the certificate to trust and
// the help page's address. Reading the settings reports no errors: a field is assigned only after
// its value has passed its test, so an unusable one leaves the default standing. A certificate
// that cannot serve is reported instead, as a text in problem beside an empty pem.
constexpr std::string_view kSection = "Update";

std::optional<std::string> NonEmpty(const IniFile& settings, std::string_view key) {
  auto value = settings.Get(kSection, key);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

// A whole decimal number that fills the text and lies in [low, high].
std::optional<int32_t> WholeNumber(std::string_view text, int32_t low, int32_t high) {
  int32_t value = 0;
  // from_chars accepts no leading space or "+" and reports overflow as an error. The end test
  // refuses trailing characters, so "80x" is no number.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

UpdateConfig ReadUpdateConfig(const IniFile& settings) {
  UpdateConfig config;
  if (const auto host = NonEmpty(settings, "UpdateHost")) {
    // Without a colon, rfind gives npos: substr then takes the whole text and the port stays 80.
    // "server:8080" splits into "server" and 8080.
    const std::size_t colon = host->rfind(':');
    std::string name = host->substr(0, colon);
    std::optional<int32_t> port = 80;
    if (colon != std::string::npos) {
      port = WholeNumber(std::string_view(*host).substr(colon + 1), 1, 65535);
    }
    // Name, port and base address change together or not at all: "server:", ":80" and
    // "server:70000" leave all three at their defaults.
    if (!name.empty() && port) {
      config.host = std::move(name);
      config.port = static_cast<uint16_t>(*port);
      config.baseUrl = "http://" + *host + "/files/";
    }
  }
  // Comes after the host, so that an explicit base address replaces the one built from it; host
  // and port stay as they are.
  if (const auto url = NonEmpty(settings, "UpdateBaseUrl")) config.baseUrl = *url;
  if (const auto publisher = NonEmpty(settings, "UpdatePublisher")) config.publisher = *publisher;
  if (const auto file = NonEmpty(settings, "UpdateCertificate")) config.certificateFile = *file;
  if (const auto help = NonEmpty(settings, "HelpBaseAddress")) config.helpBaseAddress = *help;
  if (const auto timeout = NonEmpty(settings, "UpdateTimeoutMs")) {
    if (const auto ms = WholeNumber(*timeout, 1, kMaxUpdateTimeoutMs)) config.timeoutMs = *ms;
  }
  return config;
}

TrustedCertificate ReadTrustedCertificate(const UpdateConfig& config) {
  // The built-in certificate skips the name comparison below; VerifySignedBytes still makes it for
  // each download.
  if (config.certificateFile.empty()) return {std::string(BuiltInPublisherCertificate()), {}};
  const BoundedRead read = ReadBoundedFile(config.certificateFile, kMaxCertificateFileBytes);
  if (read.status == ReadStatus::Missing) return {{}, ErrorText(ENOENT)};
  if (read.status != ReadStatus::Read) return {{}, read.reason};
  const std::optional<std::string> subject = CertificateCommonName(read.bytes);
  if (!subject) return {{}, "it holds no certificate"};
  // The same exact comparison as in VerifySignedBytes, made early so that a mismatch is known
  // before anything is downloaded.
  if (*subject != config.publisher) {
    return {{},
            "its certificate is made out to \"" + *subject + "\", not to the publisher \"" +
                config.publisher + "\""};
  }
  return {read.bytes, {}};
}

std::string LocalHelpBaseAddress(const std::filesystem::path& programFolder) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::absolute(programFolder, error);
  // If the absolute path cannot be determined, the folder is used as given.
  if (error) folder = programFolder;
  const std::string path = folder.lexically_normal().generic_string();
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string address = "file://";
  for (const char c : path) {
    // char may be signed; without the cast, a byte above 127 could give a negative index into
    // kHex.
    const auto byte = static_cast<unsigned char>(c);
    // ASCII only, whatever the locale says about the bytes of a UTF-8 name.
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       std::string_view("-._~/").find(c) != std::string_view::npos;
    if (plain) {
      address += c;
    } else {
      // A space (0x20) becomes "%20"; a two-byte UTF-8 letter such as C3 BC becomes "%C3%BC".
      address += '%';
      address += kHex[byte >> 4];
      address += kHex[byte & 0x0F];
    }
  }
  // The page's path brings its own "/": a folder such as "/" or "/opt/" must not double it.
  while (address.size() > std::string_view("file://").size() && address.back() == '/') {
    address.pop_back();
  }
  return address;
}

std::string HelpPageAddress(const UpdateConfig& config,
                            const std::filesystem::path& programFolder) {
  const std::string base =
      config.helpBaseAddress.empty() ? LocalHelpBaseAddress(programFolder) : config.helpBaseAddress;
  return base + kHelpPagePath;
}

}  // namespace grainbox
