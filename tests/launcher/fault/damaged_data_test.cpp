// damaged_data_test.cpp: qmt-admin's file maintenance, version check and
// backup over damaged and old data directories, one case each: a small demo
// directory (demo-data) damaged with a few byte writes or a table rewritten
// in an old layout. For each case: what dbfcheck says of the damaged table,
// what the commands say and their exit status, what version-check says
// afterwards, and that no record changed unless maintenance said it repaired
// it. After every maintenance run that says it succeeded, dbfcheck finds
// every table sound.
// The read-only data directory has a test of its own: it needs a read-only
// mount when the test runs as root.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "dbtool/code_page.h"
#include "launcher/core/data_files.h"
#include "launcher/launcher_fixture.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

// What the damaged table holds after maintenance.
enum class Effect {
  LeftAsItWas,         // its data and index files byte for byte as before
  SameRecords,         // the records of the undamaged directory
  LastRecordSetAside,  // those records but the last, whose bytes are set aside
};

struct Command {
  std::string arguments;  // after the data directory ("maintain 1"); "--yes" goes in front
  int exitCode;
  std::vector<std::string> says;
  std::vector<std::string> neverSays = {};
};

struct Case {
  const char* what;
  const char* table;  // the damaged table
  std::function<void(const std::string& dir)> damage;
  int dbfcheckBefore = 0;            // 0 sound, 1 inconsistent, 2 unreadable
  std::vector<Command> before = {};  // run on the damaged directory before maintenance
  Command maintain;
  bool yes = false;           // --yes: the exclusive-use test is forced
  bool versionAfter = false;  // version-check passes afterwards
  Effect effect = Effect::LeftAsItWas;
  const char* heldOpen = nullptr;  // table another station holds open meanwhile
  // The bytes maintenance sets aside ("<table>.dbf.cut-*"), from the
  // undamaged table's bytes; none when null.
  std::function<std::string(const std::string& undamaged)> setAside = nullptr;
  std::function<void(const std::string& dir)> alsoCheck = nullptr;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

std::string tablePath(const std::string& dir, const std::string& name) { return dir + "/" + name + ".dbf"; }

// Byte offset of the descriptor of field `name` in a table file.
std::size_t descriptorOf(const std::string& bytes, const std::string& name) {
  for (std::size_t pos = 32; pos + 32 <= bytes.size() && bytes[pos] != 0x0D; pos += 32)
    if (bytes.compare(pos, name.size(), name) == 0 && bytes[pos + name.size()] == '\0') return pos;
  ADD_FAILURE() << "no field " << name;
  return 0;
}

// Writes `value` at `offset` of the field descriptor of `field`.
void patchDescriptor(const std::string& path, const std::string& field, std::size_t offset, char value) {
  std::string bytes = fileBytes(path);
  bytes[descriptorOf(bytes, field) + offset] = value;
  writeBytes(path, bytes);
}

void patchByte(const std::string& path, std::size_t offset, int delta) {
  std::string bytes = fileBytes(path);
  bytes[offset] = static_cast<char>(bytes[offset] + delta);
  writeBytes(path, bytes);
}

// Rewrites `name` with the fields of `layout` and the records of the table,
// each changed by `edit` (record number from 1).
void rewriteInLayout(const std::string& dir, const std::string& name, const std::vector<engine::FieldSpec>& layout,
                     const std::function<void(int, Row&)>& edit = nullptr) {
  std::vector<Row> rows = readRows(tablePath(dir, name));
  for (std::size_t i = 0; i < rows.size() && edit; ++i) edit(static_cast<int>(i + 1), rows[i]);
  std::vector<Row> kept;
  for (Row& row : rows) {
    Row r{row.deleted, {}};
    for (const auto& f : layout)
      if (row.values.count(f.name) != 0) r.values[f.name] = row.values[f.name];
    kept.push_back(r);
  }
  makeTable(tablePath(dir, name), layout, schema::findTable(name)->tags, kept);
}

std::vector<engine::FieldSpec> withField(std::string_view table, const std::string& name, engine::FieldSpec replacement) {
  std::vector<engine::FieldSpec> fields = schema::findTable(table)->fields;
  for (auto& f : fields)
    if (f.name == name) f = replacement;
  return fields;
}

// A station that holds a table open (shared) until it is killed.
class Holder {
 public:
  explicit Holder(const std::string& path) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      engine::Engine other;
      (void)!::write(ready[1], other.open(path) != nullptr ? "y" : "n", 1);
      ::pause();
      ::_exit(0);
    }
    char c = 0;
    EXPECT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y') << path;
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~Holder() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }

 private:
  pid_t m_pid = -1;
};

// The demo directory every case starts from, made once, with its records.
class DamagedDataTest : public testing::TestWithParam<Case> {
 public:
  static void SetUpTestSuite() {
    s_demo = new testsupport::TempDir;
    const std::string made = runProgram("demo-data", demoDir() + " --days 1 --orders-per-day 3").output;
    ASSERT_TRUE(fs::exists(tablePath(demoDir(), "SYS_MAST"))) << made;
    s_records = new std::map<std::string, std::vector<Row>>;
    for (const auto& def : schema::allTables())
      (*s_records)[std::string(def.name)] = readRows(tablePath(demoDir(), std::string(def.name)));
  }
  static void TearDownTestSuite() {
    delete s_records;
    delete s_demo;
  }
  static std::string demoDir() { return s_demo->file("demo"); }
  static const std::vector<Row>& records(const std::string& table) { return s_records->at(table); }

 protected:
  void expectCommand(const std::string& dir, bool yes, const Command& c) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun r = runProgram("qmt-admin", (yes ? "--yes " : "") + dir + " " + c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    for (const std::string& text : c.says) EXPECT_TRUE(r.says(text)) << text << "\n" << r.output;
    for (const std::string& text : c.neverSays) EXPECT_FALSE(r.says(text)) << text << "\n" << r.output;
  }

  testsupport::TempDir m_work;

 private:
  static testsupport::TempDir* s_demo;
  static std::map<std::string, std::vector<Row>>* s_records;
};

testsupport::TempDir* DamagedDataTest::s_demo = nullptr;
std::map<std::string, std::vector<Row>>* DamagedDataTest::s_records = nullptr;

TEST_P(DamagedDataTest, IsRepairedOrRefusedAndNothingIsLost) {
  const Case& c = GetParam();
  const std::string dir = m_work.file("data");
  fs::copy(demoDir(), dir, fs::copy_options::recursive);
  const std::string table = c.table;
  const std::string undamaged = fileBytes(tablePath(dir, table));
  c.damage(dir);
  const std::string damagedData = fileBytes(tablePath(dir, table));
  const std::string damagedIndex = fileBytes(dir + "/" + table + ".cdx");

  EXPECT_EQ(dbfcheckStatus(tablePath(dir, table)), c.dbfcheckBefore);
  for (const Command& command : c.before) expectCommand(dir, false, command);
  {
    std::unique_ptr<Holder> holder;
    if (c.heldOpen != nullptr) holder = std::make_unique<Holder>(tablePath(dir, c.heldOpen));
    expectCommand(dir, c.yes, c.maintain);
  }
  if (c.versionAfter)
    expectCommand(dir, false, {"version-check", 0, {"資料版本相符"}});
  else
    expectCommand(dir, false, {"version-check", 1, {"資料版本不一致"}});

  // Records: every other table as in the demo; the damaged one as the
  // effect says. The settings update rewrites its own fields.
  const auto kept = [](const std::string& name, std::vector<Row> rows) {
    if (name == "SYS_MAST")
      for (Row& row : rows)
        for (const char* field : {"ELS_VER", "PRI_VER", "TRACE_STR", "CUS_STR", "MASTER_ID"}) row.values.erase(field);
    return rows;
  };
  for (const auto& def : schema::allTables()) {
    const std::string name(def.name);
    if (name == table) continue;
    SCOPED_TRACE(name);
    EXPECT_EQ(kept(name, readRows(tablePath(dir, name))), kept(name, records(name)));
  }
  switch (c.effect) {
    case Effect::LeftAsItWas:
      EXPECT_EQ(fileBytes(tablePath(dir, table)), damagedData);
      EXPECT_EQ(fileBytes(dir + "/" + table + ".cdx"), damagedIndex);
      break;
    case Effect::SameRecords:
      EXPECT_EQ(kept(table, readRows(tablePath(dir, table))), kept(table, records(table)));
      break;
    case Effect::LastRecordSetAside: {
      std::vector<Row> expected = records(table);
      expected.pop_back();
      EXPECT_EQ(readRows(tablePath(dir, table)), expected);
      break;
    }
  }
  const std::vector<std::string> cut = launcher::files::listMatching(dir, "*.cut-*");
  if (c.setAside) {
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].rfind(table + ".dbf.cut-", 0), 0u) << cut[0];
    EXPECT_EQ(fileBytes(dir + "/" + cut[0]), c.setAside(undamaged));
  } else {
    EXPECT_TRUE(cut.empty()) << cut.front();
  }
  if (c.maintain.exitCode == 0) {
    for (const auto& def : schema::allTables())
      EXPECT_EQ(dbfcheckStatus(tablePath(dir, std::string(def.name))), 0) << def.name;
  }
  if (c.alsoCheck) c.alsoCheck(dir);
}

std::vector<std::string> refused(const std::string& table, const std::string& why) {
  return {why, "作業未完成!", "未完成的資料檔: " + table, "資料版本未更新"};
}

const std::vector<std::string> kCompleted = {"作業完成!"};
const Command kVersionDiffers = {"version-check", 1, {"資料版本不一致"}};

// One record length of SAL_MAST (its schema fields and the deletion flag).
std::size_t orderLineLength() {
  std::size_t n = 1;
  for (const auto& f : schema::findTable("SAL_MAST")->fields) n += static_cast<std::size_t>(f.width);
  return n;
}

const Case kCases[] = {
    // A SYS_MAST field renamed by one byte: the commands that read it say so
    // and go on; option 1 rebuilds the table by name.
    {.what = "ElsVerRenamed",
     .table = "SYS_MAST",
     .damage = [](const std::string& d) { patchDescriptor(tablePath(d, "SYS_MAST"), "ELS_VER", 0, 'X'); },
     .before = {kVersionDiffers, {"backup", 1, {"備份路徑尚未設定。"}}},
     .maintain = {"maintain 1", 0, {"資料欄位不符......SYS_MAST", "作業完成!"}},
     .versionAfter = true,
     .effect = Effect::SameRecords},
    {.what = "PriVerRenamed",
     .table = "SYS_MAST",
     .damage = [](const std::string& d) { patchDescriptor(tablePath(d, "SYS_MAST"), "PRI_VER", 1, 'X'); },
     .before = {kVersionDiffers},
     .maintain = {"maintain 1", 0, kCompleted},
     .versionAfter = true,
     .effect = Effect::SameRecords},
    {.what = "BakPathRenamed",
     .table = "SYS_MAST",
     .damage = [](const std::string& d) { patchDescriptor(tablePath(d, "SYS_MAST"), "BAK_PATH", 2, 'X'); },
     .before = {{"version-check", 0, {"資料版本相符"}}, {"backup", 1, {"請先進行檔案維護作業。"}}},
     .maintain = {"maintain 1", 0, kCompleted},
     .versionAfter = true,
     .effect = Effect::SameRecords},

    // Descriptors no xBase program writes: damage, never an old layout.
    {.what = "TypeLetterInLowerCase",
     .table = "SAL_MAST",
     .damage = [](const std::string& d) { patchDescriptor(tablePath(d, "SAL_MAST"), "S_SUM", 11, 'n'); },
     .dbfcheckBefore = 2,
     .maintain = {"maintain 1", 1, refused("SAL_MAST", "資料檔格式有問題!SAL_MAST")},
     .yes = true},
    {.what = "ControlByteInAName",
     .table = "SAL_MAST",
     .damage = [](const std::string& d) { patchDescriptor(tablePath(d, "SAL_MAST"), "S_SUM", 2, '\x01'); },
     .dbfcheckBefore = 2,
     .maintain = {"maintain 2", 1, refused("SAL_MAST", "資料檔格式有問題!SAL_MAST")},
     .yes = true},
    {.what = "WidthAgainstTheRecordLength",
     .table = "SAL_MAST",
     .damage = [](const std::string& d) { patchDescriptor(tablePath(d, "SAL_MAST"), "S_SUM", 16, 7); },
     .dbfcheckBefore = 2,
     .maintain = {"maintain 1", 1, refused("SAL_MAST", "資料檔格式有問題!SAL_MAST")},
     .yes = true},
    {.what = "HeaderLengthOffByOne",
     .table = "SAL_MAST",
     .damage = [](const std::string& d) { patchByte(tablePath(d, "SAL_MAST"), 8, 1); },
     .dbfcheckBefore = 2,
     .maintain = {"maintain 3", 1, {"資料檔格式有問題!SAL_MAST", "作業未完成!"}},
     .yes = true,
     .versionAfter = true},

    // A directory where the index should be: nothing is called deleted.
    {.what = "DirectoryForTheIndex",
     .table = "SAL_MAST",
     .damage =
         [](const std::string& d) {
           fs::remove(d + "/SAL_MAST.cdx");
           fs::create_directory(d + "/SAL_MAST.cdx");
         },
     .dbfcheckBefore = 2,
     .maintain = {"maintain 2",
                  1,
                  refused("SAL_MAST", "SAL_MAST.cdx 不是一般檔案,無法處理!"),
                  {"sal_mast..........刪除 ＯＫ！"}}},

    // The end of the data file: repaired to what the file holds, what is
    // cut set aside, and dbfcheck agrees.
    {.what = "BytesAfterTheLastRecord",
     .table = "SAL_MAST",
     .damage =
         [](const std::string& d) {
           writeBytes(tablePath(d, "SAL_MAST"), fileBytes(tablePath(d, "SAL_MAST")) + "GARBAGE");
         },
     .dbfcheckBefore = 1,
     .maintain = {"maintain 1", 0, {"資料檔尾端有多餘資料,已修正!SAL_MAST", "已另存於", "作業完成!"}},
     .versionAfter = true,
     .effect = Effect::SameRecords,
     .setAside = [](const std::string&) { return std::string("GARBAGE"); }},
    {.what = "CountAboveTheRecordsLastOnePartial",
     .table = "SAL_MAST",
     .damage =
         [](const std::string& d) {
           const std::string bytes = fileBytes(tablePath(d, "SAL_MAST"));
           writeBytes(tablePath(d, "SAL_MAST"), bytes.substr(0, bytes.size() - 1 - orderLineLength() / 2));
         },
     .dbfcheckBefore = 2,
     .maintain = {"maintain 3", 0, {"資料檔長度不足,可能已損壞!SAL_MAST", "表頭記錄數", "已修正為", "作業完成!"}},
     .versionAfter = true,
     .effect = Effect::LastRecordSetAside,
     .setAside =
         [](const std::string& undamaged) {
           // The last record's first bytes: what is left of it after the cut.
           const std::size_t partial = orderLineLength() - orderLineLength() / 2;
           return undamaged.substr(undamaged.size() - 1 - orderLineLength(), partial);
         }},
    {.what = "CountBelowTheRecords",
     .table = "SAL_MAST",
     .damage = [](const std::string& d) { patchByte(tablePath(d, "SAL_MAST"), 4, -2); },
     .dbfcheckBefore = 1,
     .maintain = {"maintain 1", 0, kCompleted},
     .versionAfter = true,
     .effect = Effect::SameRecords},

    // Failed runs never write the new version.
    {.what = "TableHeldOpenByAnotherStation",
     .table = "SAL_MAST",
     .damage = [](const std::string&) {},
     .maintain = {"maintain 1", 1, refused("SAL_MAST", "NET_USE失敗!")},
     .yes = true,
     .heldOpen = "SAL_MAST"},
    {.what = "IndexOfAnotherTable",
     .table = "DRV_MAST",
     .damage =
         [](const std::string& d) {
           fs::copy_file(d + "/SAH_MAST.cdx", d + "/DRV_MAST.cdx", fs::copy_options::overwrite_existing);
         },
     .dbfcheckBefore = 2,
     .maintain = {"maintain 1", 1, refused("DRV_MAST", "索引檔無法開啟!DRV_MAST")}},
    // Forced while a table is held open: the old-layout table whose count
    // is too low is still upgraded with every record it holds.
    {.what = "ForcedUpgradeOfAnOldLayoutWithTooLowACount",
     .table = "SAL_MAST",
     .damage =
         [](const std::string& d) {
           std::vector<engine::FieldSpec> old = schema::findTable("SAL_MAST")->fields;
           old.push_back({"S_NOTE", 'C', 4, 0});
           rewriteInLayout(d, "SAL_MAST", old);
           patchByte(tablePath(d, "SAL_MAST"), 4, -3);
         },
     .dbfcheckBefore = 1,
     .maintain = {"maintain 1", 1, {"開檔測試失敗", "資料欄位不符......SAL_MAST", "未完成的資料檔: DRV_MAST"}},
     .yes = true,
     .effect = Effect::SameRecords,
     .heldOpen = "DRV_MAST"},

    // An index that fails its own check is rebuilt by options 1 and 4.
    {.what = "IndexCutShortOption1",
     .table = "SAL_MAST",
     .damage =
         [](const std::string& d) { fs::resize_file(d + "/SAL_MAST.cdx", fs::file_size(d + "/SAL_MAST.cdx") - 512); },
     .dbfcheckBefore = 1,
     .maintain = {"maintain 1", 0, {"(不符)", "作業完成!"}},
     .versionAfter = true,
     .effect = Effect::SameRecords},
    {.what = "IndexCutShortOption4",
     .table = "SAL_MAST",
     .damage =
         [](const std::string& d) { fs::resize_file(d + "/SAL_MAST.cdx", fs::file_size(d + "/SAL_MAST.cdx") - 512); },
     .dbfcheckBefore = 1,
     .maintain = {"maintain 4", 0, {"REBUILDING......", "作業完成!"}},
     .versionAfter = true,
     .effect = Effect::SameRecords},

    // Narrower fields: a value that would not arrive whole stops the table.
    {.what = "NumberTooWideForTheNewWidth",
     .table = "PRD_MAST",
     .damage =
         [](const std::string& d) {
           rewriteInLayout(d, "PRD_MAST", withField("PRD_MAST", "P_PRICE", {"P_PRICE", 'N', 9, 0}), [](int n, Row& r) {
             if (n == 3) r.values["P_PRICE"] = "1000000";
           });
         },
     .maintain = {"maintain 1", 1, refused("PRD_MAST", "PRD_MAST 欄位 P_PRICE 第 3 筆: 數值 1000000 超過欄位寬度 6")}},
    {.what = "TextSplitInsideACharacter",
     .table = "PRD_MAST",
     .damage =
         [](const std::string& d) {
           rewriteInLayout(d, "PRD_MAST", withField("PRD_MAST", "P_NAME", {"P_NAME", 'C', 14, 0}), [](int n, Row& r) {
             if (n == 2) r.values["P_NAME"] = "A" + dbtool::fromUtf8("漢堡蛋餅堡");
           });
         },
     .maintain = {"maintain 1", 1, refused("PRD_MAST", "PRD_MAST 欄位 P_NAME 第 2 筆"), {"作業完成!"}}},
    {.what = "TextThatIsNoNumber",
     .table = "PRD_MAST",
     .damage =
         [](const std::string& d) {
           rewriteInLayout(d, "PRD_MAST", withField("PRD_MAST", "P_AMOUNT", {"P_AMOUNT", 'C', 6, 0}),
                           [](int n, Row& r) {
                             if (n == 4) r.values["P_AMOUNT"] = "12O";
                           });
         },
     .maintain = {"maintain 1", 1, refused("PRD_MAST", "PRD_MAST 欄位 P_AMOUNT 第 4 筆: 文字 12O 不是數值")}},

    // Maintenance works only in a TEMP of the data directory's own.
    {.what = "TemporaryDirectoryIsALink",
     .table = "SAL_MAST",
     .damage =
         [](const std::string& d) {
           fs::create_directory(d + "/../elsewhere");
           writeBytes(d + "/../elsewhere/sal_mast.dbf", "not to be touched");
           fs::create_directory_symlink(d + "/../elsewhere", d + "/TEMP");
           writeBytes(d + "/#SAL1234.dbf", "leftover");
         },
     .maintain = {"maintain 1", 1, {"TEMP目錄存取失敗!,作業中止。"}, {"開檔測試", "作業完成!"}},
     .yes = true,
     .versionAfter = true,
     .alsoCheck =
         [](const std::string& d) {
           EXPECT_EQ(fileBytes(d + "/../elsewhere/sal_mast.dbf"), "not to be touched");
           EXPECT_EQ(launcher::files::listMatching(d + "/../elsewhere", "*").size(), 1u);
           EXPECT_EQ(fileBytes(d + "/#SAL1234.dbf"), "leftover");
         }},
};

INSTANTIATE_TEST_SUITE_P(Cases, DamagedDataTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

// A data directory that takes no writes: the version check says so, and
// does not send the user to a maintenance that could not run.
TEST(ReadOnlyDataDirectory, TheVersionCheckSaysItCannotBeWritten) {
  testsupport::TempDir work;
  const std::string dir = work.file("data");
  ASSERT_EQ(runProgram("demo-data", dir + " --days 1 --orders-per-day 1").exitCode, 0);
  ASSERT_EQ(runProgram("qmt-admin", dir + " version-check").exitCode, 0);

  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    // Root writes through permission bits: only a read-only mount (in a
    // mount namespace of this process) shows the directory as it is on a
    // read-only share. Exit 77: cannot be arranged here.
    if (::geteuid() == 0) {
      if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
          ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        ::_exit(77);
    } else {
      for (const auto& entry : fs::directory_iterator(dir)) ::chmod(entry.path().c_str(), 0444);
      ::chmod(dir.c_str(), 0555);
    }
    const std::string program = testsupport::binDir() + "/qmt-admin";
    ::execl(program.c_str(), "qmt-admin", dir.c_str(), "version-check", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string output;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) output.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::chmod(dir.c_str(), 0755);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no read-only mount possible here";
  EXPECT_EQ(WEXITSTATUS(status), 1) << output;
  EXPECT_NE(output.find("資料目錄無法寫入!"), std::string::npos) << output;
  EXPECT_EQ(output.find("資料版本不一致"), std::string::npos) << output;
}

}  // namespace
}  // namespace launchertest
