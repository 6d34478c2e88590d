// settings_record_test.cpp: the data version check against the settings
// record (version and build compared on five blank-padded characters) and
// the settings update that keeps texts someone filled in.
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

}  // namespace
}  // namespace launchertest
