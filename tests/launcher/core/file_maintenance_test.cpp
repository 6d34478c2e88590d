// file_maintenance_test.cpp: file maintenance options 1 to 4 over a data
// directory: creation of a new directory, the structure upgrade (values by
// name, deleted records, index rebuilt), what is left alone (tables and
// indexes at the schema, data files under option 3, everything under option
// 4), the index checks, cancel, and bad input that must change nothing.
#include <sys/stat.h>

#include "launcher/core/data_files.h"
#include "launcher/core/production_index_flag.h"
#include "launcher/core/settings_record.h"
#include "launcher/launcher_fixture.h"

namespace launchertest {
namespace {

using launcher::MaintenanceOption;

std::vector<engine::FieldSpec> schemaFields(std::string_view name) { return schema::findTable(name)->fields; }

class FileMaintenanceTest : public LauncherTest {
 public:
  using LauncherTest::index;
  using LauncherTest::table;

 protected:
  // A data directory at the schema with a few records in the product and
  // customer tables (one of them deleted).
  void makeSchemaDirectory() {
    ASSERT_TRUE(maintain(MaintenanceOption::Upgrade).ran);
    engine::Engine e;
    for (const char* name : {"PRD_MAST", "VND_MAST"}) {
      engine::Table* t = e.open(table(name));
      ASSERT_NE(t, nullptr) << e.lastErrorMessage();
      for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(t->appendStart().ok());
        t->blank();
        ASSERT_TRUE(t->field(1)->assign(std::to_string(100 + i)).ok());
        ASSERT_TRUE(t->field(2)->assign("NAME" + std::to_string(i)).ok());
        if (i == 3) t->markDeleted();
        ASSERT_TRUE(t->append().ok());
      }
    }
    ASSERT_EQ(e.closeAll(), 0);
    box.clear();
    progress.statuses.clear();
  }
};

TEST_F(FileMaintenanceTest, NewDirectoryFailsTheVersionCheckUntilOption1CreatesEveryTable) {
  launcher::SettingsRecord settings(dir.path());
  EXPECT_FALSE(settings.dataVersionMatches());

  const launcher::MaintenanceOutcome outcome = maintain(MaintenanceOption::Upgrade);
  EXPECT_TRUE(outcome.ran);
  EXPECT_FALSE(outcome.stopped);
  EXPECT_TRUE(outcome.failedTables.empty());
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"作業完成!\n"});
  EXPECT_EQ(progress.captions, (std::vector<std::string>{"檢查是否有開啟資料檔", "更新版本...."}));
  EXPECT_EQ(progress.openDisplays, 0);

  for (const auto& def : schema::allTables()) {
    const std::string name(def.name);
    SCOPED_TRACE(name);
    EXPECT_EQ(tagSummary(table(name)), schemaTagSummary(name));
    engine::Engine e;
    engine::Table* t = e.open(table(name));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->fieldCount(), static_cast<int>(def.fields.size()));
    for (int i = 1; i <= t->fieldCount(); ++i) {
      EXPECT_EQ(t->field(i)->name(), def.fields[i - 1].name);
      EXPECT_EQ(t->field(i)->type(), def.fields[i - 1].type);
      EXPECT_EQ(t->field(i)->width(), def.fields[i - 1].width);
    }
    EXPECT_EQ(t->recordCount(), name == "SYS_MAST" ? 1u : 0u);
  }
  const std::vector<Row> settingsRows = readRows(table("SYS_MAST"));
  ASSERT_EQ(settingsRows.size(), 1u);
  EXPECT_EQ(settingsRows[0].values.at("SEQ_NO"), "001");
  EXPECT_EQ(settingsRows[0].values.at("ELS_VER"), "1.000");
  EXPECT_EQ(settingsRows[0].values.at("PRI_VER"), "00005");
  EXPECT_EQ(dbtool::toUtf8(settingsRows[0].values.at("PAGE_HDR")), "97年度光明燈報名單");
  EXPECT_TRUE(settings.dataVersionMatches());
}

TEST_F(FileMaintenanceTest, UpgradeMovesValuesByNameKeepsDeletedRecordsAndRebuildsTheIndex) {
  // PRD_MAST of an older program: P_NAME moved first and wider, P_PRICE
  // stored as text, P_AMOUNT wider, an extra field, and no P_SORT.
  const std::vector<engine::FieldSpec> oldFields = {{"P_NAME", 'C', 14, 0}, {"P_NO", 'C', 4, 0},
                                                    {"P_PRICE", 'C', 6, 0}, {"P_AMOUNT", 'N', 9, 0},
                                                    {"P_OLD", 'C', 5, 0}};
  std::vector<Row> rows;
  for (int i = 1; i <= 40; ++i) {
    Row r;
    r.deleted = i == 1 || i % 7 == 0;  // the first record too: nothing before the first live one is lost
    r.values = {{"P_NAME", "PRODUCT" + std::to_string(i) + "XYZ"},
                {"P_NO", "A" + std::to_string(100 + i)},
                {"P_PRICE", std::to_string(i * 5)},
                {"P_AMOUNT", std::to_string(i * 1000)},
                {"P_OLD", "old"}};
    rows.push_back(r);
  }
  makeTable(table("PRD_MAST"), oldFields, {{"PRD_MAST", "P_NAME", "", false, false}}, rows);

  const launcher::MaintenanceOutcome outcome = maintain(MaintenanceOption::Upgrade);
  EXPECT_TRUE(outcome.failedTables.empty()) << testing::PrintToString(shownTexts());
  EXPECT_TRUE(progress.sawStatus("資料欄位不符......PRD_MAST"));

  const std::vector<Row> upgraded = readRows(table("PRD_MAST"));
  ASSERT_EQ(upgraded.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const auto& before = rows[i].values;
    const Row expected{rows[i].deleted,
                       {{"P_NO", before.at("P_NO")},
                        {"P_NAME", before.at("P_NAME").substr(0, 10)},
                        {"P_PRICE", before.at("P_PRICE")},
                        {"P_AMOUNT", before.at("P_AMOUNT")},
                        {"P_SORT", ""}}};
    EXPECT_EQ(upgraded[i], expected);
  }
  EXPECT_EQ(tagSummary(table("PRD_MAST")), schemaTagSummary("PRD_MAST"));
  EXPECT_EQ(keysPerTag(table("PRD_MAST")), std::vector<long>{liveRecords(rows)});
  EXPECT_TRUE(launcher::files::listMatching(dir.path(), "#*.*").empty());
}

TEST_F(FileMaintenanceTest, TablesAndIndexesAtTheSchemaAreLeftByteForByte) {
  makeSchemaDirectory();
  const auto before = snapshot();
  EXPECT_TRUE(maintain(MaintenanceOption::Upgrade).failedTables.empty());
  auto after = snapshot();
  // Only the settings record is rewritten.
  EXPECT_NE(after.at("SYS_MAST.dbf"), std::string());
  after["SYS_MAST.dbf"] = before.at("SYS_MAST.dbf");
  EXPECT_EQ(after, before);
  EXPECT_FALSE(progress.sawStatus("資料欄位不符"));
}

// A live index that differs from the schema's in one way, or that was left
// by an interrupted run, is replaced by one built from the schema; the data
// file stays as it was.
TEST_F(FileMaintenanceTest, AnIndexThatDiffersFromTheSchemaIsRebuilt) {
  struct Case {
    const char* what;
    std::vector<engine::TagSpec> tags;
  };
  const std::string filter(schema::kNotDeletedFilter);
  const std::vector<Case> cases = {
      {"lacks a tag", {{"VND_MAST", "V_NO", filter, false, false}}},
      {"another filter", {{"VND_MAST", "V_NO", filter, false, false}, {"VND_OTEL", "V_OTEL", "", false, false}}},
      {"another key", {{"VND_MAST", "V_NO+V_NAME", filter, false, false}, {"VND_OTEL", "V_OTEL", filter, false, false}}},
      {"tags in another order", {{"VND_OTEL", "V_OTEL", filter, false, false}, {"VND_MAST", "V_NO", filter, false, false}}},
      {"descending", {{"VND_MAST", "V_NO", filter, false, true}, {"VND_OTEL", "V_OTEL", filter, false, false}}},
  };
  makeSchemaDirectory();
  const std::vector<Row> rows = readRows(table("VND_MAST"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeTable(table("VND_MAST"), schemaFields("VND_MAST"), c.tags, rows);
    const std::string dataBefore = fileBytes(table("VND_MAST"));
    EXPECT_TRUE(maintain(MaintenanceOption::Upgrade).failedTables.empty());
    EXPECT_TRUE(progress.sawStatus("(strcmp def )") || progress.sawStatus("(不符)"));
    EXPECT_EQ(fileBytes(table("VND_MAST")), dataBefore);
    EXPECT_EQ(tagSummary(table("VND_MAST")), schemaTagSummary("VND_MAST"));
    EXPECT_EQ(keysPerTag(table("VND_MAST")), (std::vector<long>{liveRecords(rows), liveRecords(rows)}));
    progress.statuses.clear();
  }

  SCOPED_TRACE("left by an interrupted run");
  // Records added while the flag was clear are missing from the index that
  // lies beside the table.
  ASSERT_TRUE(launcher::clearProductionIndexFlag(table("VND_MAST")).ok());
  {
    engine::Engine e;
    e.settings().autoOpen = false;
    engine::Table* t = e.open(table("VND_MAST"));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->appendBlank().ok());
    ASSERT_TRUE(t->field("V_NO")->assign("99999").ok());
    ASSERT_EQ(e.closeAll(), 0);
  }
  EXPECT_TRUE(maintain(MaintenanceOption::Upgrade).failedTables.empty());
  EXPECT_EQ(keysPerTag(table("VND_MAST")), (std::vector<long>{liveRecords(rows) + 1, liveRecords(rows) + 1}));
  EXPECT_TRUE(*launcher::hasProductionIndexFlag(table("VND_MAST")));
}

TEST_F(FileMaintenanceTest, Option3RebuildsEveryIndexWithoutTouchingDataFiles) {
  makeSchemaDirectory();
  // A damaged index and a missing one.
  writeBytes(index("PRD_MAST"), std::string(1024, 'x'));
  ASSERT_EQ(::unlink(index("DRV_MAST").c_str()), 0);
  const auto before = snapshot();

  const launcher::MaintenanceOutcome outcome = maintain(MaintenanceOption::RebuildIndexes);
  EXPECT_TRUE(outcome.failedTables.empty()) << testing::PrintToString(shownTexts());
  const auto after = snapshot();
  for (const auto& def : schema::allTables()) {
    const std::string name(def.name);
    SCOPED_TRACE(name);
    EXPECT_EQ(after.at(name + ".dbf"), before.at(name + ".dbf"));
    EXPECT_EQ(tagSummary(table(name)), schemaTagSummary(name));
    const long live = liveRecords(readRows(table(name)));
    EXPECT_EQ(keysPerTag(table(name)), std::vector<long>(def.tags.size(), live));
  }
  EXPECT_TRUE(progress.sawStatus("REBUILDING......"));
}

TEST_F(FileMaintenanceTest, Option4ChangesNothingAndListsEveryTag) {
  makeSchemaDirectory();
  const auto before = snapshot();
  EXPECT_TRUE(maintain(MaintenanceOption::ListIndexes).failedTables.empty());
  EXPECT_EQ(snapshot(), before);
  for (const char* tag : {"SAH_MAST", "SAH_VNOS", "SAH_SDAT", "VND_OTEL"})
    EXPECT_TRUE(progress.sawStatus(std::string(tag) + std::string(30, '.'))) << tag;
  EXPECT_TRUE(progress.sawStatus("索引 ＯＫ！"));
}

// A cancel read inside a table's run ends that run only; the run as a whole
// did not complete, so the new version is not written.
TEST_F(FileMaintenanceTest, CancelInsideATableEndsThatTableAndTheLoopGoesOn) {
  struct Press {
    const char* status;
    int occurrence;
  };
  // The worker's check after the structure comparison of the second table,
  // and the one after the records are copied.
  for (const Press& press : {Press{"檢查資料庫欄位....", 2}, Press{"更正資料欄位", 1}}) {
    SCOPED_TRACE(press.status);
    // DRV_MAST (second in the register) and PRD_MAST (third) in an old layout.
    makeTable(table("DRV_MAST"), {{"D_NO", 'C', 3, 0}}, {}, {{false, {{"D_NO", "001"}}}});
    makeTable(table("PRD_MAST"), {{"P_NO", 'C', 4, 0}}, {}, {{false, {{"P_NO", "A001"}}}});
    box.clear();
    progress.pressCancelOn(press.status, press.occurrence);
    const launcher::MaintenanceOutcome outcome = maintain(MaintenanceOption::Upgrade);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(outcome.failedTables, std::vector<std::string>{"DRV_MAST"});
    EXPECT_TRUE(shown("使用者中止作業!"));
    EXPECT_EQ(readRows(table("DRV_MAST")).front().values.size(), 1u);  // still the old layout
    EXPECT_EQ(readRows(table("PRD_MAST")).front().values.size(), schemaFields("PRD_MAST").size());
    EXPECT_TRUE(launcher::files::exists(dir.path(), "SYS_MAST.dbf"));
    EXPECT_FALSE(shown("作業完成!"));
    EXPECT_TRUE(shown("作業未完成!\n未完成的資料檔: DRV_MAST\n資料版本未更新")) << testing::PrintToString(shownTexts());
    EXPECT_FALSE(outcome.settingsWritten);
    EXPECT_FALSE(launcher::SettingsRecord(dir.path()).dataVersionMatches());
  }
  // A run that completes lets the back office start.
  box.clear();
  EXPECT_TRUE(maintain(MaintenanceOption::Upgrade).completed(true));
  EXPECT_TRUE(shown("作業完成!"));
  EXPECT_TRUE(launcher::SettingsRecord(dir.path()).dataVersionMatches());
}

TEST_F(FileMaintenanceTest, CancelBetweenTablesEndsTheLoop) {
  // Read by the dialog's check before the second table.
  progress.pressCancelOn("檢查索引檔鍵值....aut_mast");
  const launcher::MaintenanceOutcome outcome = maintain(MaintenanceOption::Upgrade);
  EXPECT_TRUE(outcome.stopped);
  EXPECT_TRUE(launcher::files::exists(dir.path(), "AUT_MAST.dbf"));
  EXPECT_FALSE(launcher::files::exists(dir.path(), "DRV_MAST.dbf"));
  EXPECT_EQ(outcome.notReached, (std::vector<std::string>{"DRV_MAST", "PRD_MAST", "VND_MAST", "SAH_MAST", "SAL_MAST",
                                                          "ADD_MAST", "GLO_MAST", "SYS_MAST", "STH_MAST",
                                                          "STL_MAST"}));
  EXPECT_FALSE(shown("作業完成!"));
  EXPECT_TRUE(shown("作業未完成!\n未完成的資料檔: DRV_MAST, PRD_MAST")) << testing::PrintToString(shownTexts());
  EXPECT_FALSE(launcher::SettingsRecord(dir.path()).dataVersionMatches());
}

// A table whose header counts more records than the file holds: its whole
// records are kept, the partial last one is set aside beside it, the user is
// told, and maintenance carries on.
TEST_F(FileMaintenanceTest, ATableShorterThanItsCountKeepsItsWholeRecordsAndSetsTheRestAside) {
  makeSchemaDirectory();
  const std::vector<Row> rows = readRows(table("PRD_MAST"));
  const std::string bytes = fileBytes(table("PRD_MAST"));
  // The end mark and most of the last record gone.
  const std::size_t recordLength = 1 + 4 + 10 + 6 + 6 + 1;
  const std::size_t cut = 1 + recordLength - 11;
  writeBytes(table("PRD_MAST"), bytes.substr(0, bytes.size() - cut));

  const launcher::MaintenanceOutcome outcome = maintain(MaintenanceOption::Upgrade);
  EXPECT_TRUE(outcome.completed(true)) << testing::PrintToString(shownTexts());
  EXPECT_TRUE(shown("資料檔長度不足,可能已損壞!PRD_MAST\n表頭記錄數 5 筆,檔案內只有 4 筆完整記錄,已修正為 4 筆。"))
      << testing::PrintToString(shownTexts());
  EXPECT_EQ(readRows(table("PRD_MAST")), std::vector<Row>(rows.begin(), rows.end() - 1));
  const std::vector<std::string> aside = launcher::files::listMatching(dir.path(), "PRD_MAST.dbf.cut-*");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(fileBytes(dir.file(aside[0])), bytes.substr(bytes.size() - 1 - recordLength, 11));
  EXPECT_TRUE(shown(aside[0]));
  EXPECT_EQ(keysPerTag(table("PRD_MAST")), std::vector<long>{liveRecords(rows) - 1});
}

// Bad input gets a clear message, and the files concerned stay exactly as
// they were; the other tables are still brought to the schema.
struct BadInput {
  const char* what;
  void (*damage)(const FileMaintenanceTest&);
  const char* message;
  bool failsExclusiveTest;
};

void PrintTo(const BadInput& input, std::ostream* os) { *os << input.what; }

class BadInputTest : public FileMaintenanceTest, public testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, IsReportedAndLeftAsItWas) {
  const BadInput& c = GetParam();
  makeSchemaDirectory();
  c.damage(*this);
  // An old-layout table elsewhere shows that the loop goes on.
  makeTable(table("ADD_MAST"), {{"V_NO", 'C', 5, 0}}, {}, {{false, {{"V_NO", "00001"}}}});
  const auto before = snapshot();

  if (c.failsExclusiveTest) {
    questions.answer(false);
    EXPECT_FALSE(maintain(MaintenanceOption::Upgrade).ran);
    EXPECT_TRUE(shown("開檔測試失敗"));
    EXPECT_TRUE(shown(c.message)) << testing::PrintToString(shownTexts());
    EXPECT_EQ(snapshot(), before);
    questions.answer(true);  // forced: the worker meets the file itself
  }
  const launcher::MaintenanceOutcome outcome = maintain(MaintenanceOption::Upgrade);
  EXPECT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.failedTables.size(), 1u);
  EXPECT_TRUE(shown(c.message)) << testing::PrintToString(shownTexts());
  const auto after = snapshot();
  for (const auto& [name, bytes] : before) {
    if (name.rfind("SYS_MAST", 0) == 0 || name.rfind("ADD_MAST", 0) == 0) continue;
    EXPECT_EQ(after.at(name), bytes) << name;
  }
  EXPECT_EQ(readRows(table("ADD_MAST")).front().values.size(), schemaFields("ADD_MAST").size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    testing::Values(
        BadInput{"NotATable",
                 [](const FileMaintenanceTest& t) { writeBytes(t.table("DRV_MAST"), std::string(300, 'z')); },
                 "資料檔格式有問題!", true},
        BadInput{"DamagedDescriptor",
                 [](const FileMaintenanceTest& t) {
                   // P_PRICE's type letter in lower case: damage, not an old layout.
                   std::string bytes = fileBytes(t.table("PRD_MAST"));
                   bytes[32 + 2 * 32 + 11] = 'n';
                   writeBytes(t.table("PRD_MAST"), bytes);
                 },
                 "資料檔格式有問題!PRD_MAST", true},
        BadInput{"IndexIsADirectory",
                 [](const FileMaintenanceTest& t) {
                   ASSERT_EQ(::unlink(t.index("PRD_MAST").c_str()), 0);
                   ASSERT_EQ(::mkdir(t.index("PRD_MAST").c_str(), 0777), 0);
                 },
                 "PRD_MAST.cdx 不是一般檔案,無法處理!", false},
        BadInput{"IndexOfAnotherTable",
                 [](const FileMaintenanceTest& t) { writeBytes(t.index("DRV_MAST"), fileBytes(t.index("SAH_MAST"))); },
                 "索引檔無法開啟!DRV_MAST", false}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.what); });

TEST_F(FileMaintenanceTest, ATemporaryDirectoryThatCannotBeMadeStopsBeforeAnyChange) {
  writeBytes(dir.file("TEMP"), "a file where the directory should be");
  EXPECT_FALSE(maintain(MaintenanceOption::Upgrade).ran);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"TEMP目錄存取失敗!,作業中止。\n"});
  EXPECT_TRUE(snapshot().empty());
}

}  // namespace
}  // namespace launchertest
