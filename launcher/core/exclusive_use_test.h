// exclusive_use_test.h: the check that no other program has a table of the
// data directory open, made before file maintenance (and before an update
// or upload) changes anything.
// It first deletes the leftovers of interrupted runs: every file of the data
// directory whose name begins with "#" (temporary tables and their claim
// files, "#*.*" with the old system's wildcard meaning). Then, for each
// registered table whose data file exists, it repairs its header record
// count (header_repair.h: a count that is too low or too high, bytes after
// the last record set aside; what it did is shown as a warning), checks the
// file is a sound table, and opens it exclusively; missing data files are
// passed over.
// A path that is not a regular file, a header whose lengths cannot be right,
// or a data file the engine refuses (or whose descriptors are damaged)
// fails the test, and nothing of it is written.
#pragma once

#include <string>

#include "launcher/core/progress_sink.h"
#include "launcher/core/table_register.h"

namespace launcher {

class ExclusiveUseTest {
 public:
  ExclusiveUseTest(std::string dataDirectory, const TableRegister& tables, ProgressFactory& progress)
      : m_dataDirectory(std::move(dataDirectory)), m_tables(tables), m_progress(progress) {}

  // 0 when every registered table that exists could be opened exclusively;
  // -1 otherwise, after an error box "開檔測試失敗" / "請確定其他使用者均已離開本系統!"
  // / the file name (and, for an unsound file, the reason).
  // The current directory is the data directory afterwards.
  int run();
  // The data file that failed the test (empty after success).
  const std::string& failedFile() const { return m_failedFile; }

 private:
  std::string m_dataDirectory;
  const TableRegister& m_tables;
  ProgressFactory& m_progress;
  std::string m_failedFile;
};

}  // namespace launcher
