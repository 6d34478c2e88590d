// backup_test.cpp: the backup into DBF.ZIP with the project's archiver:
// archive contents listed and compared byte for byte, the archive path with
// and without a trailing separator, "No" and every failure leaving the old
// archive as it was, a settings record without its BAK_PATH field, and the
// archiver's own command line.
#include <sys/stat.h>
#include <sys/wait.h>
#include <zip.h>

#include <cstdio>

#include "launcher/core/backup.h"
#include "launcher/core/data_files.h"
#include "launcher/launcher_fixture.h"

namespace launchertest {
namespace {

using launcher::BackupOutcome;

// Entry name -> contents, read with libzip; empty when it cannot be opened.
std::map<std::string, std::string> readZip(const std::string& path) {
  // Entries are keyed by name, and a file that libzip cannot open as an archive yields an empty
  // map, so a truncated archive never equals the expected contents.
  std::map<std::string, std::string> entries;
  int error = 0;
  zip_t* archive = ::zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return entries;
  const zip_int64_t count = ::zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    ::zip_stat_init(&st);
    // An entry whose stat fails is skipped instead of ending the scan, so it is simply missing
    // from the result.
    if (::zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    std::string bytes(static_cast<std::size_t>(st.size), '\0');
    zip_file_t* file = ::zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (file == nullptr) continue;
    const zip_int64_t got = ::zip_fread(file, bytes.data(), bytes.size());
    ::zip_fclose(file);
    // Only an entry read in full is recorded, so a short read leaves its name out and any
    // comparison with dataFiles() fails.
    if (got == static_cast<zip_int64_t>(bytes.size())) entries[st.name] = bytes;
  }
  ::zip_close(archive);
  return entries;
}

// Appending "2>&1" merges the program's error stream into the captured output. The result is the
// exit code, or -1 when popen fails or the process did not exit normally, for example when a
// signal ended it.
int runProgram(const std::string& command, std::string* output = nullptr) {
  std::string out;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return -1;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  const int status = ::pclose(p);
  if (output != nullptr) *output = out;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string archiver() { return testsupport::binDir() + "/pkzip"; }

class BackupTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    // mkdir must succeed here, so the backup directory cannot exist beforehand. The Upgrade run
    // creates the tables and the SYS_MAST record that setBackupPath writes into.
    ASSERT_EQ(::mkdir(backupDir().c_str(), 0777), 0);
    ASSERT_TRUE(maintain(launcher::MaintenanceOption::Upgrade).ran);
    writeBytes(dir.file("NOTES.FPT"), "memo blocks");  // memo files are saved too
    // This drops the messages from maintenance, so each test sees only its own.
    box.clear();
  }
  std::string backupDir() const { return dir.file("bk"); }
  std::string archive() const { return backupDir() + "/DBF.ZIP"; }

  // The path goes into the first record of SYS_MAST. closeAll must return 0 so the value is on
  // disk before Backup reads it.
  void setBackupPath(const std::string& path) {
    engine::Engine e;
    engine::Table* t = e.open(table("SYS_MAST"));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->top().ok());
    ASSERT_TRUE(t->field("BAK_PATH")->assign(path).ok());
    ASSERT_EQ(e.closeAll(), 0);
  }
  // Tests pass a shell script in place of the archiver to force each kind of failure.
  BackupOutcome backup(const std::string& program = archiver()) {
    return launcher::Backup(dir.path(), program, questions).run();
  }
  // The data files the archive must hold, with their contents.
  std::map<std::string, std::string> dataFiles() const {
    std::map<std::string, std::string> files;
    for (const char* pattern : {"*.dbf", "*.fpt"})
      for (const std::string& name : launcher::files::listMatching(dir.path(), pattern))
        files[name] = fileBytes(dir.file(name));
    return files;
  }
  // The file is made executable so it can run as the archiver. The scripts below read their second
  // argument as the archive path, matching the "-a <archive>" form used in the Pkzip test.
  std::string script(const std::string& name, const std::string& body) {
    const std::string path = dir.file(name);
    writeBytes(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
};

TEST_F(BackupTest, ArchivesEveryDataFileWithOrWithoutATrailingSeparator) {
  // Both spellings must yield the same DBF.ZIP. The confirmation question repeats the path exactly
  // as stored, trailing separator included.
  for (const std::string& path : {backupDir(), backupDir() + "/"}) {
    SCOPED_TRACE(path);
    setBackupPath(path);
    questions.answer(true);
    EXPECT_EQ(backup(), BackupOutcome::Completed);
    EXPECT_EQ(questions.asked().back(), "是否確定進行本作業?\n(" + path + ")");
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"作業完成!\n"});
    const auto entries = readZip(archive());
    EXPECT_EQ(entries, dataFiles());
    EXPECT_EQ(entries.count("SYS_MAST.cdx"), 0u);
    // Only DBF.ZIP may remain in the backup directory, so no working file is left behind.
    EXPECT_EQ(launcher::files::listMatching(backupDir(), "*"), std::vector<std::string>{"DBF.ZIP"});
    box.clear();
  }
}

TEST_F(BackupTest, NoChangesNothing) {
  setBackupPath(backupDir());
  writeBytes(archive(), "the old archive");
  questions.answer(false);
  EXPECT_EQ(backup(), BackupOutcome::Declined);
  EXPECT_EQ(fileBytes(archive()), "the old archive");
  EXPECT_TRUE(shownTexts().empty());
}

// Every way the new archive can fail leaves the old one as it was.
TEST_F(BackupTest, AFailedRunKeepsTheOldArchive) {
  std::string realArchive;
  {
    setBackupPath(backupDir());
    questions.answer(true);
    ASSERT_EQ(backup(), BackupOutcome::Completed);
    realArchive = fileBytes(archive());
    box.clear();
  }
  // half.zip holds the first half of a real archive. The "incomplete archive" script copies it
  // into place, and it must be rejected.
  writeBytes(dir.file("half.zip"), realArchive.substr(0, realArchive.size() / 2));
  struct Case {
    std::string what;
    std::string backupPath;
    std::string program;
    BackupOutcome outcome;
    std::string message;
  };
  // Each case gives a backup path, an archiver and the expected outcome and message. "a data file
  // left out" makes a valid archive that holds SYS_MAST.dbf only, so the failure can only come
  // from comparing contents. "backup directory is a file" points at half.zip.
  const std::vector<Case> cases = {
      {"archiver missing", backupDir(), dir.file("no-such-pkzip"), BackupOutcome::ArchiverMissing, "找不到備份程式!"},
      {"archiver fails", backupDir(), script("fails", "exit 1"), BackupOutcome::Failed, "作業失敗!"},
      {"incomplete archive", backupDir(), script("half", "cp " + dir.file("half.zip") + " \"$2\""),
       BackupOutcome::Failed, "作業失敗!"},
      {"a data file left out", backupDir(), script("partial", archiver() + " -a \"$2\" SYS_MAST.dbf"),
       BackupOutcome::Failed, "作業失敗!"},
      {"backup directory missing", dir.file("nowhere"), archiver(), BackupOutcome::BadBackupDirectory,
       "備份路徑不存在或無法寫入!"},
      {"backup directory is a file", dir.file("half.zip"), archiver(), BackupOutcome::BadBackupDirectory,
       "備份路徑不存在或無法寫入!"},
  };
  // The old archive is written after the real run, so every case must leave exactly these bytes.
  writeBytes(archive(), "the old archive");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setBackupPath(c.backupPath);
    questions.answer(true);
    EXPECT_EQ(backup(c.program), c.outcome);
    EXPECT_TRUE(shown(c.message)) << testing::PrintToString(shownTexts());
    EXPECT_EQ(fileBytes(archive()), "the old archive");
    EXPECT_EQ(launcher::files::listMatching(backupDir(), "*"), std::vector<std::string>{"DBF.ZIP"});
    box.clear();
  }
}

// SetUp ran maintenance but never set BAK_PATH, which gives NoBackupPath. Removing the SYS_MAST
// index then gives NotMaintained instead.
TEST_F(BackupTest, WithoutSettingsOrBackupPathOnlyAWarningIsShown) {
  EXPECT_EQ(backup(), BackupOutcome::NoBackupPath);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"備份路徑尚未設定。\n"});
  EXPECT_EQ(box.shown().at(0).kind, dbtool::BoxKind::Exclamation);
  box.clear();
  ASSERT_EQ(::unlink(index("SYS_MAST").c_str()), 0);
  EXPECT_EQ(backup(), BackupOutcome::NotMaintained);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"請先進行檔案維護作業。\n"});
  // Neither outcome asks the confirmation question.
  EXPECT_TRUE(questions.asked().empty());
}

// A SYS_MAST whose BAK_PATH field name a damaged byte changed: a warning
// that sends the user to file maintenance, no crash, nothing archived.
TEST_F(BackupTest, ASettingsRecordWithoutBackupPathFieldOnlyWarns) {
  // This copies the schema's fields with BAK_PATH renamed. makeTable then rewrites SYS_MAST as one
  // record that holds the path under the wrong name.
  std::vector<engine::FieldSpec> fields = schema::findTable("SYS_MAST")->fields;
  for (auto& f : fields)
    if (f.name == "BAK_PATH") f.name = "BAK_PATX";
  makeTable(table("SYS_MAST"), fields, schema::findTable("SYS_MAST")->tags,
            {{false, {{"SEQ_NO", "001"}, {"BAK_PATX", backupDir()}}}});
  questions.answer(true);
  EXPECT_EQ(backup(), BackupOutcome::NotMaintained);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"請先進行檔案維護作業。\n"});
  EXPECT_TRUE(questions.asked().empty());
  EXPECT_FALSE(launcher::files::exists(backupDir(), "DBF.ZIP"));
}

TEST(Pkzip, AddsMatchingFilesWhateverTheirCaseAndReplacesEntries) {
  testsupport::TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("data").c_str(), 0777), 0);
  writeBytes(dir.file("data/A.DBF"), "a");
  writeBytes(dir.file("data/b.dbf"), "b");
  writeBytes(dir.file("data/b.cdx"), "index");
  const std::string zip = dir.file("out.zip");
  std::string out;
  // The pattern is quoted so the shell leaves it alone and the archiver expands it. "*.Dbf" must
  // match A.DBF and b.dbf but not b.cdx.
  ASSERT_EQ(runProgram(archiver() + " -a " + zip + " '" + dir.file("data/*.Dbf") + "'", &out), 0) << out;
  EXPECT_EQ(readZip(zip), (std::map<std::string, std::string>{{"A.DBF", "a"}, {"b.dbf", "b"}}));

  writeBytes(dir.file("data/b.dbf"), "b, changed");
  // The second run replaces the b.dbf entry. "*.fpt" matches nothing and still exits 0.
  ASSERT_EQ(runProgram(archiver() + " -a " + zip + " '" + dir.file("data/?.dbf") + "' '" + dir.file("data/*.fpt") + "'"),
            0);
  EXPECT_EQ(readZip(zip), (std::map<std::string, std::string>{{"A.DBF", "a"}, {"b.dbf", "b, changed"}}));

  // An archive in a directory that does not exist gives exit code 1 and a message starting
  // "pkzip:". A command with no file patterns gives exit code 2.
  EXPECT_EQ(runProgram(archiver() + " -a " + dir.file("missing/out.zip") + " '" + dir.file("data/*.dbf") + "'", &out), 1);
  EXPECT_NE(out.find("pkzip:"), std::string::npos);
  EXPECT_EQ(runProgram(archiver() + " -a " + zip), 2);
}

}  // namespace
}  // namespace launchertest
