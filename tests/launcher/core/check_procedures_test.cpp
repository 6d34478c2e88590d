// check_procedures_test.cpp: the check procedures: what they create,
// the index they rebuild over existing records, keep mode, the texts they
// announce and the source locations they report their opens from.
#include <cstring>

#include "launcher/core/check_procedures.h"
#include "launcher/core/data_files.h"
#include "launcher/core/table_check.h"
#include "launcher/launcher_fixture.h"

namespace launchertest {
namespace {

// Texts are stored as UTF-8 and each clear as "<clear>", so a test can compare the whole sequence
// the procedure announced.
class AnnouncingHost : public launcher::CheckHost {
 public:
  explicit AnnouncingHost(Code4& code) : CheckHost(code) {}
  void announce(const std::string& text) override { texts.push_back(dbtool::toUtf8(text)); }
  void clear() override { texts.push_back("<clear>"); }
  std::vector<std::string> texts;
};

// firstOpen and indexReopen are the cur_line values expected after a check: the line of the first
// open, and that of the exclusive reopen used to rebuild the index.
struct Procedure {
  launcher::CheckProcedure check;
  const char* table;
  const char* source;
  unsigned firstOpen;
  unsigned indexReopen;
};

// In every row indexReopen is firstOpen plus 5.
const Procedure kProcedures[] = {
    {launcher::chk_add, "ADD_MAST", ".\\chk_add", 48, 53}, {launcher::chk_aut, "AUT_MAST", ".\\chk_aut", 47, 52},
    {launcher::chk_drv, "DRV_MAST", ".\\chk_drv", 47, 52}, {launcher::chk_glo, "GLO_MAST", ".\\chk_glo", 61, 66},
    {launcher::chk_prd, "PRD_MAST", ".\\chk_prd", 50, 55}, {launcher::chk_sah, "SAH_MAST", ".\\chk_sah", 58, 63},
    {launcher::chk_sal, "SAL_MAST", ".\\chk_sal", 58, 63}, {launcher::chk_sys, "SYS_MAST", ".\\chk_sys", 54, 59},
    {launcher::chk_vnd, "VND_MAST", ".\\chk_vnd", 55, 60},
};

class CheckProceduresTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    // d0init prepares code before each test. TearDown closes whatever keep mode left open.
    d0init(code);
  }
  void TearDown() override {
    (void)code.closeAll();
    LauncherTest::TearDown();
  }
  Code4 code;
};

TEST_F(CheckProceduresTest, EachCreatesItsTableAndReportsItsOwnSourceLocations) {
  for (const Procedure& p : kProcedures) {
    const std::string name = p.table;
    SCOPED_TRACE(name);
    AnnouncingHost host(code);
    // Both files missing: both are made, empty, with every tag.
    ASSERT_EQ(p.check(launcher::kCheckOnly, host), 0);
    EXPECT_EQ(host.texts, (std::vector<std::string>{"檢查 " + name + " ", "<clear>",
                                                    "資料檔  " + name + ".DBF 產生中!", "<clear>",
                                                    "<clear>"}));
    EXPECT_EQ(tagSummary(table(name)), schemaTagSummary(name));
    EXPECT_TRUE(readRows(table(name)).empty());
    // Afterwards no table stays open and the access mode is back to 0.
    EXPECT_TRUE(code.engine().openTables().empty());
    EXPECT_EQ(code.accessMode(), 0);

    // Both present: nothing written; the open is reported from the first line.
    const std::string dataBefore = fileBytes(table(name));
    const std::string indexBefore = fileBytes(index(name));
    host.texts.clear();
    ASSERT_EQ(p.check(launcher::kCheckOnly, host), 0);
    // cur_file and cur_line keep the source location of the last open the procedure reported.
    EXPECT_STREQ(cur_file, p.source);
    EXPECT_EQ(cur_line, p.firstOpen);
    EXPECT_EQ(fileBytes(table(name)), dataBefore);
    EXPECT_EQ(fileBytes(index(name)), indexBefore);

    // Index missing, keep mode: rebuilt after the exclusive reopen (second
    // line), and handed over open.
    ASSERT_EQ(::unlink(index(name).c_str()), 0);
    host.texts.clear();
    ASSERT_EQ(p.check(launcher::kKeepOpen, host), 0);
    EXPECT_STREQ(cur_file, p.source);
    EXPECT_EQ(cur_line, p.indexReopen);
    EXPECT_EQ(host.texts, (std::vector<std::string>{"檢查 " + name + " ", "<clear>",
                                                    "索引檔  " + name + ".CDX 產生中!", "<clear>", "<clear>"}));
    // In keep mode the rebuilt table is handed over open exclusively with every schema tag, and
    // both accessMode and autoOpen are back to 0.
    ASSERT_NE(host.keptTable(), nullptr);
    EXPECT_TRUE(host.keptTable()->exclusive());
    EXPECT_EQ(host.keptTable()->tags().size(), schema::findTable(name)->tags.size());
    EXPECT_EQ(code.accessMode(), 0);
    EXPECT_EQ(code.autoOpen(), 0);
    (void)code.closeAll();
  }
}

TEST_F(CheckProceduresTest, AnIndexBuiltOverRecordsLeavesDeletedOnesOutAndAStaleIndexIsReplaced) {
  std::vector<Row> rows;
  // Every fourth of the 30 rows is deleted (4, 8, ..., 28), which leaves 23 live. The table is
  // made with no tags, so the check must build both, each holding only live records.
  for (int i = 1; i <= 30; ++i) rows.push_back({i % 4 == 0, {{"V_NO", std::to_string(10000 + i)}, {"V_OTEL", "555"}}});
  makeTable(table("VND_MAST"), schema::findTable("VND_MAST")->fields, {}, rows);
  AnnouncingHost host(code);
  ASSERT_EQ(launcher::chk_vnd(launcher::kCheckOnly, host), 0);
  EXPECT_EQ(keysPerTag(table("VND_MAST")), (std::vector<long>{liveRecords(rows), liveRecords(rows)}));

  // A data file missing beside a stale index: a new empty table, and the
  // index made for it.
  ASSERT_EQ(::unlink(table("VND_MAST").c_str()), 0);
  ASSERT_EQ(launcher::chk_vnd(launcher::kCheckOnly, host), 0);
  EXPECT_EQ(keysPerTag(table("VND_MAST")), (std::vector<long>{0, 0}));
}

TEST_F(CheckProceduresTest, KeepModeFailsWhileAnotherHandleHasTheTableOpen) {
  AnnouncingHost host(code);
  ASSERT_EQ(launcher::chk_drv(launcher::kCheckOnly, host), 0);
  engine::Engine other;
  ASSERT_NE(other.open(table("DRV_MAST")), nullptr);
  // Keep mode needs an exclusive reopen, which fails while the other engine holds DRV_MAST. The
  // result is -1, no table kept, and the access mode restored.
  EXPECT_EQ(launcher::chk_drv(launcher::kKeepOpen, host), -1);
  EXPECT_EQ(host.keptTable(), nullptr);
  EXPECT_EQ(code.accessMode(), 0);
}

TEST(TableRegister, HoldsTheTablesInTheirOrder) {
  launcher::TableRegister tables;
  // The trailing separator is dropped from each entry's directory, and each short name is the
  // first three letters of the name.
  tables.registerTables("/data/dir/");
  std::vector<std::string> names;
  for (const auto& e : tables.entries()) {
    names.push_back(e.name);
    EXPECT_EQ(e.shortName, e.name.substr(0, 3));
    EXPECT_EQ(e.directory, "/data/dir");
    EXPECT_EQ(e.skip, 0);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"aut_mast", "drv_mast", "prd_mast", "vnd_mast", "sah_mast", "sal_mast",
                                             "add_mast", "glo_mast", "sys_mast", "sth_mast", "stl_mast"}));
  EXPECT_EQ(tables.entries()[0].check, launcher::chk_aut);
  EXPECT_EQ(tables.entries()[8].check, launcher::chk_sys);
}

}  // namespace
}  // namespace launchertest
