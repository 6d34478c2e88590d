// support_work.h: SupportWork, what the "連線及更版" dialog does, without
// windows: the connectivity check of the vendor's web service, the download
// of the update program, the setup start, and the data upload to the
// vendor. qmt-admin runs the same object.
// Invariants:
// - the update program ("QMT_UPD", with the platform's executable suffix)
//   is started only from the data directory and only after its detached
//   signature ("QMT_UPD.sig") verified with the configured vendor key;
//   otherwise the user is told, both files are deleted and nothing runs;
// - a download first deletes the old update program and signature, so a
//   failed download leaves none behind;
// - programs are started with argument vectors, never through a shell;
// - the transfer account's password appears in no message.
// Messages and questions go to the prompts given (UTF-8); the current
// directory is the data directory throughout.
#pragma once

#include <functional>
#include <string>

#include "launcher/core/progress_sink.h"
#include "launcher/core/table_register.h"
#include "launcher/transfer/inet_client.h"
#include "launcher/transfer/transfer_settings.h"
#include "prompts/user_prompts.h"

namespace launcher {

enum class SetupOutcome {
  Refused,      // the exclusive-use test failed: the launcher stays open
  NotVerified,  // signature missing or bad: files deleted, the launcher stays open
  Started,      // the update program was started: the launcher ends
  NothingToRun, // no update program in the data directory: the launcher ends
};

enum class UploadOutcome { Declined, Packed, NotConnected, Failed, Cancelled, Sent };

class SupportWork {
 public:
  struct Places {
    std::string dataDirectory;     // current directory: download target, archive
    std::string programDirectory;  // pkzip, and the value of "InstallDir1"
    std::string networkAddress;    // "httpaddr" of kav.ini
  };
  // Starts the verified update program (its full path); the windowed
  // launcher starts it detached, tests record it.
  using ProgramStarter = std::function<bool(const std::string& program)>;

  SupportWork(Places places, TransferSettings settings, const TableRegister& tables, ProgressFactory& progress,
              TransferWindows* windows, prompts::UserPrompts& prompts, ProgramStarter starter);

  // "QMT_UPD" (+ ".exe" on Windows), and its signature "QMT_UPD.sig".
  static std::string updateProgramName();
  static std::string signatureName();
  // "dbf00.zip" and the error-log copy "c4err00.log".
  static std::string archiveName();
  static std::string errorLogCopyName();

  // True when the web service answered the check path without an error.
  bool connectivityCheck(const std::string& statusTitle);
  // Downloads the update program and its signature into the data directory
  // (showing the failure's warning); true when both arrived.
  bool download();
  SetupOutcome setupStart();
  UploadOutcome uploadData();

  // The value "InstallDir1" of "Software\鼎岳-晴禾總管" (QSettings' native
  // store), as the setup start writes it.
  static std::string recordedInstallDirectory();

 private:
  InetTimings timings() const;
  void warn(const std::string& utf8);
  int pack();

  Places m_places;
  TransferSettings m_settings;
  const TableRegister& m_tables;
  ProgressFactory& m_progress;
  TransferWindows* m_windows;
  prompts::UserPrompts& m_prompts;
  ProgramStarter m_starter;
};

}  // namespace launcher
