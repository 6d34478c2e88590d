// index_drop.cpp: see index_drop.h.
#include "launcher/core/index_drop.h"

#include "dbtool/legacy_tables.h"
#include "launcher/core/data_files.h"
#include "launcher/core/production_index_flag.h"
#include "launcher/core/table_check.h"
#include "launcher/core/texts.h"

namespace launcher {

// A missing data file skips both the hold and the flag, and only the index files are removed. When
// the file exists, the table is released on every path, and the result is kept separately so the
// release still runs after a failure.
int dropIndex(filPack& worker) {
  Code4& handle = worker.code();
  const std::string& dir = worker.entry().directory;
  const std::string name = worker.entry().name;
  DATA4St* held = nullptr;
  if (files::exists(dir, name + ".dbf")) {
    const int savedAutoOpen = handle.autoOpen();
    handle.setAutoOpen(0);
    const int opened = d0use_excl(&handle, &held, worker.dataFile(".dbf").c_str());
    // The handle's previous autoOpen value is restored before the open result is checked. A failed
    // open therefore leaves the handle as it was.
    handle.setAutoOpen(savedAutoOpen);
    if (opened != 0 || held == nullptr) {
      worker.setError(cpText("NET_USE失敗!") + worker.tableName());
      return -1;
    }
  }
  int result = 0;
  // If the flag cannot be cleared, no index file is removed.
  if (held != nullptr && !clearProductionIndexFlag(held->path()).ok()) {
    worker.setError("del " + files::join(dir, name + ".cdx") + cpText(" 失敗!"));
    result = -1;
  }
  std::string stayed;
  if (result == 0 && !files::removeMatching(dir, name + ".cdx", &stayed)) {
    worker.setError("del " + files::join(dir, stayed) + cpText(" 失敗!"));
    result = -1;
  }
  if (result == 0) (void)files::syncDirectory(dir);
  if (held != nullptr) {
    (void)held->close();
    handle.engine().forget(held);
  }
  return result;
}

// The entry's check with kCheckOnly is what recreates the index once the old one is gone. The
// directory is set again after it, because the check may change it.
int rebuildIndex(filPack& worker) {
  const std::string& dir = worker.entry().directory;
  (void)files::changeDirectory(dir);
  if (dropIndex(worker) != 0) return -1;
  const int built = worker.entry().check(kCheckOnly, worker);
  (void)files::changeDirectory(dir);
  if (built != 0) {
    worker.setError(cpText("CHK_FIL 失敗!") + worker.entry().name);
    return -1;
  }
  return 0;
}

}  // namespace launcher
