// Where the online update looks: the server, the trusted publisher and the help page, read from
// the section "Update" of the settings file, which the program reads and never writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "storage/ini_file.h"

namespace grainbox {

struct UpdateConfig {
  // The update server's name (or IPv4 address) and TCP port, from "UpdateHost" ("name" or
  // "name:port"; the port is 80 unless given).
  std::string host = "updates.grainbox.example";
  uint16_t port = 80;
  // "UpdateBaseUrl": the absolute prefix of the update files, on the same host, path "/files/".
  // Without the key it is built from "UpdateHost".
  std::string baseUrl = "http://updates.grainbox.example/files/";
  // "UpdatePublisher": the subject common name that the signer of a download must carry.
  std::string publisher = "Grainbox Test Publisher";
  // "UpdateCertificate": a PEM file holding the trusted publisher certificate; empty means the
  // certificate built into the program.
  std::string certificateFile;
  // "HelpBaseAddress": the web address in front of the help page's path. Empty: the program's
  // own folder as a file address, where the help page is installed (LocalHelpBaseAddress).
  std::string helpBaseAddress;
  // "UpdateTimeoutMs": how long any one wait for the server may take. Tests shorten it; values
  // outside 1 ... kMaxUpdateTimeoutMs are ignored.
  int32_t timeoutMs = 60000;
};

inline constexpr int32_t kMaxUpdateTimeoutMs = 600000;

// The section's values over the built-in defaults. A key that is missing, empty or unusable (a
// port that is no number from 1 to 65535, a timeout out of range) keeps its default.
UpdateConfig ReadUpdateConfig(const IniFile& settings);

// The publisher certificate that a download's signature is checked against, in PEM form: the
// file "UpdateCertificate" names, or else the one built into the program. Read with the
// settings, so that a file that cannot serve is told at start rather than after a download.
struct [[nodiscard]] TrustedCertificate {
  std::string pem;      // empty when the named file cannot serve: then no download is trusted
  std::string problem;  // why it cannot: "No such file or directory", "holds no certificate" ...
};

// A certificate file is a few kilobytes; anything far larger is no certificate.
inline constexpr std::size_t kMaxCertificateFileBytes = std::size_t{1} << 20;

// The certificate of `config`. A named file is refused when it cannot be read (missing, no
// regular file, larger than kMaxCertificateFileBytes), holds no PEM certificate, or names a
// subject other than the configured publisher, whose downloads it could then never accept.
TrustedCertificate ReadTrustedCertificate(const UpdateConfig& config);

// The help page's path below the base address, and below the program's folder.
inline constexpr char kHelpPagePath[] = "/sw/grainbox.htm";

// The file address of `programFolder` (made absolute and normal): "file://" and the path with
// every byte but letters, digits, "-._~" and "/" percent-encoded, without a closing "/".
std::string LocalHelpBaseAddress(const std::filesystem::path& programFolder);

// The help page: the configured base address, or else LocalHelpBaseAddress(programFolder),
// followed by "/sw/grainbox.htm".
std::string HelpPageAddress(const UpdateConfig& config, const std::filesystem::path& programFolder);

}  // namespace grainbox
