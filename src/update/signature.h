// The signature that a downloaded executable carries: a detached CMS (PKCS #7) signature appended
// in the layout of signed kernel modules, checked against the trusted publisher certificate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace grainbox {

// The end of a signed file: the signed bytes, the DER signature, kSignatureInfoSize bytes of
// signature information (algorithm, hash, identifier type, signer and key-id lengths, three
// bytes of padding, the signature's length as a big-endian 32-bit number), then kSignatureMarker.
inline constexpr std::string_view kSignatureMarker = "~Module signature appended~\n";
inline constexpr std::size_t kSignatureInfoSize = 12;
// The identifier type of a CMS signature; the other fields of the information are then 0.
inline constexpr uint8_t kPkcs7IdType = 2;

struct SignedParts {
  std::string_view content;    // the bytes that were signed
  std::string_view signature;  // the DER-encoded CMS signature over them
};

// The two parts of a signed file, or nothing when its trailer is missing or malformed.
[[nodiscard]] std::optional<SignedParts> SplitSignedFile(std::string_view file);

// The trailer that SplitSignedFile reads back: information and marker for a signature of the
// given length.
std::string SignatureTrailer(uint32_t signatureLength);

// The publisher certificate built into the program, in PEM form.
std::string_view BuiltInPublisherCertificate();

// The subject common name of a PEM certificate; nothing when it cannot be read or has no single
// common name.
[[nodiscard]] std::optional<std::string> CertificateCommonName(std::string_view certificatePem);

// Whether `file` carries a valid signature made with the key of the PEM certificate
// `trustedCertificate`, whose subject common name is exactly `publisher`. Only the trusted
// certificate can have signed: certificates inside the signature are not consulted. Files
// larger than `sizeLimit` are refused unread.
[[nodiscard]] bool VerifySignedFile(const std::filesystem::path& file,
                                    std::string_view trustedCertificate, std::string_view publisher,
                                    uint64_t sizeLimit);

// The same check over bytes in memory.
[[nodiscard]] bool VerifySignedBytes(std::string_view file, std::string_view trustedCertificate,
                                     std::string_view publisher);

}  // namespace grainbox
