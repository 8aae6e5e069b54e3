// The update section of the settings file over the built-in defaults.
#include "update/update_config.h"

#include <gtest/gtest.h>

namespace grainbox {
namespace {

TEST(UpdateConfig, MissingSectionGivesTheDefaults) {
  const UpdateConfig config = ReadUpdateConfig(IniFile::Parse("[All]\nUpdateHost=elsewhere\n"));
  const UpdateConfig defaults;
  EXPECT_EQ(config.host, defaults.host);
  EXPECT_EQ(config.port, 80);
  EXPECT_EQ(config.baseUrl, "http://" + defaults.host + "/files/");
  EXPECT_TRUE(config.certificateFile.empty());
  EXPECT_EQ(config.timeoutMs, 60000);
  EXPECT_EQ(HelpPageAddress(config), defaults.helpBaseAddress + "/sw/grainbox.htm");
}

TEST(UpdateConfig, HostWithPortAlsoGivesTheBaseUrl) {
  const UpdateConfig config = ReadUpdateConfig(IniFile::Parse(
      "[update]\nUpdateHost=127.0.0.1:8123\nUpdatePublisher=Test Publisher\n"
      "UpdateCertificate=/tmp/cert.pem\nHelpBaseAddress=http://help.test\nUpdateTimeoutMs=250\n"));
  EXPECT_EQ(config.host, "127.0.0.1");
  EXPECT_EQ(config.port, 8123);
  EXPECT_EQ(config.baseUrl, "http://127.0.0.1:8123/files/");
  EXPECT_EQ(config.publisher, "Test Publisher");
  EXPECT_EQ(config.certificateFile, "/tmp/cert.pem");
  EXPECT_EQ(config.timeoutMs, 250);
  EXPECT_EQ(HelpPageAddress(config), "http://help.test/sw/grainbox.htm");
}

TEST(UpdateConfig, ExplicitBaseUrlWins) {
  const UpdateConfig config = ReadUpdateConfig(
      IniFile::Parse("[Update]\nUpdateBaseUrl=http://host.test/other/\nUpdateHost=host.test\n"));
  EXPECT_EQ(config.host, "host.test");
  EXPECT_EQ(config.baseUrl, "http://host.test/other/");
}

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

}  // namespace
}  // namespace grainbox
