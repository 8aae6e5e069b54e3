// Test-only publishers: a fresh key and self-signed certificate made at test time, and files
// signed with them in the appended-signature layout. No key here belongs to a real publisher.
#pragma once

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "update/signature.h"

namespace grainbox::testing {

// Makes a fresh P-256 key and a certificate signed with that same key, then signs content with the
// pair. The constructor does all the setup and throws if a key or certificate cannot be made, so
// the const methods can rely on both. Signing builds a CMS structure in memory, and the full file
// is the content, those bytes and a trailer holding their length.
class TestPublisher {
 public:
  explicit TestPublisher(const std::string& commonName) {
    key_.reset(EVP_EC_gen("P-256"));
    certificate_.reset(X509_new());
    if (!key_ || !certificate_) throw std::runtime_error("no key");
    X509* cert = certificate_.get();
    // X.509 counts versions from zero, so 2 stands for version 3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    // Valid for 3600 seconds from now, which is ample for a test run.
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_NAME* name = X509_get_subject_name(cert);
    // The first -1 takes the length from the terminating zero, the second appends the entry at the
    // end.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    // Issuer and subject are the same name, which makes the certificate self-signed.
    X509_set_issuer_name(cert, name);
    X509_set_pubkey(cert, key_.get());
    // Signing comes last because the signature covers the fields set above.
    if (X509_sign(cert, key_.get(), EVP_sha256()) <= 0) throw std::runtime_error("no cert");
  }

  std::string CertificatePem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(bio.get(), certificate_.get());
    return BioText(bio.get());
  }
  std::string KeyPem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_PrivateKey(bio.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr);
    return BioText(bio.get());
  }

  // The DER CMS signature over `content`, detached unless `attached`.
  std::string Signature(std::string_view content, bool attached = false) const {
    // The BIO reads the caller's bytes in place, so `content` must stay alive until the signature
    // is made.
    std::unique_ptr<BIO, decltype(&BIO_free)> in(
        BIO_new_mem_buf(content.data(), static_cast<int>(content.size())), BIO_free);
    // Without CMS_BINARY the content would be treated as text and its line endings converted
    // before signing.
    unsigned int flags = CMS_BINARY;
    if (!attached) flags |= CMS_DETACHED;
    std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
        CMS_sign(certificate_.get(), key_.get(), nullptr, in.get(), flags), CMS_ContentInfo_free);
    if (!cms) throw std::runtime_error("no signature");
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
    i2d_CMS_bio(out.get(), cms.get());
    return BioText(out.get());
  }

  // `content` followed by its signature and the trailer.
  std::string Sign(std::string_view content, bool attached = false) const {
    const std::string signature = Signature(content, attached);
    return std::string(content) + signature +
           SignatureTrailer(static_cast<uint32_t>(signature.size()));
  }

 private:
  static std::string BioText(BIO* bio) {
    char* data = nullptr;
    // `data` points into memory the BIO owns, so the text is copied out before the caller frees
    // it.
    const long size = BIO_ctrl(bio, BIO_CTRL_INFO, 0, &data);
    return std::string(data, static_cast<std::size_t>(size));
  }

  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{nullptr, EVP_PKEY_free};
  std::unique_ptr<X509, decltype(&X509_free)> certificate_{nullptr, X509_free};
};

}  // namespace grainbox::testing
