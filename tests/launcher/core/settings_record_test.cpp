// settings_record_test.cpp: the data version check against the settings
// record (version and build compared on five blank-padded characters, a
// field the record lacks, the upgrade mark) and the settings update that
// keeps texts someone filled in and gives up on a locked record after its
// wait.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>

#include "launcher/core/settings_record.h"
#include "launcher/launcher_fixture.h"

namespace launchertest {
namespace {

class SettingsRecordTest : public LauncherTest {
 protected:
  void writeRecord(const std::string& version, const std::string& build, const std::string& header = "") {
    makeTable(table("SYS_MAST"), schema::findTable("SYS_MAST")->fields, schema::findTable("SYS_MAST")->tags,
              {{false, {{"SEQ_NO", "001"}, {"ELS_VER", version}, {"PRI_VER", build}, {"PAGE_HDR", header}}}});
  }
  void setVersion(const char* version, const char* build) {
    std::snprintf(version_no, sizeof version_no, "%s", version);
    std::snprintf(private_no, sizeof private_no, "%s", build);
  }
  launcher::SettingsRecord settings{dir.path()};
};

TEST_F(SettingsRecordTest, VersionAndBuildAreComparedOnFivePaddedCharacters) {
  struct Case {
    const char* recordVersion;
    const char* recordBuild;
    const char* version;
    const char* build;
    bool matches;
  };
  const Case cases[] = {
      {"1.000", "00005", "1.000", "00005", true},
      {"1.0", "00005", "1.0", "00005", true},         // "1.0" + two blanks on both sides
      {"1.000", "00005", "1.0001", "000059", true},   // only five characters count
      {"1.000", "00004", "1.000", "00005", false},    // another build, same version
      {"0.900", "00005", "1.000", "00005", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + "-" + c.build);
    writeRecord(c.recordVersion, c.recordBuild);
    setVersion(c.version, c.build);
    EXPECT_EQ(settings.dataVersionMatches(), c.matches);
  }
  ASSERT_EQ(::unlink(index("SYS_MAST").c_str()), 0);
  EXPECT_FALSE(settings.dataVersionMatches());
}

TEST_F(SettingsRecordTest, UpdateWritesTheVersionAndKeepsFilledInTexts) {
  writeRecord("0.900", "00001", dbtool::fromUtf8("我們的表頭"));
  std::snprintf(cus_str, sizeof cus_str, "%s", dbtool::fromUtf8("  晴禾早餐材料行").c_str());
  EXPECT_TRUE(settings.update({"TRACE", "ID-42"}));
  const std::vector<Row> rows = readRows(table("SYS_MAST"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].values.at("ELS_VER"), "1.000");
  EXPECT_EQ(rows[0].values.at("PRI_VER"), "00005");
  EXPECT_EQ(rows[0].values.at("TRACE_STR"), "TRACE");
  EXPECT_EQ(rows[0].values.at("MASTER_ID"), "ID-42");
  EXPECT_EQ(dbtool::toUtf8(rows[0].values.at("PAGE_HDR")), "我們的表頭");
  EXPECT_EQ(dbtool::toUtf8(rows[0].values.at("PAGE_FTR")), "晴禾早餐材料行，詳背面說明。");
  EXPECT_TRUE(settings.dataVersionMatches());
}

// One SYS_MAST field renamed by a damaged byte: the check fails (no crash),
// the update writes nothing.
TEST_F(SettingsRecordTest, AFieldTheRecordLacksFailsTheCheckAndTheUpdate) {
  for (const char* missing : {"ELS_VER", "PRI_VER", "PAGE_HDR"}) {
    SCOPED_TRACE(missing);
    std::vector<engine::FieldSpec> fields = schema::findTable("SYS_MAST")->fields;
    for (auto& f : fields)
      if (f.name == missing) f.name = "X" + f.name.substr(1);
    makeTable(table("SYS_MAST"), fields, schema::findTable("SYS_MAST")->tags,
              {{false, {{"SEQ_NO", "001"}, {"BAK_PATH", "/backup"}}}});
    const std::string before = fileBytes(table("SYS_MAST"));
    EXPECT_FALSE(settings.dataVersionMatches());
    EXPECT_EQ(settings.checkDataVersion(), launcher::DataVersion::Differs);
    EXPECT_FALSE(settings.update({}));
    EXPECT_EQ(fileBytes(table("SYS_MAST")), before);
  }
}

// The upgrade mark keeps the check failing whatever the record says, until
// the run that put it there completes.
TEST_F(SettingsRecordTest, TheUpgradeMarkFailsTheCheckUntilRemoved) {
  writeRecord(version_no, private_no);
  ASSERT_TRUE(settings.dataVersionMatches());
  ASSERT_TRUE(settings.markUpgradeStarted());
  EXPECT_EQ(settings.checkDataVersion(), launcher::DataVersion::Differs);
  ASSERT_TRUE(settings.markUpgradeCompleted());
  EXPECT_TRUE(settings.dataVersionMatches());
}

// Another station holds the record's lock: the update gives up after its
// wait, once (the write it dropped is not tried again on close), and the
// record keeps its values.
TEST_F(SettingsRecordTest, ALockedRecordIsWaitedForOnceAndKeepsItsValues) {
  writeRecord("0.900", "00001");
  const std::string before = fileBytes(table("SYS_MAST"));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    engine::Engine other;
    engine::Table* t = other.open(table("SYS_MAST"));
    const bool locked = t != nullptr && t->lockRecord(1).ok();
    (void)!::write(ready[1], locked ? "y" : "n", 1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');

  constexpr int kWaitMs = 1000;
  settings.setLockWaitMs(kWaitMs);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(settings.update({}));
  const auto waited = std::chrono::steady_clock::now() - started;
  // One wait, not one for the write and another for the close.
  EXPECT_LT(waited, std::chrono::milliseconds(kWaitMs * 3 / 2));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(fileBytes(table("SYS_MAST")), before);
  EXPECT_FALSE(settings.dataVersionMatches());
}

}  // namespace
}  // namespace launchertest
