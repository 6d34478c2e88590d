// launcher_config_test.cpp: the launcher's configuration: font scaling and
// installation texts with their defaults, the two secrets put into the
// library's settings (and refused when too long), and "kav.ini" read with
// private-profile semantics.
#include <cstring>

#include "dbtool/legacy_settings.h"
#include "launcher/core/launcher_config.h"
#include "launcher/launcher_fixture.h"

namespace launchertest {
namespace {

TEST(LauncherConfig, GivesDefaultsAndPutsTheSecretsInPlace) {
  testsupport::TempDir dir;
  {
    // none.ini is never written, so every value here comes from the defaults, and applySecrets
    // still succeeds with the default strings in both globals.
    const launcher::LauncherConfig empty(QString::fromStdString(dir.file("none.ini")));
    EXPECT_EQ(empty.autoFont(), 1);
    EXPECT_EQ(empty.installation().traceText, "");
    EXPECT_TRUE(empty.applySecrets());
    EXPECT_STREQ(acnvm_ihaq, "9263");
    EXPECT_STREQ(c4client_pwd, "6185");
  }
  // Keys sit in three sections, [FONT], [Security] and [Installation], so each getter is checked
  // against its own section.
  writeBytes(dir.file("set.ini"),
             "[FONT]\nAutoFont=0\n[Security]\nHandOverToken=7777\nClientPassword=pw-1\n"
             "[Installation]\nTrace=T1\nId=ID-9\n");
  const launcher::LauncherConfig set(QString::fromStdString(dir.file("set.ini")));
  EXPECT_EQ(set.autoFont(), 0);
  EXPECT_EQ(set.installation().traceText, "T1");
  EXPECT_EQ(set.installation().installationId, "ID-9");
  EXPECT_TRUE(set.applySecrets());
  EXPECT_STREQ(acnvm_ihaq, "7777");
  EXPECT_STREQ(c4client_pwd, "pw-1");

  // A 40-character token is refused, and acnvm_ihaq keeps "7777" from set.ini, so a refused apply
  // leaves the earlier value in place.
  writeBytes(dir.file("long.ini"), "[Security]\nHandOverToken=" + std::string(40, '9') + "\n");
  EXPECT_FALSE(launcher::LauncherConfig(QString::fromStdString(dir.file("long.ini"))).applySecrets());
  EXPECT_STREQ(acnvm_ihaq, "7777");
  // Applying the defaults succeeds again after the refusal.
  EXPECT_TRUE(launcher::LauncherConfig(QString::fromStdString(dir.file("none.ini"))).applySecrets());
}

TEST(LauncherConfig, ReadsTheNetworkAddressFromKavIni) {
  struct Case {
    const char* what;
    const char* contents;  // null: no file
    const char* address;
  };
  // The cases cover section and key names in any letter case, blanks around the value, comment
  // lines, and a key that sits only in another section.
  const Case cases[] = {
      {"no file", nullptr, ""},
      {"plain", "[NETWORK]\nhttpaddr=www.example.com\n", "www.example.com"},
      {"letter case and blanks", "; note\n[network]\n  HttpAddr = host.example  \n", "host.example"},
      {"other section", "[OTHER]\nhttpaddr=wrong\n[NETWORK]\nx=1\n", ""},
      {"cut to 30", "[NETWORK]\nhttpaddr=abcdefghijabcdefghijabcdefghij-too-long\n", "abcdefghijabcdefghijabcdefghij"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh directory, so no case sees another's file.
    testsupport::TempDir dir;
    // The file is written under the upper-case name KAV.INI, and networkAddress is still expected
    // to read it.
    if (c.contents != nullptr) writeBytes(dir.file("KAV.INI"), c.contents);
    EXPECT_EQ(launcher::LauncherConfig::networkAddress(dir.path()), c.address);
  }
}

}  // namespace
}  // namespace launchertest
