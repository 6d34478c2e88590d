// backup.h: the backup of the data directory's data files into "DBF.ZIP" in
// the backup directory named by the settings record (BAK_PATH), made by the
// pkzip-compatible archiver (tools/pkzip) run through the command
// interpreter with the data directory as its current directory. Index files
// are not saved: file maintenance rebuilds them.
// Invariant (the old archive is never lost): the new archive is made under
// the name "DBF.ZIP.new" beside the old one, and replaces "DBF.ZIP" (one
// rename) only when the archiver succeeded and the new archive is complete
// and lists every data file ("*.dbf", "*.fpt") of the data directory. A
// failing run leaves the old archive as it was.
#pragma once

#include <string>

#include "launcher/core/progress_sink.h"
#include "prompts/user_prompts.h"

namespace launcher {

enum class BackupOutcome {
  NotMaintained,      // no SYS_MAST.CDX, no settings record or no BAK_PATH field: "請先進行檔案維護作業。"
  NoBackupPath,       // BAK_PATH blank: "備份路徑尚未設定。"
  Declined,           // the user answered No: nothing changed
  BadBackupDirectory, // BAK_PATH names no writable directory: a warning naming it
  ArchiverMissing,    // no archiver program: a warning naming the path
  Failed,             // the archiver failed or the archive is incomplete: "作業失敗!"
  Completed,          // "作業完成!"
};

class Backup {
 public:
  // `archiverPath`: the pkzip program, normally the program directory +
  // "pkzip" (with the platform's executable suffix).
  Backup(std::string dataDirectory, std::string archiverPath, prompts::UserPrompts& questions)
      : m_dataDirectory(std::move(dataDirectory)), m_archiverPath(std::move(archiverPath)), m_questions(questions) {}

  // Runs the backup, showing its messages (dbtool::messageBox()) and asking
  // "是否確定進行本作業?\n(" + directory + ")" through the suite's prompts. The current
  // directory is the data directory afterwards.
  BackupOutcome run();

  // backupDirectory + one separator + "DBF.ZIP" (the separator only when the
  // directory does not end with one).
  static std::string archivePath(const std::string& backupDirectory);

 private:
  BackupOutcome makeArchive(const std::string& backupDirectory);

  std::string m_dataDirectory;
  std::string m_archiverPath;
  prompts::UserPrompts& m_questions;
};

}  // namespace launcher
