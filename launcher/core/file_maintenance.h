// file_maintenance.h: the work behind the file-maintenance dialog's "開始":
// the exclusive-use test, the TEMP directory, the loop over the table
// register running the worker (fil_pack.h) in the option's modes, and the
// settings update after options 1 and 2.
//   option 1 "1.更版作業"       mode "5" per table, then the settings update
//   option 2 "2.更版及重建索引" modes "6" and "5", then the settings update
//   option 3 "3.重建索引"       mode "3"
//   option 4 "4.純化索引"       mode "4"
// Messages go through msg/yn_msg-style boxes (dbtool::messageBox()) and the
// one question through the suite's prompts; progress through ProgressFactory.
// Cancel: the request is consumed by whichever check reads it first. The
// check before each table ends the loop; a check inside the worker ends only
// that table's run and the loop goes on.
// Invariants:
//  - nothing is touched (no leftover removed, no header repaired) unless the
//    data directory's TEMP is missing or a real directory inside it (not a
//    symbolic link, not a file): maintenance works only there;
//  - "作業完成!" is shown only when every table was done; otherwise the run
//    ends with "作業未完成!" and the tables left behind (failed, or not
//    reached after a cancel);
//  - options 1 and 2 put the upgrade mark (settings_record.h) in place
//    before the loop and write the new version into the settings record,
//    and remove the mark, only when every table reached the schema; so the
//    data version check fails after any run that did not complete.
#pragma once

#include <string>
#include <vector>

#include "launcher/core/progress_sink.h"
#include "prompts/user_prompts.h"
#include "launcher/core/settings_record.h"
#include "launcher/core/table_register.h"

namespace launcher {

// The dialog's radio buttons 1..4; never renumber (the numbers are shown).
enum class MaintenanceOption { Upgrade = 1, UpgradeAndReindex = 2, RebuildIndexes = 3, ListIndexes = 4 };

struct MaintenanceOutcome {
  // False when nothing was done: the exclusive-use test failed and the user
  // did not force the run, or TEMP could not be made or entered.
  bool ran = false;
  // The loop ended early on the user's cancel.
  bool stopped = false;
  // Upper-case names of the tables whose run failed, with the error text
  // shown for each (options 1 and 2; options 3 and 4 for a table they could
  // not work on: not a sound table, an index that could not be rebuilt).
  std::vector<std::string> failedTables;
  // Upper-case names of the tables the loop did not reach (after a cancel).
  std::vector<std::string> notReached;
  // Options 1 and 2: the settings record was written with the new version.
  bool settingsWritten = false;

  // Every table was done (and, for options 1 and 2, the version written).
  bool completed(bool upgrade) const {
    return ran && !stopped && failedTables.empty() && notReached.empty() && (!upgrade || settingsWritten);
  }
};

class FileMaintenance {
 public:
  FileMaintenance(std::string dataDirectory, const TableRegister& tables, ProgressFactory& progress,
                  prompts::UserPrompts& questions)
      : m_dataDirectory(std::move(dataDirectory)), m_tables(tables), m_progress(progress), m_questions(questions) {}

  // Texts for the settings update (blank by default).
  void setInstallationTexts(InstallationTexts texts) { m_installation = std::move(texts); }
  // Pause of the index listing (filPack::setPauseMs); tests set 0.
  void setPauseMs(int ms) { m_pauseMs = ms; }

  // Runs one press of "開始". Shows "TEMP目錄存取失敗!,作業中止。" when TEMP
  // is unusable, "強制執行？" (the prompts) when the exclusive-use test fails,
  // each header repair's notice and each failing table's error text, and at
  // the end "作業完成!" or "作業未完成!" with the tables left behind.
  // The current directory is the data directory afterwards.
  MaintenanceOutcome run(MaintenanceOption option);

  // Upgrade options (1, 2): the ones that write the data version.
  static bool upgrades(MaintenanceOption option);

  // True when the data directory's TEMP is missing or a directory of its
  // own (no symbolic link, no file); checked before anything is touched.
  static bool temporaryDirectoryAcceptable(const std::string& dataDirectory);
  // Full path of the data directory's TEMP, made when missing; empty (and
  // nothing shown) when it cannot be made or entered, or is not a directory
  // of its own inside the data directory.
  static std::string prepareTemporaryDirectory(const std::string& dataDirectory);

 private:
  std::string m_dataDirectory;
  const TableRegister& m_tables;
  ProgressFactory& m_progress;
  prompts::UserPrompts& m_questions;
  InstallationTexts m_installation;
  int m_pauseMs = 100;
};

}  // namespace launcher
