// backup.cpp: see backup.h.
#include "launcher/core/backup.h"

#include <spawn.h>
#include <cerrno>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dbtool/legacy_report.h"
#include "dbtool/legacy_tables.h"
#include "dbtool/startup_settings.h"
#include "dbtool/text/fixed_width.h"
#include "engine/file.h"
#include "engine/table.h"
#include "launcher/core/data_files.h"
#include "launcher/core/texts.h"
#include "launcher/core/zip_listing.h"
#include "schema/table_schema.h"

// Passed to posix_spawn so the shell and the archiver inherit the launcher's environment.
extern char** environ;

namespace launcher {

namespace {

constexpr const char* kArchiveName = "DBF.ZIP";
constexpr const char* kNewArchiveSuffix = ".new";
constexpr const char* kDataPatterns[] = {"*.dbf", "*.fpt"};
constexpr std::size_t kBackupPathWidth = 30;

// Wraps the text in single quotes and turns each quote into '\'' (close, escaped quote, reopen);
// for example, a'b becomes 'a'\''b', which the shell reads back as one word.
std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Runs `command` through the command interpreter and waits for it; its exit
// code, or -1 when it could not be run or did not end normally.
int runCommand(const std::string& command) {
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
  int status = 0;
  // waitpid is retried when interrupted by a signal, so an interruption is not taken as a failed
  // archiver.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// msg takes a null-terminated list, so the second line is passed only when it is non-empty.
void warn(const std::string& line1, const std::string& line2 = {}) {
  if (line2.empty())
    msg(0, line1.c_str(), nullptr);
  else
    msg(0, line1.c_str(), line2.c_str(), nullptr);
}

// The backup directory of the settings record; empty with *maintained false
// when there is no record, or no BAK_PATH field in it.
std::string readBackupPath(const std::string& dataDirectory, bool* maintained) {
  *maintained = false;
  // A private engine handle with auto-open, closed before returning.
  Code4 code;
  d0init(code);
  code.setAutoOpen(1);
  (void)files::changeDirectory(dataDirectory);
  std::string path;
  DATA4St* table = nullptr;
  TAG4St* tag = nullptr;
  // Only a 0 result counts as opened; the unit name and line go to the engine's open report.
  if (net_use1(&code, &table, &tag, schema::kSettingsTable.data(), "backup.cpp", __LINE__) == 0) {
    engine::Tag* settingsTag = table->tag(schema::kSettingsTable);
    if (settingsTag != nullptr) {
      table->select(settingsTag);
      // The settings record is the one keyed "001".
      auto found = table->seek("001");
      // A record without BAK_PATH (a damaged or older SYS_MAST) counts as
      // no record: file maintenance brings the table to the schema.
      const engine::Field* backupPath = table->field(schema::fields::kBackupPath);
      if (found.ok() && *found == engine::SeekOutcome::Found && backupPath != nullptr) {
        *maintained = true;
        std::string_view raw = backupPath->raw();
        // Trimmed at both ends, then cut to 30 bytes; for example, "  /bak  " becomes "/bak".
        path = std::string(dbtool::text::withoutLeadingBlanks(dbtool::text::withoutTrailingBlanks(raw)));
        path = path.substr(0, kBackupPathWidth);
      }
    }
  }
  (void)code.closeAll();
  (void)files::changeDirectory(dataDirectory);
  return path;
}

// Every data file must appear among the listed names; an empty data-file list passes.
bool listsEveryDataFile(const std::vector<std::string>& listed, const std::vector<std::string>& dataFiles) {
  for (const std::string& file : dataFiles) {
    bool found = false;
    // Compared case-insensitively, so an archive entry SYS_MAST.DBF matches sys_mast.dbf on disk.
    for (const std::string& name : listed) found = found || ::strcasecmp(name.c_str(), file.c_str()) == 0;
    if (!found) return false;
  }
  return true;
}

}  // namespace

// "/bak/" and "/bak" both give "/bak/DBF.ZIP", and a trailing backslash also counts as a
// separator.
std::string Backup::archivePath(const std::string& backupDirectory) {
  if (!backupDirectory.empty() && (backupDirectory.back() == '/' || backupDirectory.back() == '\\'))
    return backupDirectory + kArchiveName;
  return backupDirectory + "/" + kArchiveName;
}

BackupOutcome Backup::run() {
  (void)files::changeDirectory(m_dataDirectory);
  const std::string notMaintained = cpText("請先進行檔案維護作業。");
  // The missing index file is reported the same way as a missing record, before any open is tried.
  if (!files::exists(m_dataDirectory, std::string(schema::kSettingsTable) + ".cdx")) {
    warn(notMaintained);
    return BackupOutcome::NotMaintained;
  }
  bool maintained = false;
  const std::string backupDirectory = readBackupPath(m_dataDirectory, &maintained);
  if (!maintained) {
    warn(notMaintained);
    return BackupOutcome::NotMaintained;
  }
  if (backupDirectory.empty()) {
    warn(cpText("備份路徑尚未設定。"));
    return BackupOutcome::NoBackupPath;
  }
  // The confirmation text is built as UTF-8, while the warnings use cpText.
  if (!m_questions.confirm("是否確定進行本作業?\n(" + dbtool::toUtf8(backupDirectory) + ")")) return BackupOutcome::Declined;

  // The change back to the data directory runs after every outcome of makeArchive, keeping the
  // promise run() makes about the current directory.
  const BackupOutcome outcome = makeArchive(backupDirectory);
  (void)files::changeDirectory(m_dataDirectory);
  return outcome;
}

BackupOutcome Backup::makeArchive(const std::string& backupDirectory) {
  if (!dbtool::isReadWriteDirectory(backupDirectory)) {
    warn(cpText("備份路徑不存在或無法寫入!"), backupDirectory);
    return BackupOutcome::BadBackupDirectory;
  }
  if (::access(m_archiverPath.c_str(), X_OK) != 0) {
    warn(cpText("找不到備份程式!"), m_archiverPath);
    return BackupOutcome::ArchiverMissing;
  }

  // The required list is taken before the archiver runs, so only files present now must be in the
  // archive.
  std::vector<std::string> dataFiles;
  for (const char* pattern : kDataPatterns)
    for (const std::string& name : files::listMatching(m_dataDirectory, pattern)) dataFiles.push_back(name);

  // The old archive stays until the new one is complete.
  const std::string archive = archivePath(backupDirectory);
  const std::string newArchive = archive + kNewArchiveSuffix;
  (void)engine::io::removeFile(newArchive);
  bool ok = true;
  // There is one archiver run per pattern; each pattern is quoted so the shell passes it
  // unexpanded, and it is resolved in the current directory, which run() set to the data
  // directory.
  for (const char* pattern : kDataPatterns) {
    const std::string command =
        shellQuoted(m_archiverPath) + " -a " + shellQuoted(newArchive) + " " + shellQuoted(pattern);
    // After the first failure, the later commands are not run.
    ok = ok && runCommand(command) == 0;
  }
  if (ok) {
    auto listed = listZipEntries(newArchive);
    // The steps are list, check, sync, then rename, so DBF.ZIP is replaced only by a complete
    // archive already written to disk.
    ok = listed.ok() && listsEveryDataFile(*listed, dataFiles) && files::syncFile(newArchive).ok() &&
         engine::io::renameFile(newArchive, archive).ok();
  }
  if (!ok) {
    (void)engine::io::removeFile(newArchive);
    msg(1, cpText("作業失敗!").c_str(), nullptr);
    return BackupOutcome::Failed;
  }
  (void)files::syncDirectory(backupDirectory);
  msg(1, cpText("作業完成!").c_str(), nullptr);
  return BackupOutcome::Completed;
}

}  // namespace launcher
