// prc_init1_test.cpp: start-up defaults of the exported settings, the
// error-log directory from ERR/err, the clock check against the build date,
// and the configured secrets.
#include <stdlib.h>

#include <cstring>
#include <filesystem>

#include "dbtool/library_fixture.h"
#include "dbtool/startup_settings.h"

namespace {

using dbtooltest::LibraryTest;

// The settings as the library holds them when it is loaded.
void resetSettings() {
  // Two spaces is each buffer's load-time value. The first test shows prc_init1 filling such
  // buffers and keeping default_dir and version_no when they hold other text.
  for (char* b : {comp_str, cus_str, default_dir, current_dir, main_path, server_dir, tmpfile_dir, errlog1_dir})
    std::strcpy(b, "  ");
  std::strcpy(acnvm_ihaq, "  ");
  std::strcpy(cpp_file, "  ");
  // Eight blanks, the width of a CCYYMMDD date. The clock test shows that a blank value is
  // replaced by the library's build date.
  std::strcpy(compiler_day, "        ");
  std::strcpy(homepage_addr, " ");
  // Restored because ConfiguredSecretsReplaceTheBuiltInOnes overwrites this global, and every test
  // shares the same settings.
  std::strcpy(c4client_pwd, "6185");
}

// Resets the global settings and clears both ERR and err before and after each test, so no test
// sees another test's values or the caller's environment.
class StartupTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    resetSettings();
    ::unsetenv("ERR");
    ::unsetenv("err");
    // Taken once per test: every directory prc_init1 fills in without other input is expected to
    // equal this path.
    m_cwd = std::filesystem::current_path().string();
  }
  void TearDown() override {
    ::unsetenv("ERR");
    ::unsetenv("err");
    resetSettings();
    LibraryTest::TearDown();
  }
  std::string m_cwd;
};

TEST_F(StartupTest, UnsetSettingsGetDefaultsAndPresetOnesAreKept) {
  std::strcpy(default_dir, "/data/qmt");
  // Preset as well, yet the assertion below expects the built-in supplier text, so a preset
  // comp_str is not kept the way default_dir and version_no are.
  std::strcpy(comp_str, "  old supplier line");
  std::strcpy(version_no, "V1.2");
  prc_init1(".\\MOR_VAT", 96);

  EXPECT_STREQ(default_dir, "/data/qmt");
  // Every directory left at its load-time value falls back to the working directory.
  EXPECT_EQ(current_dir, m_cwd);
  EXPECT_EQ(server_dir, m_cwd);
  EXPECT_EQ(tmpfile_dir, m_cwd);
  EXPECT_EQ(errlog1_dir, m_cwd);
  EXPECT_EQ(dbtool::toUtf8(comp_str), " 鼎岳電腦有限公司  (網路版) ");
  // cus_str is filled out to exactly 30 characters.
  EXPECT_EQ(std::strlen(cus_str), 30u) << "padded to 30 characters";
  EXPECT_STREQ(acnvm_ihaq, "9263");
  EXPECT_STREQ(c4client_pwd, "6185");
  // The caller's file and line land in cpp_file, cur_file and cur_line, and expr and result are
  // cleared.
  EXPECT_STREQ(cpp_file, ".\\MOR_VAT");
  EXPECT_STREQ(cur_file, ".\\MOR_VAT");
  EXPECT_EQ(cur_line, 96u);
  EXPECT_EQ(expr, nullptr);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(dbtool::toUtf8(homepage_addr).rfind("網址:", 0), 0u);
  const std::string program = main_path;
  ASSERT_FALSE(program.empty());
  // main_path is the directory of the running test program, with a trailing slash; the program's
  // own file is looked up inside it to prove that.
  EXPECT_EQ(program.back(), '/') << "a directory, no drive letter";
  EXPECT_TRUE(std::filesystem::exists(program + "dbtool_settings_test"));
  EXPECT_STREQ(version_no, "V1.2");

  // A second call changes nothing that is set.
  const std::string customer = cus_str;
  // Overwrites past the first two characters so cus_str no longer holds its load-time text. The
  // second call must keep it while still moving cur_line to 200.
  std::strcpy(cus_str + 2, "Shop");
  prc_init1(".\\MOR_VAT", 200);
  EXPECT_STREQ(cus_str + 2, "Shop");
  EXPECT_EQ(cur_line, 200u);
}

TEST_F(StartupTest, GbkSystemGetsTheSimplifiedTexts) {
  // Code page 936 (GBK) selects the simplified-Chinese texts; it is set back to 0 at the end so
  // later tests get the default texts again.
  dbtool::setActiveCodePage(936);
  prc_init1(".\\x", 1);
  EXPECT_EQ(dbtool::toUtf8(comp_str), " 鼎岳电脑有限公司  (网路版) ");
  EXPECT_EQ(dbtool::toUtf8(homepage_addr).rfind("网址:", 0), 0u);
  dbtool::setActiveCodePage(0);
}

TEST_F(StartupTest, ErrorLogDirectoryComesFromErrOrErrWhenUsable) {
  const std::string usable = dir.file("logs");
  std::filesystem::create_directory(usable);
  std::filesystem::create_directory(dir.file("locked"));
  // Read and execute only: the directory exists but cannot be written to. It is used after the
  // table of cases.
  std::filesystem::permissions(dir.file("locked"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const struct {
    const char* upper;
    const char* lower;
    std::string expected;
  } cases[] = {
      {nullptr, nullptr, m_cwd},
      {usable.c_str(), nullptr, usable},
      {nullptr, usable.c_str(), usable},
      {"/proc", usable.c_str(), m_cwd},         // ERR wins, and nobody may write there
      {dir.file("missing").c_str(), nullptr, m_cwd},
  };
  // Each case starts from reset settings and sets or clears both variables. ERR is taken before
  // err, and a missing or unwritable directory falls back to m_cwd, as the /proc case shows.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    resetSettings();
    c.upper != nullptr ? ::setenv("ERR", c.upper, 1) : ::unsetenv("ERR");
    c.lower != nullptr ? ::setenv("err", c.lower, 1) : ::unsetenv("err");
    prc_init1(".\\x", 1);
    EXPECT_EQ(errlog1_dir, c.expected);
  }
  // Root ignores permission bits, so the locked-directory case runs only for other users.
  if (::geteuid() != 0) {
    resetSettings();
    ::setenv("ERR", dir.file("locked").c_str(), 1);
    prc_init1(".\\x", 1);
    EXPECT_EQ(errlog1_dir, m_cwd) << "a directory without write permission";
  }
  // Gives back write permission so the test directory can be removed.
  std::filesystem::permissions(dir.file("locked"), std::filesystem::perms::owner_all);
}

TEST_F(StartupTest, ClockBeforeTheBuildDateWarnsAtEveryCall) {
  const struct {
    const char* compilerDay;
    bool warns;
  } cases[] = {{"99991231", true}, {"19000101", false}, {"        ", false}};
  // A date far in the future is after today, so both calls warn and two messages are shown. A past
  // date or a blank one gives none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.compilerDay);
    box.clear();
    std::strcpy(compiler_day, c.compilerDay);
    prc_init1(".\\x", 1);
    prc_init1(".\\x", 2);
    const std::size_t warnings = c.warns ? 2 : 0;
    ASSERT_EQ(box.shown().size(), warnings);
    if (c.warns) {
      EXPECT_EQ(box.shown()[0].text, "系統時間有誤，請檢查並調整之。\n");
    }
  }
  // Blank: the library's own build date, which is not after today.
  EXPECT_EQ(std::strlen(compiler_day), 8u);
  // CCYYMMDD text compares in date order, so a plain string comparison shows the build date is not
  // after today.
  EXPECT_LE(std::string(compiler_day), dbtool::todayDate());
  EXPECT_EQ(compiler_day, dbtool::buildDate());
}

// Input is the "Mmm dd yyyy" layout of __DATE__. For "Feb  3 2024" the month name gives 02 and the
// space-padded day gives 03, so the result is 20240203. An impossible day, an unknown month name
// or another layout gives an empty string.
TEST(BuildDate, CompilerDateTextBecomesCcyymmdd) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {{"Jan 17 2010", "20100117"}, {"Feb  3 2024", "20240203"}, {"Dec 31 1999", "19991231"},
               {"Feb 30 2024", ""},         {"Foo 17 2010", ""},         {"2010-01-17", ""}};
  for (const auto& c : cases) EXPECT_EQ(dbtool::compilerDateToCcyymmdd(c.text), c.expected) << c.text;
  EXPECT_EQ(dbtool::buildDate().size(), 8u);
}

// Both secrets are replaced, and prc_init1 then keeps the configured token. Empty values change
// nothing, and a 40-character password makes the call return false while leaving both values as
// they were.
TEST_F(StartupTest, ConfiguredSecretsReplaceTheBuiltInOnes) {
  EXPECT_TRUE(dbtool::applyConfiguredSecrets("pw-from-config", "tok1"));
  EXPECT_STREQ(c4client_pwd, "pw-from-config");
  EXPECT_STREQ(acnvm_ihaq, "tok1");
  prc_init1(".\\x", 1);
  EXPECT_STREQ(acnvm_ihaq, "tok1") << "a configured token is kept";
  EXPECT_TRUE(dbtool::applyConfiguredSecrets("", ""));
  EXPECT_STREQ(c4client_pwd, "pw-from-config") << "empty values keep what is there";
  EXPECT_FALSE(dbtool::applyConfiguredSecrets(std::string(40, 'x'), "t"));
  EXPECT_STREQ(c4client_pwd, "pw-from-config");
  EXPECT_STREQ(acnvm_ihaq, "tok1");
}

}  // namespace
