// file_maintenance.cpp: see file_maintenance.h.
#include "launcher/core/file_maintenance.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>

#include "dbtool/legacy_report.h"
#include "dbtool/legacy_tables.h"
#include "dbtool/startup_settings.h"
#include "launcher/core/data_files.h"
#include "launcher/core/exclusive_use_test.h"
#include "launcher/core/fil_pack.h"
#include "launcher/core/texts.h"
#include "schema/table_schema.h"

namespace launcher {

namespace {

constexpr const char* kTemporaryDirectoryName = "TEMP";

const char* modesOf(MaintenanceOption option) {
  switch (option) {
    case MaintenanceOption::Upgrade: return "5";
    case MaintenanceOption::UpgradeAndReindex: return "65";
    case MaintenanceOption::RebuildIndexes: return "3";
    case MaintenanceOption::ListIndexes: return "4";
  }
  return "";
}

std::string realPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// "作業未完成!" and the tables left behind, for a run that did not complete.
std::string incompleteText(const MaintenanceOutcome& outcome, bool upgrade) {
  std::vector<std::string> names = outcome.failedTables;
  names.insert(names.end(), outcome.notReached.begin(), outcome.notReached.end());
  // Every table done, but the settings record kept its old version.
  if (names.empty() && upgrade && outcome.ran) names.emplace_back(schema::kSettingsTable);
  std::string text = cpText("作業未完成!");
  if (!names.empty()) {
    text += "\n" + cpText("未完成的資料檔: ");
    for (std::size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : ", ") + names[i];
  }
  if (upgrade) text += "\n" + cpText("資料版本未更新,請排除問題後重新執行本作業。");
  return text;
}

}  // namespace

bool FileMaintenance::upgrades(MaintenanceOption option) {
  return option == MaintenanceOption::Upgrade || option == MaintenanceOption::UpgradeAndReindex;
}

bool FileMaintenance::temporaryDirectoryAcceptable(const std::string& dataDirectory) {
  struct stat st {};
  // lstat: a symbolic link named TEMP would send the template tables (and
  // their deletions) into whatever directory it names.
  if (::lstat(files::join(dataDirectory, kTemporaryDirectoryName).c_str(), &st) != 0) return errno == ENOENT;
  return S_ISDIR(st.st_mode);
}

std::string FileMaintenance::prepareTemporaryDirectory(const std::string& dataDirectory) {
  if (!temporaryDirectoryAcceptable(dataDirectory)) return {};
  const std::string temp = files::join(dataDirectory, kTemporaryDirectoryName);
  if (!files::changeDirectory(temp)) {
    (void)files::changeDirectory(dataDirectory);
    (void)::mkdir(temp.c_str(), 0777);
  }
  (void)files::changeDirectory(dataDirectory);
  // Checked again once it is made: it must be the data directory's own.
  const bool own = temporaryDirectoryAcceptable(dataDirectory) && !realPath(dataDirectory).empty() &&
                   realPath(temp) == files::join(realPath(dataDirectory), kTemporaryDirectoryName);
  const bool usable = own && files::changeDirectory(temp) && dbtool::isReadWriteDirectory(temp);
  const std::string full = usable ? files::currentDirectory() : std::string();
  (void)files::changeDirectory(dataDirectory);
  return full;
}

MaintenanceOutcome FileMaintenance::run(MaintenanceOption option) {
  MaintenanceOutcome outcome;
  const std::string tempFailed = cpText("TEMP目錄存取失敗!,作業中止。");
  // Before the exclusive-use test, which removes leftovers and repairs
  // headers: with a TEMP that is not the data directory's own, nothing at
  // all is touched.
  if (!temporaryDirectoryAcceptable(m_dataDirectory)) {
    msg(0, tempFailed.c_str(), nullptr);
    return outcome;
  }
  if (ExclusiveUseTest(m_dataDirectory, m_tables, m_progress).run() != 0 &&
      !m_questions.confirm("強制執行？")) {
    return outcome;
  }

  const std::string temp = prepareTemporaryDirectory(m_dataDirectory);
  if (temp.empty()) {
    msg(0, tempFailed.c_str(), nullptr);
    return outcome;
  }
  const bool upgrade = upgrades(option);
  const SettingsRecord settings(m_dataDirectory);
  if (upgrade && !settings.markUpgradeStarted()) {
    msg(0, cpText("資料目錄無法寫入!").c_str(), m_dataDirectory.c_str(), nullptr);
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
    if (outcome.stopped || progress->cancelRequested()) {
      outcome.stopped = true;
      outcome.notReached.push_back(files::upperCase(entry.name));
      continue;
    }
    worker.setEntry(entry);
    bool failed = false;
    for (const char* mode = modesOf(option); *mode != '\0' && !failed; ++mode) {
      const int result = worker.run(*mode);
      if (!worker.notice().empty()) msg(0, worker.notice().c_str(), nullptr);
      if (result == 0) continue;
      // The table's later modes would only meet the same trouble.
      failed = true;
      const std::string text =
          worker.errorText().empty() ? cpText("作業失敗!") + worker.tableName() : worker.errorText();
      msg(0, text.c_str(), nullptr);
    }
    if (failed) outcome.failedTables.push_back(worker.tableName());
    position += 10;
    progress->setPosition(position);
  }
  (void)files::changeDirectory(m_dataDirectory);
  (void)code.closeAll();

  // The new version only for tables that all reached the schema; the mark
  // stays (and the version check fails) otherwise.
  if (upgrade && !outcome.stopped && outcome.failedTables.empty()) {
    outcome.settingsWritten = settings.update(m_installation) && settings.markUpgradeCompleted();
    if (!outcome.settingsWritten) msg(0, cpText("系統設定記錄無法寫入,資料版本未更新!").c_str(), nullptr);
  }

  if (outcome.completed(upgrade))
    msg(1, cpText("作業完成!").c_str(), nullptr);
  else
    msg(0, incompleteText(outcome, upgrade).c_str(), nullptr);
  progress.reset();
  (void)files::changeDirectory(m_dataDirectory);
  return outcome;
}

}  // namespace launcher
