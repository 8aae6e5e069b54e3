// The update section of the settings file over the built-in defaults.
#include "update/update_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/scratch_folder.h"
#include "update/signature.h"
#include "update/test_publisher.h"

namespace grainbox {
namespace {

// Parses settings text into an update configuration and compares its fields, and the help page
// address built from them, with the defaults or the given values. Absent and unusable settings
// leave the defaults in place. The last test goes on to the certificate file a configuration
// names, which yields either its PEM text or a description of the problem, with the other of the
// two empty.
TEST(UpdateConfig, MissingSectionGivesTheDefaults) {
  // The key is a valid one but stands in another section, so it must not be picked up.
  const UpdateConfig config = ReadUpdateConfig(IniFile::Parse("[All]\nUpdateHost=elsewhere\n"));
  const UpdateConfig defaults;
  EXPECT_EQ(config.host, defaults.host);
  EXPECT_EQ(config.port, 80);
  // Port 80 is left out of the address, whereas the next test's 8123 appears in it.
  EXPECT_EQ(config.baseUrl, "http://" + defaults.host + "/files/");
  EXPECT_TRUE(config.certificateFile.empty());
  EXPECT_EQ(config.timeoutMs, 60000);
  EXPECT_EQ(HelpPageAddress(config, "/opt/grainbox"), "file:///opt/grainbox/sw/grainbox.htm");
}

TEST(UpdateConfig, HostWithPortAlsoGivesTheBaseUrl) {
  // The section name is in lower case here and capitalised in other tests, and both are found.
  const UpdateConfig config = ReadUpdateConfig(IniFile::Parse(
      "[update]\nUpdateHost=127.0.0.1:8123\nUpdatePublisher=Test Publisher\n"
      "UpdateCertificate=/tmp/cert.pem\nHelpBaseAddress=http://help.test\nUpdateTimeoutMs=250\n"));
  EXPECT_EQ(config.host, "127.0.0.1");
  EXPECT_EQ(config.port, 8123);
  EXPECT_EQ(config.baseUrl, "http://127.0.0.1:8123/files/");
  EXPECT_EQ(config.publisher, "Test Publisher");
  EXPECT_EQ(config.certificateFile, "/tmp/cert.pem");
  EXPECT_EQ(config.timeoutMs, 250);
  EXPECT_EQ(HelpPageAddress(config, "/opt/grainbox"), "http://help.test/sw/grainbox.htm");
}

// Without "HelpBaseAddress" the page is the one installed beside the program, named by a file
// address that a browser reads back as that path.
TEST(UpdateConfig, DefaultHelpPageIsTheFileBesideTheProgram) {
  struct Case {
    const char* folder;
    const char* address;
  };
  // A trailing slash does not double, and ".." is resolved before the address is built. Characters
  // with a meaning in addresses are percent-encoded, and so are bytes beyond ASCII: the ö is two
  // bytes in UTF-8, C3 and B6, and becomes %C3%B6. Slashes, dots, underscores and the tilde stay
  // as they are.
  const Case cases[] = {
      {"/opt/grainbox", "file:///opt/grainbox/sw/grainbox.htm"},
      {"/opt/grainbox/", "file:///opt/grainbox/sw/grainbox.htm"},
      {"/", "file:///sw/grainbox.htm"},
      {"/opt/a/../grain box", "file:///opt/grain%20box/sw/grainbox.htm"},
      {"/home/u/50%#1?x=y", "file:///home/u/50%25%231%3Fx%3Dy/sw/grainbox.htm"},
      {"/home/j\xC3\xB6rg/Spiel_v1.2~", "file:///home/j%C3%B6rg/Spiel_v1.2~/sw/grainbox.htm"},
  };
  // A key with an empty value counts as not set.
  const UpdateConfig config = ReadUpdateConfig(IniFile::Parse("[Update]\nHelpBaseAddress=\n"));
  for (const Case& c : cases) {
    EXPECT_EQ(HelpPageAddress(config, c.folder), c.address) << c.folder;
  }
  // A folder given relative to the current one is made absolute first.
  const std::string here = std::filesystem::current_path().generic_string();
  EXPECT_EQ(HelpPageAddress(config, "."), LocalHelpBaseAddress(here) + "/sw/grainbox.htm");
  // The helper makes a relative folder absolute by itself too. Searching from position 0 and
  // nowhere else makes this a test of the prefix.
  EXPECT_EQ(LocalHelpBaseAddress("relative").rfind("file:///", 0), 0u);
}

// A configured base stays exactly as configured, whatever the program's folder.
TEST(UpdateConfig, ConfiguredHelpBaseAddressIsKept) {
  // The bases end without a slash, and the page's path, which starts with one, is joined on
  // unchanged.
  for (const char* base : {"https://help.test/x", "file:///srv/help", "http://h.test:8080"}) {
    const UpdateConfig config =
        ReadUpdateConfig(IniFile::Parse(std::string("[Update]\nHelpBaseAddress=") + base));
    EXPECT_EQ(HelpPageAddress(config, "/opt/grainbox"), std::string(base) + "/sw/grainbox.htm");
  }
}

TEST(UpdateConfig, ExplicitBaseUrlWins) {
  const UpdateConfig config = ReadUpdateConfig(
      IniFile::Parse("[Update]\nUpdateBaseUrl=http://host.test/other/\nUpdateHost=host.test\n"));
  EXPECT_EQ(config.host, "host.test");
  EXPECT_EQ(config.baseUrl, "http://host.test/other/");
}

// A value is used whole or not at all: "host.test:0" gives up the host along with its port, and
// "12ms" is not read as 12. Host, port and base URL fall back together, so they still name one
// server.
TEST(UpdateConfig, UnusableValuesKeepTheDefaults) {
  const UpdateConfig defaults;
  for (const char* text :
       {"[Update]\nUpdateHost=host.test:0\n", "[Update]\nUpdateHost=host:99999\n",
        "[Update]\nUpdateHost=host.test:8x\n", "[Update]\nUpdateHost=:80\n",
        "[Update]\nUpdateHost=\nUpdateTimeoutMs=0\n", "[Update]\nUpdateTimeoutMs=-5\n",
        "[Update]\nUpdateTimeoutMs=600001\n", "[Update]\nUpdateTimeoutMs=12ms\n"}) {
    SCOPED_TRACE(text);
    const UpdateConfig config = ReadUpdateConfig(IniFile::Parse(text));
    EXPECT_EQ(config.host, defaults.host);
    EXPECT_EQ(config.port, defaults.port);
    EXPECT_EQ(config.baseUrl, defaults.baseUrl);
    EXPECT_EQ(config.timeoutMs, defaults.timeoutMs);
  }
}

TEST(UpdateConfig, CertificateFileIsReadAndCheckedWithTheSettings) {
  const UpdateConfig defaults;
  // Without a configured file the built-in certificate is used, and there is no problem to report.
  const TrustedCertificate builtIn = ReadTrustedCertificate(defaults);
  EXPECT_EQ(builtIn.pem, BuiltInPublisherCertificate());
  EXPECT_EQ(builtIn.problem, "");

  testing::ScratchFolder folder;
  // Carries the default publisher's name because the configurations below leave that name unset.
  const testing::TestPublisher publisher(defaults.publisher);
  const testing::TestPublisher stranger("Someone Else");
  testing::WriteText(folder / "good.pem", publisher.CertificatePem());
  testing::WriteText(folder / "stranger.pem", stranger.CertificatePem());
  testing::WriteText(folder / "text.pem", "not a certificate\n");
  // One byte above the limit. The text is no certificate either, so the message about the size
  // shows that the size is checked before the content.
  testing::WriteText(folder / "huge.pem", std::string(kMaxCertificateFileBytes + 1, 'A'));
  // A folder with a certificate's name exists as a path but cannot be read as a file.
  std::filesystem::create_directories(folder / "folder.pem");
  UpdateConfig config;
  config.certificateFile = (folder / "good.pem").string();
  const TrustedCertificate good = ReadTrustedCertificate(config);
  // The text comes back byte for byte as it was in the file.
  EXPECT_EQ(good.pem, publisher.CertificatePem());
  EXPECT_EQ(good.problem, "");

  const struct {
    const char* file;
    const char* problem;
  } refused[] = {
      {"missing.pem", "No such file or directory"},
      {"folder.pem", "Is a directory"},
      {"huge.pem", "larger than 1048576 bytes"},
      {"text.pem", "it holds no certificate"},
      {"stranger.pem",
       "its certificate is made out to \"Someone Else\", not to the publisher \"Grainbox Test "
       "Publisher\""},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.file);
    config.certificateFile = (folder / c.file).string();
    const TrustedCertificate certificate = ReadTrustedCertificate(config);
    // A refused file yields no certificate at all, so the built-in one does not quietly take its
    // place.
    EXPECT_EQ(certificate.pem, "");
    EXPECT_EQ(certificate.problem, c.problem);
  }
}

}  // namespace
}  // namespace grainbox
