// index_check.cpp: see index_check.h.
#include "launcher/core/index_check.h"

#include "dbtool/legacy_tables.h"
#include "engine/engine.h"
#include "engine/table.h"
#include "launcher/core/data_files.h"
#include "launcher/core/index_drop.h"
#include "launcher/core/index_soundness.h"
#include "launcher/core/production_index_flag.h"
#include "launcher/core/table_check.h"
#include "launcher/core/texts.h"

namespace launcher {

namespace {

// Closes a table opened through the shared handle and makes the engine forget it. It then nulls
// the caller's pointer, so a second call on the same pointer does nothing.
void closeTable(Code4& code, DATA4St*& table) {
  if (table == nullptr) return;
  (void)table->close();
  code.engine().forget(table);
  table = nullptr;
}

// Opens the table with its index read-only in a handle of its own: the
// engine's reason when the index cannot be used with this table, else empty.
std::string indexUnusableReason(const std::string& dataPath) {
  // A separate engine, so the probe shares no open tables or settings with the worker's handle.
  // errOpen false makes a failed open come back as a Status message instead of an error box.
  engine::Engine probe;
  probe.settings().readOnly = true;
  probe.settings().autoOpen = true;
  probe.settings().errOpen = false;
  auto opened = probe.openTable(dataPath);
  if (opened.ok()) {
    (void)probe.closeAll();
    return {};
  }
  return opened.status().message();
}

}  // namespace

// Checks in rising cost: a missing index file, then a clear production-index flag, then the
// template comparison, and only when the tags match, a walk of every record and index entry. If
// the flag cannot be read, the result is not ok; this is not taken as a clear flag, and the other
// checks run.
int IndexCheck::run() {
  filPack& w = m_worker;
  ProgressSink& progress = w.progress();
  const std::string& dataDir = w.entry().directory;
  const std::string& name = w.entry().name;
  const std::string prefix = cpText("檢查索引檔鍵值....");
  progress.status(prefix);
  progress.status(prefix + name);
  (void)files::changeDirectory(dataDir);

  bool rebuild = false;
  if (!files::exists(dataDir, name + ".cdx")) {
    rebuild = true;
  } else {
    auto flagged = hasProductionIndexFlag(w.dataFile(".dbf"));
    if (flagged.ok() && !*flagged) {
      // An index beside a data file that does not claim it: left by an
      // interrupted rebuild.
      rebuild = true;
      progress.status(prefix + name + cpText("(不符)"));
      progress.alert();
    } else {
      const std::string reason = indexUnusableReason(w.dataFile(".dbf"));
      if (!reason.empty()) {
        w.setError(cpText("索引檔無法開啟!") + w.tableName() + "\n" + reason);
        return -1;
      }
      // compareWithTemplate reports differing tags through rebuild. Its -1 only means a table
      // could not be opened, with the error text already set.
      if (compareWithTemplate(&rebuild) != 0) return -1;
      if (!rebuild) {
        // The right tags, but do they hold what the records give?
        auto problem = indexProblem(w.dataFile(".dbf"), w.dataFile(".cdx"));
        if (!problem.ok()) {
          w.setError(cpText("索引檔無法開啟!") + w.tableName() + "\n" + problem.status().message());
          return -1;
        }
        if (!problem->empty()) {
          rebuild = true;
          progress.status(prefix + name + cpText("(不符)") + " " + *problem);
          progress.alert();
        }
      }
    }
  }

  // Every -1 path here relies on the callee having set the worker's error text already.
  if (rebuild && rebuildIndex(w) != 0) return -1;
  (void)files::changeDirectory(dataDir);
  return 0;
}

// Opens the live table through the entry's check with kKeepOpen, then takes it from the worker. It
// opens the template table and its index from the temporary directory under the same handle and
// compares their tags pair by pair. Once the live table is taken, both tables are closed on every
// path. The verdict goes into *rebuild; the return value only reports open failures.
int IndexCheck::compareWithTemplate(bool* rebuild) {
  filPack& w = m_worker;
  Code4& handle = w.code();
  ProgressSink& progress = w.progress();
  const std::string& dataDir = w.entry().directory;
  const std::string& name = w.entry().name;

  if (w.entry().check(kKeepOpen, w) != 0) {
    (void)handle.closeAll();
    w.setError(cpText("索引檔無法開啟!") + w.tableName() + "\n" + handle.engine().lastErrorMessage());
    return -1;
  }
  DATA4St* live = w.keptTable();
  // Clearing the worker's kept pair makes this function the owner of the live table; closeTable
  // below releases it.
  w.keep(nullptr, nullptr);
  // Both tables have the same file name. The aliases ORG and TEMP give each its own name in the
  // handle.
  live->setAlias("ORG");
  const std::string prefix = cpText("檢查索引檔鍵值....");
  progress.status(prefix + name + "(use org)");

  (void)files::changeDirectory(w.temporaryDirectory());
  DATA4St* schemaTemplate = nullptr;
  const std::string templatePath = files::resolve(w.temporaryDirectory(), name + ".dbf");
  bool opened = d0use_excl(&handle, &schemaTemplate, templatePath.c_str()) == 0 && schemaTemplate != nullptr;
  if (opened) opened = schemaTemplate->openIndex(files::resolve(w.temporaryDirectory(), name + ".cdx")).ok();
  (void)files::changeDirectory(dataDir);
  if (!opened) {
    closeTable(handle, live);
    closeTable(handle, schemaTemplate);
    w.setError(cpText("NET_USE失敗!(TMP)"));
    return -1;
  }
  schemaTemplate->setAlias("TEMP");
  progress.status(prefix + name + "(use tmp)");

  const std::string validPrefix = cpText("檢查TAG是否有效....");
  const std::string countPrefix = cpText("檢查TAG總數....");
  const std::string namePrefix = cpText("檢查索引檔TAG名稱....");
  const std::string filterPrefix = cpText("檢查索引檔TAG filter....");
  const std::string keyPrefix = cpText("檢查索引檔鍵值....");
  const std::vector<engine::Tag*>& wanted = schemaTemplate->tags();
  const std::vector<engine::Tag*>& present = live->tags();
  progress.status(validPrefix + name + "(strcmp)");
  // An index with no tags is a mismatch even before the count test. For example, 0 live tags
  // against 3 wanted sets rebuild, and the loop never runs.
  if (present.empty()) {
    *rebuild = true;
    progress.status(validPrefix + name + cpText("(不符)"));
  } else {
    progress.status(countPrefix + name + "(strcmp)");
    if (present.size() != wanted.size()) {
      *rebuild = true;
      progress.status(countPrefix + name + cpText("(不符)"));
    }
  }
  // Tags are matched by position, so the same tags in another order also cause a rebuild. The loop
  // only runs when both lists have the same length, because a different length has already set
  // rebuild. It stops at the first difference.
  for (std::size_t i = 0; !*rebuild && i < wanted.size() && i < present.size(); ++i) {
    const engine::Tag& a = *wanted[i];
    const engine::Tag& b = *present[i];
    progress.status(namePrefix + a.name() + "(strcmp)");
    if (a.name() != b.name()) {
      *rebuild = true;
      progress.status(namePrefix + a.name() + "(strcmp def )");
      break;
    }
    progress.status(namePrefix + a.name() + "(strcmp ok)");
    progress.status(filterPrefix + a.name() + "(strcmp)");
    if (a.filter() != b.filter()) {
      *rebuild = true;
      progress.status(filterPrefix + a.name() + "(strcmp def )");
      break;
    }
    progress.status(filterPrefix + a.name() + "(strcmp ok)");
    progress.status(keyPrefix + a.name() + "(strcmp)");
    // The order flags decide what a seek finds first (a customer's latest
    // order on a descending tag), so they count as part of the key.
    if (a.expression() != b.expression() || a.descending() != b.descending() || a.unique() != b.unique()) {
      *rebuild = true;
      progress.status(keyPrefix + a.name() + "(strcmp def )");
      break;
    }
    progress.status(keyPrefix + a.name() + "(strcmp ok)");
  }
  if (*rebuild) progress.alert();
  closeTable(handle, live);
  closeTable(handle, schemaTemplate);
  return 0;
}

}  // namespace launcher
