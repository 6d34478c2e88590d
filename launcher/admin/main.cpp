// qmt-admin: the launcher's maintenance work without windows, for
// administrators' scripts and the demo set-up:
//   qmt-admin [--yes] DATADIR version-check | maintain 1|2|3|4 | exclusive-test | backup
// It does what the launcher's buttons do, with the same classes
// (launcher_core), the same status texts (printed in UTF-8 with a progress
// line) and the same messages (on standard error). Questions the windows
// would ask are answered by --yes, or No without it; nothing waits on the
// terminal. Exit status: 0 success, 1 the work failed or was refused, 2 a
// wrong command line or data directory. "maintain" succeeds only when every
// table was done (it ended with "作業完成!"); "version-check" fails when the
// versions differ, an upgrade did not complete, or the data directory
// cannot be written ("資料目錄無法寫入!").
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "admin_console.h"
#include "dbtool/code_page.h"
#include "dbtool/legacy_report.h"
#include "dbtool/legacy_settings.h"
#include "launcher/core/backup.h"
#include "launcher/core/data_files.h"
#include "launcher/core/exclusive_use_test.h"
#include "launcher/core/file_maintenance.h"
#include "launcher/core/launcher_config.h"
#include "launcher/core/settings_record.h"
#include "launcher/core/table_register.h"
#include "launcher/core/texts.h"
#include "launcher/core/version_block.h"

namespace {

constexpr const char* kUsage =
    "usage: qmt-admin [--yes] DATADIR COMMAND\n"
    "commands:\n"
    "  version-check   does the data directory carry this version (1.000-00005)?\n"
    "  maintain 1      file maintenance 1.更版作業: create missing tables, upgrade\n"
    "                  structures and indexes to the schema, update the settings record\n"
    "  maintain 2      2.更版及重建索引: as 1, rebuilding every index\n"
    "  maintain 3      3.重建索引: rebuild every index\n"
    "  maintain 4      4.純化索引: open every table with its index and list its tags\n"
    "  exclusive-test  is any table open in another program?\n"
    "  backup          archive the data files into DBF.ZIP in the backup directory\n"
    "options:\n"
    "  --yes           answer Yes to the questions the launcher would ask\n"
    "                  (force maintenance while tables are open, confirm the backup);\n"
    "                  without it they are answered No\n"
    "  --help          this text\n"
    "exit status: 0 success, 1 failure, 2 wrong command line or data directory\n";

int usageError(const char* text) {
  std::fprintf(stderr, "qmt-admin: %s\n%s", text, kUsage);
  return 2;
}

std::string programDirectory(const char* argv0) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string path = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string(argv0);
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  bool answerYes = false;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--yes" || arg == "-y") {
      answerYes = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usageError(("unknown option " + arg).c_str());
    } else {
      words.push_back(arg);
    }
  }
  if (words.size() < 2) return usageError("DATADIR and COMMAND are needed");
  const std::string& command = words[1];
  int option = 0;
  if (command == "maintain") {
    if (words.size() != 3 || words[2].size() != 1 || words[2][0] < '1' || words[2][0] > '4')
      return usageError("maintain takes one option 1, 2, 3 or 4");
    option = words[2][0] - '0';
  } else if (words.size() != 2 ||
             (command != "version-check" && command != "exclusive-test" && command != "backup")) {
    return usageError(("unknown command " + command).c_str());
  }

  admin::ConsoleMessageBox box(answerYes);
  dbtool::setMessageBox(&box);
  admin::ConsoleProgressFactory progress;

  char resolved[PATH_MAX];
  if (::realpath(words[0].c_str(), resolved) == nullptr || !launcher::files::changeDirectory(resolved)) {
    std::fprintf(stderr, "qmt-admin: %s: not a data directory that can be entered\n", words[0].c_str());
    return 2;
  }
  const std::string dataDirectory = resolved;

  // Start-up as the launcher's: version block, configured secrets, library
  // settings (the data directory is the working directory).
  launcher::loadVersionBlock();
  const launcher::LauncherConfig config;
  if (!config.applySecrets()) std::fprintf(stderr, "qmt-admin: warning: a configured secret is too long; kept the built-in one\n");
  prc_init1(".\\MOR_VAT", 96);
  launcher::TableRegister tables;
  tables.registerTables(dataDirectory);

  if (command == "version-check") {
    switch (launcher::SettingsRecord(dataDirectory).checkDataVersion()) {
      case launcher::DataVersion::Matches:
        std::printf("%s %s-%s\n", dbtool::toUtf8(launcher::cpText("資料版本相符")).c_str(), version_no, private_no);
        return 0;
      case launcher::DataVersion::NotWritable:
        msg(0, launcher::cpText("資料目錄無法寫入!").c_str(), dataDirectory.c_str(), nullptr);
        return 1;
      case launcher::DataVersion::Differs: break;
    }
    msg(1, launcher::cpText("資料版本不一致").c_str(), launcher::cpText("請先進行【檔案維護】之【更版】作業!").c_str(),
        nullptr);
    return 1;
  }
  if (command == "exclusive-test") {
    return launcher::ExclusiveUseTest(dataDirectory, tables, progress).run() == 0 ? 0 : 1;
  }
  if (command == "backup") {
    const std::string archiver = launcher::files::join(programDirectory(argv[0]), "pkzip");
    return launcher::Backup(dataDirectory, archiver, box).run() == launcher::BackupOutcome::Completed ? 0 : 1;
  }
  launcher::FileMaintenance maintenance(dataDirectory, tables, progress, box);
  maintenance.setInstallationTexts(config.installation());
  // The windows pace the tag listing so that a person can follow it; a
  // script has no one watching.
  maintenance.setPauseMs(0);
  const auto chosen = static_cast<launcher::MaintenanceOption>(option);
  const launcher::MaintenanceOutcome outcome = maintenance.run(chosen);
  return outcome.completed(launcher::FileMaintenance::upgrades(chosen)) ? 0 : 1;
}
