// file_maintenance.cpp: see file_maintenance.h.
#include "launcher/core/file_maintenance.h"

#include <sys/stat.h>

#include "dbtool/legacy_report.h"
#include "dbtool/legacy_tables.h"
#include "dbtool/startup_settings.h"
#include "launcher/core/data_files.h"
#include "launcher/core/exclusive_use_test.h"
#include "launcher/core/fil_pack.h"
#include "launcher/core/texts.h"

namespace launcher {

namespace {

const char* modesOf(MaintenanceOption option) {
  switch (option) {
    case MaintenanceOption::Upgrade: return "5";
    case MaintenanceOption::UpgradeAndReindex: return "65";
    case MaintenanceOption::RebuildIndexes: return "3";
    case MaintenanceOption::ListIndexes: return "4";
  }
  return "";
}

bool upgrades(MaintenanceOption option) {
  return option == MaintenanceOption::Upgrade || option == MaintenanceOption::UpgradeAndReindex;
}

}  // namespace

std::string FileMaintenance::prepareTemporaryDirectory(const std::string& dataDirectory) {
  const std::string temp = files::join(dataDirectory, "TEMP");
  if (!files::changeDirectory(temp)) {
    (void)files::changeDirectory(dataDirectory);
    (void)::mkdir(temp.c_str(), 0777);
  }
  (void)files::changeDirectory(dataDirectory);
  const bool usable = files::changeDirectory(temp) && dbtool::isReadWriteDirectory(temp);
  const std::string full = usable ? files::currentDirectory() : std::string();
  (void)files::changeDirectory(dataDirectory);
  return full;
}

MaintenanceOutcome FileMaintenance::run(MaintenanceOption option) {
  MaintenanceOutcome outcome;
  if (ExclusiveUseTest(m_dataDirectory, m_tables, m_progress).run() != 0 &&
      !m_questions.confirm(cpText("強制執行？"))) {
    return outcome;
  }

  const std::string temp = prepareTemporaryDirectory(m_dataDirectory);
  if (temp.empty()) {
    msg(0, cpText("TEMP目錄存取失敗!,作業中止。").c_str(), nullptr);
    return outcome;
  }
  outcome.ran = true;

  std::unique_ptr<ProgressSink> progress = m_progress.create(cpText("更新版本...."));
  long position = 1;
  progress->setRange(1, static_cast<long>(m_tables.size()) * 10 + 1);
  progress->setPosition(position);

  Code4 code;
  d0init(code);
  code.setCompatibility(30);
  filPack worker(code, *progress, temp);
  worker.setPauseMs(m_pauseMs);

  for (const RegisterEntry& entry : m_tables.entries()) {
    if (entry.skip == 1) continue;
    if (progress->cancelRequested()) {
      outcome.stopped = true;
      break;
    }
    worker.setEntry(entry);
    bool failed = false;
    for (const char* mode = modesOf(option); *mode != '\0'; ++mode) {
      if (worker.run(*mode) == 0) continue;
      // Options 3 and 4 go by the result alone, except for a table they
      // could not work on at all, which says why.
      if (!upgrades(option) && worker.errorText().empty()) continue;
      failed = true;
      msg(0, worker.errorText().c_str(), nullptr);
    }
    if (failed) outcome.failedTables.push_back(worker.tableName());
    position += 10;
    progress->setPosition(position);
  }
  (void)files::changeDirectory(m_dataDirectory);

  if (upgrades(option)) SettingsRecord(m_dataDirectory).update(m_installation);

  (void)code.closeAll();
  msg(1, cpText("作業完成!").c_str(), nullptr);
  progress.reset();
  (void)files::changeDirectory(m_dataDirectory);
  return outcome;
}

}  // namespace launcher
