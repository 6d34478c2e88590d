// qmt-admin: the launcher's maintenance work without windows, for
// administrators' scripts and the demo set-up:
//   qmt-admin [--yes] [--config FILE] [--kav FILE] DATADIR
//             version-check | maintain 1|2|3|4 | exclusive-test | backup
//             | connect-check | upload | capscr-write HOST FOLDER USER
// It does what the launcher's buttons do, with the same classes
// (launcher_core), the same status texts (printed in UTF-8 with a progress
// line) and the same messages (on standard error). Questions the windows
// would ask are answered by --yes, or No without it; nothing waits on the
// terminal. Exit status: 0 success, 1 the work failed or was refused, 2 a
// wrong command line or data directory. "maintain" succeeds only when every
// table was done (it ended with "作業完成!"); "version-check" fails when the
// versions differ, an upgrade did not complete, or the data directory
// cannot be written ("資料目錄無法寫入!"). "connect-check" and "upload" talk
// to the vendor as the "連線及更版" window does (settings: the Transfer/
// group, docs/transfers.md); "capscr-write" writes the data directory's
// capSCR.txt with the password read from standard input, so that it never
// shows in a process list.
#include <unistd.h>

#include <QString>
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
#include "launcher/transfer/cap_scr_file.h"
#include "launcher/transfer/support_work.h"
#include "launcher/transfer/transfer_settings.h"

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
    "  connect-check   does the vendor's web service answer (httpaddr of kav.ini)?\n"
    "  upload          pack the data files into dbf00.zip and send it to the vendor\n"
    "                  (--yes answers the questions: force, send)\n"
    "  capscr-write HOST FOLDER USER\n"
    "                  write capSCR.txt for the screen picture upload; the password\n"
    "                  is read from the first line of standard input\n"
    "options:\n"
    "  --yes           answer Yes to the questions the launcher would ask\n"
    "                  (force maintenance while tables are open, confirm the backup);\n"
    "                  without it they are answered No\n"
    "  --config FILE   settings from this INI file instead of the launcher's own\n"
    "  --kav FILE      the vendor's host from this kav.ini instead of the one\n"
    "                  beside the program\n"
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

// capSCR.txt in the data directory; the password is the first line of
// standard input (never an argument: those show in process lists).
int writeCapScr(const std::string& dataDirectory, const std::string& host, const std::string& folder,
                const std::string& user) {
  char line[256] = {};
  if (std::fgets(line, sizeof line, stdin) == nullptr) {
    std::fprintf(stderr, "qmt-admin: capscr-write: no password on standard input\n");
    return 1;
  }
  std::string password = line;
  while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
  std::string problem;
  if (!launcher::CapScrFile::write(launcher::files::join(dataDirectory, "capSCR.txt"), {host, folder, user, password},
                                   &problem)) {
    std::fprintf(stderr, "qmt-admin: capscr-write: %s\n", problem.c_str());
    return 1;
  }
  std::printf("capSCR.txt written\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool answerYes = false;
  std::string configFile, kavFile;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--yes" || arg == "-y") {
      answerYes = true;
    } else if ((arg == "--config" || arg == "--kav") && i + 1 < argc) {
      (arg == "--config" ? configFile : kavFile) = argv[++i];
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
  } else if (command == "capscr-write") {
    if (words.size() != 5) return usageError("capscr-write takes HOST FOLDER USER");
  } else if (words.size() != 2 || (command != "version-check" && command != "exclusive-test" &&
                                   command != "backup" && command != "connect-check" && command != "upload")) {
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
  const launcher::LauncherConfig config = configFile.empty() ? launcher::LauncherConfig()
                                                              : launcher::LauncherConfig(QString::fromStdString(configFile));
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
  if (command == "capscr-write") return writeCapScr(dataDirectory, words[2], words[3], words[4]);
  if (command == "connect-check" || command == "upload") {
    const std::string program = programDirectory(argv[0]);
    const std::string address = kavFile.empty() ? launcher::LauncherConfig::networkAddress(program)
                                                 : launcher::LauncherConfig::networkAddressIn(kavFile);
    admin::ConsoleTransferWindows windows(progress);
    launcher::SupportWork work({dataDirectory, program, address}, launcher::TransferSettings::from(config.store()),
                               tables, progress, &windows, box, [](const std::string&) { return false; });
    if (command == "upload") return work.uploadData() == launcher::UploadOutcome::Sent ? 0 : 1;
    if (work.connectivityCheck("Internet連線狀況檢查...")) {
      std::printf("%s\n", "Internet連線正常");
      return 0;
    }
    msg(0, launcher::cpText("請先連上Internet再試!﹝尚未連線﹞").c_str(), nullptr);
    return 1;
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
