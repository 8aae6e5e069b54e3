// Reading the appended signature and checking it with OpenSSL's CMS functions.
#include "update/signature.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fstream>
#include <memory>
#include <system_error>

namespace grainbox {
namespace {

// Decides whether a file ends in a signature made with the key of one given certificate.
// VerifySignedFile loads the file and hands it to VerifySignedBytes, which splits off the trailer,
// compares the certificate's name with the publisher and only then runs the CMS check over the
// content. SignatureTrailer writes the same layout that SplitSignedFile takes apart. OpenSSL
// objects are held by unique_ptr, so early returns free them, and a failure at any step yields
// false or an empty optional.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
// BIO_free returns an int, while Deleter takes a function returning void.
void FreeBio(BIO* bio) {
  BIO_free(bio);
}
// Frees the stack but not the certificates in it: they stay owned by their X509Ptr, and freeing
// them here too would be a double free.
void FreeCertificates(STACK_OF(X509) * certificates) {
  sk_X509_free(certificates);
}
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, FreeBio>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
using CertificatesPtr = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), FreeCertificates>>;

BioPtr MemoryBio(std::string_view bytes) {
  // BIO_new_mem_buf takes the length as an int. It does not copy the bytes either, so they must
  // outlive the BIO.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  return BioPtr(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

// The subject's common name, or nothing when it has none or more than one.
std::optional<std::string> CommonName(X509* certificate) {
  const X509_NAME* subject = X509_get_subject_name(certificate);
  if (subject == nullptr) return std::nullopt;
  const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
  // Searching again from the first index finds a second common name, which would leave open which
  // one to compare.
  if (index < 0 || X509_NAME_get_index_by_NID(subject, NID_commonName, index) >= 0) {
    return std::nullopt;
  }
  const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, data);
  if (length < 0) return std::nullopt;
  // Built with the explicit length, so a zero byte inside the name is kept and cannot make a
  // longer name equal to a shorter one.
  std::string name(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(length));
  OPENSSL_free(utf8);
  return name;
}

X509Ptr ReadCertificate(std::string_view pem) {
  BioPtr bio = MemoryBio(pem);
  if (!bio) return nullptr;
  X509Ptr certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  // A failed parse leaves entries in the thread's OpenSSL error queue, where later calls could
  // mistake them for their own.
  ERR_clear_error();
  return certificate;
}

}  // namespace

std::optional<std::string> CertificateCommonName(std::string_view certificatePem) {
  const auto certificate = ReadCertificate(certificatePem);
  if (!certificate) return std::nullopt;
  return CommonName(certificate.get());
}

std::optional<SignedParts> SplitSignedFile(std::string_view file) {
  // At least 28 marker bytes and 12 information bytes are needed; without this test the
  // subtractions below would wrap.
  if (file.size() < kSignatureMarker.size() + kSignatureInfoSize) return std::nullopt;
  if (file.substr(file.size() - kSignatureMarker.size()) != kSignatureMarker) return std::nullopt;
  const std::string_view rest = file.substr(0, file.size() - kSignatureMarker.size());
  const auto* info =
      reinterpret_cast<const unsigned char*>(rest.data() + rest.size() - kSignatureInfoSize);
  // Algorithm, hash, signer and key-id lengths and the padding are all 0 for a CMS signature,
  // whose signed data names them itself.
  if (info[2] != kPkcs7IdType) return std::nullopt;
  for (const int i : {0, 1, 3, 4, 5, 6, 7}) {
    if (info[i] != 0) return std::nullopt;
  }
  // The length is big-endian: bytes 0, 0, 5, 220 give 5 * 256 + 220 = 1500.
  const uint64_t length = (uint64_t{info[8]} << 24) | (uint64_t{info[9]} << 16) |
                          (uint64_t{info[10]} << 8) | uint64_t{info[11]};
  const uint64_t available = rest.size() - kSignatureInfoSize;
  if (length == 0 || length > available) return std::nullopt;
  // For a file of 10040 bytes and a signature of 1500, rest has 10012 bytes, available is 10000,
  // and the content is the first 8500. Both parts are views into the caller's buffer.
  const std::size_t contentSize = static_cast<std::size_t>(available - length);
  return SignedParts{rest.substr(0, contentSize),
                     rest.substr(contentSize, static_cast<std::size_t>(length))};
}

std::string SignatureTrailer(uint32_t signatureLength) {
  std::string trailer(kSignatureInfoSize, '\0');
  trailer[2] = static_cast<char>(kPkcs7IdType);
  // The shifts are 24, 16, 8 and 0, so a length of 1500 is stored as 0, 0, 5, 220.
  for (int i = 0; i < 4; ++i) {
    trailer[8 + static_cast<std::size_t>(i)] =
        static_cast<char>((signatureLength >> (24 - 8 * i)) & 0xFFu);
  }
  trailer.append(kSignatureMarker);
  return trailer;
}

bool VerifySignedBytes(std::string_view file, std::string_view trustedCertificate,
                       std::string_view publisher) {
  const auto parts = SplitSignedFile(file);
  if (!parts) return false;

  X509Ptr certificate = ReadCertificate(trustedCertificate);
  if (!certificate) return false;
  const auto name = CommonName(certificate.get());
  if (!name || *name != publisher) return false;

  BioPtr signatureBio = MemoryBio(parts->signature);
  BioPtr contentBio = MemoryBio(parts->content);
  if (!signatureBio || !contentBio) return false;
  CmsPtr cms(d2i_CMS_bio(signatureBio.get(), nullptr));
  // Only a detached signature signs the bytes in front of it.
  if (!cms || CMS_is_detached(cms.get()) != 1) {
    ERR_clear_error();
    return false;
  }
  CertificatesPtr trusted(sk_X509_new_null());
  // The push returns the new element count, or 0 on failure. The stack only borrows the
  // certificate.
  if (!trusted || sk_X509_push(trusted.get(), certificate.get()) <= 0) return false;
  // Every signer must be found among the trusted certificates alone (CMS_NOINTERN) and have made
  // a valid signature with its key. The certificate is trusted as configured, not through a
  // chain, so chain verification is left out.
  const unsigned int flags = CMS_BINARY | CMS_NOINTERN | CMS_NO_SIGNER_CERT_VERIFY;
  // The content is passed separately because a detached signature does not contain it, and
  // CMS_BINARY keeps OpenSSL from translating line endings, which would change the digest of an
  // executable.
  const int verified =
      CMS_verify(cms.get(), trusted.get(), nullptr, contentBio.get(), nullptr, flags);
  ERR_clear_error();
  return verified == 1;
}

bool VerifySignedFile(const std::filesystem::path& file, std::string_view trustedCertificate,
                      std::string_view publisher, uint64_t sizeLimit) {
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(file, error);
  // The size is tested before the buffer is allocated, since the whole file is held in memory for
  // the check.
  if (error || size > sizeLimit) return false;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::ifstream in(file, std::ios::binary);
  // Reading fewer bytes than file_size reported fails here, for example when the file was
  // shortened in between.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
  return VerifySignedBytes(bytes, trustedCertificate, publisher);
}

}  // namespace grainbox
