// exclusive_use_test.cpp: see exclusive_use_test.h.
#include "launcher/core/exclusive_use_test.h"

#include "dbtool/legacy_report.h"
#include "dbtool/legacy_tables.h"
#include "launcher/core/data_files.h"
#include "launcher/core/header_repair.h"
#include "launcher/core/table_file_probe.h"
#include "launcher/core/texts.h"

namespace launcher {

int ExclusiveUseTest::run() {
  // Cleared on each run, so failedFile() names only this run's failure.
  m_failedFile.clear();
  (void)files::changeDirectory(m_dataDirectory);
  // Leftovers of interrupted runs: temporary tables, their claim files and
  // index scratch files all begin with "#".
  (void)files::removeMatching(m_dataDirectory, "#*.*");

  Code4 code;
  d0init(code);
  code.setErrOpen(0);
  code.setAutoOpen(0);

  std::unique_ptr<ProgressSink> progress = m_progress.create(cpText("檢查是否有開啟資料檔"));
  long position = 1;
  // Each table takes ten steps and the bar starts at 1, so 5 tables give a range of 1 to 51. A
  // table whose data file is missing is skipped without moving the bar.
  progress->setRange(1, static_cast<long>(m_tables.size()) * 10 + 1);
  progress->setPosition(position);

  std::string reason;
  bool failed = false;
  for (const RegisterEntry& entry : m_tables.entries()) {
    progress->status(files::upperCase(entry.name));
    // The data file name is the register name cut to eight characters: "VND_MASTER" looks for
    // "VND_MAST.dbf", in any letter case.
    const std::string fileName = entry.name.substr(0, 8) + ".dbf";
    if (!files::exists(m_dataDirectory, fileName)) continue;
    const std::string path = files::resolve(m_dataDirectory, fileName);
    if (!isRegularFileOrMissing(path)) {
      reason = describeNotAFile(path);
      m_failedFile = fileName;
      failed = true;
      break;
    }
    // The header first: the count a crash left wrong is repaired (and any
    // bytes cut from the end set aside) before the table is opened.
    const HeaderRepair repair = repairTableHeader(path, files::upperCase(entry.name));
    // A repair only warns and the test goes on. Damaged or Failed ends the test with the repair's
    // error as the reason.
    if (repair.state == HeaderRepair::State::Repaired) msg(0, repair.notice.c_str(), nullptr);
    if (repair.state == HeaderRepair::State::Damaged || repair.state == HeaderRepair::State::Failed) {
      reason = repair.error;
      m_failedFile = fileName;
      failed = true;
      break;
    }
    const TableFileProbe probe = probeTableFile(path);
    if (probe.state == TableFileState::Truncated || probe.state == TableFileState::NotATable ||
        probe.state == TableFileState::NotAFile) {
      reason = describeTableFileState(probe.state);
      m_failedFile = fileName;
      failed = true;
      break;
    }
    DATA4St* table = nullptr;
    // When the engine refuses the table, reason stays empty, so the box below has no reason line.
    if (d0use_excl(&code, &table, path.c_str()) < 0 || table == nullptr) {
      m_failedFile = fileName;
      failed = true;
      break;
    }
    (void)table->close();
    code.engine().forget(table);
    position += 10;
    progress->setPosition(position);
  }
  (void)code.closeAll();
  (void)files::changeDirectory(m_dataDirectory);

  if (failed) {
    const std::string line1 = cpText("開檔測試失敗");
    const std::string line2 = cpText("請確定其他使用者均已離開本系統!");
    if (reason.empty())
      msg(3, line1.c_str(), line2.c_str(), m_failedFile.c_str(), nullptr);
    else
      msg(3, line1.c_str(), line2.c_str(), m_failedFile.c_str(), reason.c_str(), nullptr);
  }
  progress.reset();
  return failed ? -1 : 0;
}

}  // namespace launcher
