// The appended signature: its trailer, and which files pass the check.
#include "update/signature.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/scratch_folder.h"
#include "update/test_publisher.h"
#include "update/update_config.h"

namespace grainbox {
namespace {

using testing::TestPublisher;

// Checks how a signed file is split into content and signature, and which files verify against a
// publisher's certificate. The trailer tests build their bytes by hand, since splitting needs no
// real key. The check tests sign content with publishers made once for the suite and then spoil
// the file or pass other certificates and names. The last tests compare the built-in certificate
// with the default settings and send the release script's output through the same check.
std::string WithTrailer(std::string_view body, std::string info) {
  return std::string(body) + info + std::string(kSignatureMarker);
}

TEST(SignatureTrailer, SplitsContentAndSignature) {
  // "SIG" is three bytes long, the length the trailer is given, so the split falls right after
  // "ELF-bytes".
  const std::string file = "ELF-bytes" + std::string("SIG") + SignatureTrailer(3);
  const auto parts = SplitSignedFile(file);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->content, "ELF-bytes");
  EXPECT_EQ(parts->signature, "SIG");
  // A signature that takes every byte before the trailer signs empty content.
  const auto whole = SplitSignedFile("SIG" + SignatureTrailer(3));
  ASSERT_TRUE(whole);
  EXPECT_TRUE(whole->content.empty());
}

TEST(SignatureTrailer, MalformedTrailersAreRefused) {
  // Cutting off the marker leaves the information block for a three-byte signature, valid until a
  // row changes it.
  const std::string good = SignatureTrailer(3).substr(0, kSignatureInfoSize);
  // Returns a copy with one byte replaced, so a row breaks a single field and the refusal can have
  // no other cause.
  auto with = [&](std::size_t index, char value) {
    std::string info = good;
    info[index] = value;
    return info;
  };
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"no marker", "contentSIG" + good},
      {"marker without line feed", "contentSIG" + good + "~Module signature appended~"},
      {"too short for the information", "SIG" + std::string(kSignatureMarker)},
      {"marker only", std::string(kSignatureMarker)},
      {"other identifier type", WithTrailer("contentSIG", with(2, 1))},
      {"algorithm set", WithTrailer("contentSIG", with(0, 1))},
      {"hash set", WithTrailer("contentSIG", with(1, 4))},
      {"signer name length set", WithTrailer("contentSIG", with(3, 1))},
      {"key id length set", WithTrailer("contentSIG", with(4, 1))},
      {"padding set", WithTrailer("contentSIG", with(7, 1))},
      {"signature length 0", "contentSIG" + SignatureTrailer(0)},
      {"signature longer than the file", "SIG" + SignatureTrailer(4)},
      {"length beyond 32 bits' worth of file", "SIG" + SignatureTrailer(0xFFFFFFFFu)},
  };
  // A length of 4 after "SIG" claims one byte more than the file has before its trailer, the
  // nearest miss among the length rows.
  for (const auto& c : cases) {
    EXPECT_FALSE(SplitSignedFile(c.file)) << c.name;
  }
}

// Three publishers share the suite: the trusted one, a stranger with another name and key, and an
// impostor with the trusted name but a key of its own. They are static, so keys are made once and
// not for each test.
class SignatureCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    publisher_ = new TestPublisher("Grainbox Test Publisher");
    stranger_ = new TestPublisher("Someone Else");
    // A second object with the same name still generates a fresh key, so a check that compared
    // names alone would accept its files.
    impostor_ = new TestPublisher("Grainbox Test Publisher");
  }
  static void TearDownTestSuite() {
    delete publisher_;
    delete stranger_;
    delete impostor_;
  }
  // Trusts the first publisher whoever signed `file`, which is what lets the foreign files be
  // tried with the same call.
  static bool Check(std::string_view file) {
    return VerifySignedBytes(file, publisher_->CertificatePem(), "Grainbox Test Publisher");
  }

  static inline TestPublisher* publisher_ = nullptr;
  static inline TestPublisher* stranger_ = nullptr;
  static inline TestPublisher* impostor_ = nullptr;
  // The literal is split after \x7F because the E of "ELF" would otherwise be read as another hex
  // digit of the escape.
  const std::string content_ = std::string(
                                   "\x7F"
                                   "ELF",
                                   4) +
                               std::string(3000, '\x90') + "end";
};

TEST_F(SignatureCheck, GenuineFilePasses) {
  EXPECT_TRUE(Check(publisher_->Sign(content_)));
  // Empty content is still signed, so this file consists of the signature and the trailer alone.
  EXPECT_TRUE(Check(publisher_->Sign("")));
}

TEST_F(SignatureCheck, AlteredOrForeignFilesFail) {
  const std::string genuine = publisher_->Sign(content_);
  std::string tampered = genuine;
  // Offset 100 lies in the 3000 filler bytes, so the signature and trailer stay intact and the
  // content alone is wrong.
  tampered[100] ^= 1;
  // Made apart from the file so that a row can put it behind content with an extra "x": the layout
  // is valid, but the signature covers other bytes.
  const std::string signature = publisher_->Signature(content_);
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"one content byte changed", tampered},
      {"content cut short", genuine.substr(1)},
      {"unsigned", content_},
      {"empty", ""},
      {"signature of other content",
       content_ + "x" + signature + SignatureTrailer(static_cast<uint32_t>(signature.size()))},
      {"signed by another publisher", stranger_->Sign(content_)},
      {"another key under the publisher's name", impostor_->Sign(content_)},
      {"signature carrying its content", publisher_->Sign(content_, /*attached=*/true)},
      {"garbage in place of the signature",
       content_ + std::string(200, 'x') + SignatureTrailer(200)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Check(c.file)) << c.name;
  }
}

TEST_F(SignatureCheck, PublisherNameAndCertificateMustMatch) {
  const std::string file = publisher_->Sign(content_);
  // The configured name must be the certificate's common name, exactly.
  EXPECT_FALSE(VerifySignedBytes(file, publisher_->CertificatePem(), "Grainbox Test"));
  // The same letters in another case are a different name.
  EXPECT_FALSE(VerifySignedBytes(file, publisher_->CertificatePem(), "grainbox test publisher"));
  // A certificate that cannot be read trusts no one.
  EXPECT_FALSE(VerifySignedBytes(file, "", "Grainbox Test Publisher"));
  // A PEM header with a broken body must end like the empty text above, in a refusal.
  EXPECT_FALSE(
      VerifySignedBytes(file, "-----BEGIN CERTIFICATE-----\nAAAA\n", "Grainbox Test Publisher"));
  // The stranger's own certificate trusts the stranger's file, not the publisher's.
  EXPECT_TRUE(
      VerifySignedBytes(stranger_->Sign(content_), stranger_->CertificatePem(), "Someone Else"));
  EXPECT_FALSE(VerifySignedBytes(file, stranger_->CertificatePem(), "Someone Else"));
}

// The limit is inclusive: a file of exactly that many bytes passes, and a limit one byte smaller
// refuses the same file. A missing file gives false as well.
TEST_F(SignatureCheck, FileCheckReadsTheFileWithinItsLimit) {
  testing::ScratchFolder folder;
  const std::string file = publisher_->Sign(content_);
  testing::WriteText(folder / "grainbox.new", file);
  const std::string pem = publisher_->CertificatePem();
  EXPECT_TRUE(
      VerifySignedFile(folder / "grainbox.new", pem, "Grainbox Test Publisher", file.size()));
  EXPECT_FALSE(
      VerifySignedFile(folder / "grainbox.new", pem, "Grainbox Test Publisher", file.size() - 1));
  EXPECT_FALSE(VerifySignedFile(folder / "missing.new", pem, "Grainbox Test Publisher", 1 << 20));
}

// Ties two separate defaults together: replacing the built-in certificate with one under another
// name means changing the default publisher too.
TEST(BuiltInCertificate, NamesTheDefaultPublisher) {
  EXPECT_EQ(CertificateCommonName(BuiltInPublisherCertificate()), UpdateConfig().publisher);
  EXPECT_FALSE(CertificateCommonName("not a certificate"));
}

// The publishers' release script signs in the layout and the way the check accepts.
TEST_F(SignatureCheck, ReleaseScriptSignsForTheCheck) {
  testing::ScratchFolder folder;
  testing::WriteText(folder / "key.pem", publisher_->KeyPem());
  testing::WriteText(folder / "cert.pem", publisher_->CertificatePem());
  testing::WriteText(folder / "GrainBox", content_);
  // The arguments are the executable, the version, the key, the certificate and the output folder.
  // Single quotes keep paths with spaces in one piece for the shell.
  const std::string command =
      std::string(GRAINBOX_SOURCE_DIR "/tools/sign-release ") + "'" +
      (folder / "GrainBox").string() + "' 5.3 '" + (folder / "key.pem").string() + "' '" +
      (folder / "cert.pem").string() + "' '" + (folder / "served").string() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(testing::ReadText(folder / "served" / "grainbox.ver"), "5.3\n");
  const std::string file = testing::ReadText(folder / "served" / "grainbox.new");
  EXPECT_TRUE(Check(file));
  const auto parts = SplitSignedFile(file);
  ASSERT_TRUE(parts);
  // The script must leave the executable's bytes as they were and only append to them.
  EXPECT_EQ(parts->content, content_);
  // Another publisher's certificate does not verify with this key, and the script says so.
  testing::WriteText(folder / "cert.pem", stranger_->CertificatePem());
  // The command names the same paths as before, so it now meets the stranger's certificate beside
  // the first publisher's key.
  EXPECT_NE(std::system(command.c_str()), 0);
}

}  // namespace
}  // namespace grainbox
