// structure_upgrade.cpp: see structure_upgrade.h.
#include "launcher/core/structure_upgrade.h"

#include <cstdio>
#include <optional>

#include "dbtool/file_copy.h"
#include "dbtool/legacy_tables.h"
#include "dbtool/record_copy.h"
#include "dbtool/temporary_names.h"
#include "engine/file.h"
#include "launcher/core/conversion_loss.h"
#include "launcher/core/data_files.h"
#include "launcher/core/index_check.h"
#include "launcher/core/production_index_flag.h"
#include "launcher/core/table_check.h"
#include "launcher/core/texts.h"

namespace launcher {

namespace {

// How often the copy looks for the user's cancel (in records): often enough
// to keep a window responsive, rarely enough to cost nothing.
constexpr std::uint32_t kCancelCheckRecords = 4096;

// Closes a table opened through the engine handle, drops it from the handle's bookkeeping and
// nulls the caller's pointer. A second call on the same variable therefore does nothing, and the
// error paths can close both tables without tracking which are still open.
void closeTable(Code4& code, DATA4St*& table) {
  if (table == nullptr) return;
  (void)table->close();
  code.engine().forget(table);
  table = nullptr;
}

// Removes the claim file of a temporary name and the copy made under it,
// unless the copy has been put in place.
class TemporaryTable {
 public:
  // Holds a name claimed in the data directory. The name alone is the claim file; the same name
  // plus ".dbf" is the rebuilt copy.
  TemporaryTable(std::string directory, std::string name) : m_directory(std::move(directory)), m_name(std::move(name)) {}
  ~TemporaryTable() {
    // Failures only leave "#" files behind, which the next exclusive-use
    // test removes.
    if (!m_placed) (void)engine::io::removeFile(dataPath());
    (void)engine::io::removeFile(files::join(m_directory, m_name));
  }
  std::string dataPath() const { return files::join(m_directory, m_name + ".dbf"); }
  const std::string& name() const { return m_name; }
  // Called by rebuildTable right after the rename over the live data file succeeds. From then on
  // the destructor no longer removes the copy's path, and only the claim file goes.
  void placed() { m_placed = true; }

 private:
  std::string m_directory;
  std::string m_name;
  bool m_placed = false;
};

}  // namespace

bool structuresDiffer(DATA4St& live, DATA4St& schemaTemplate) {
  if (live.fieldCount() != schemaTemplate.fieldCount()) return true;
  // The counts are equal here, so field numbers 1 to fieldCount() are valid in both tables. Fields
  // are matched by position: a reordered or renamed field counts as a difference and causes a
  // rebuild.
  for (int i = 1; i <= live.fieldCount(); ++i) {
    const engine::Field& a = *live.field(i);
    const engine::Field& b = *schemaTemplate.field(i);
    if (a.name() != b.name() || a.type() != b.type() || a.decimals() != b.decimals()) return true;
    if (a.type() != 'M' && a.width() != b.width()) return true;
  }
  return false;
}

int StructureUpgrade::run() {
  filPack& w = m_worker;
  const std::string& dataDir = w.entry().directory;
  // Entries marked skip == 1 succeed without any check.
  if (w.entry().skip == 1) return 0;
  w.progress().status(cpText("檢查資料庫欄位...."));

  if (buildTemplate() != 0) return -1;

  (void)files::changeDirectory(dataDir);
  // When the live data file is missing there is nothing to compare. The entry's check procedure
  // creates an empty table, and the index check still runs.
  if (!files::exists(dataDir, w.entry().name + ".dbf")) {
    if (w.entry().check(kCheckOnly, w) != 0) {
      w.setError(cpText("CHK_FIL失敗!"));
      return -1;
    }
    return IndexCheck(w).run();
  }

  bool differ = false;
  if (compareStructures(&differ) != 0) return -1;
  if (w.checkCancel()) {
    w.setError(cpText("使用者中止作業!"));
    return -1;
  }
  int result = 0;
  if (differ) {
    // ReplacedWithError means the new data file is already in place but the old index stayed. The
    // run still goes on to the index check, and -1 is returned afterwards.
    switch (rebuildTable()) {
      case Rebuild::Failed: return -1;
      case Rebuild::ReplacedWithError: result = -1; break;
      case Rebuild::Replaced: break;
    }
  }
  const std::string earlierError = w.errorText();
  const int indexResult = IndexCheck(w).run();
  (void)files::changeDirectory(dataDir);
  // The index check may overwrite the error text. When the rebuild failed but the index check
  // succeeded, the rebuild's message is put back. For example, an undeletable ".cdx" gives result
  // -1 and indexResult 0, so the return is -1 with the "del … 失敗!" text.
  if (result != 0 && indexResult == 0) w.setError(earlierError);
  return result != 0 ? result : indexResult;
}

int StructureUpgrade::buildTemplate() {
  filPack& w = m_worker;
  const std::string& tempDir = w.temporaryDirectory();
  const std::string& name = w.entry().name;
  if (!files::changeDirectory(tempDir)) {
    w.setError(cpText("TEMP目錄存取失敗!,作業中止。"));
    return -1;
  }
  // Template files left from an earlier run are removed first. The check procedure creates only
  // what is missing, so an old template would otherwise be reused.
  for (const char* extension : {".dbf", ".cdx", ".fpt"}) {
    if (!files::removeMatching(tempDir, name + extension)) {
      w.setError("del " + files::join(tempDir, name + extension) + " > NULL" + cpText("失敗!"));
      return -1;
    }
  }
  (void)w.entry().check(kCheckOnly, w);
  return 0;
}

int StructureUpgrade::compareStructures(bool* differ) {
  filPack& w = m_worker;
  Code4& handle = w.code();
  const std::string& dataDir = w.entry().directory;
  DATA4St* live = nullptr;
  if (d0use_excl(&handle, &live, w.dataFile(".dbf").c_str()) != 0 || live == nullptr) {
    w.setError(cpText("NET_USE失敗!"));
    return -1;
  }
  live->setAlias("ORG");
  (void)files::changeDirectory(w.temporaryDirectory());
  DATA4St* schemaTemplate = nullptr;
  const std::string templatePath = files::resolve(w.temporaryDirectory(), w.entry().name + ".dbf");
  const int opened = d0use_excl(&handle, &schemaTemplate, templatePath.c_str());
  (void)files::changeDirectory(dataDir);
  if (opened != 0 || schemaTemplate == nullptr) {
    closeTable(handle, live);
    w.setError(cpText("NET_USE失敗!(TMP)"));
    return -1;
  }
  schemaTemplate->setAlias("TEMP");
  *differ = structuresDiffer(*live, *schemaTemplate);
  closeTable(handle, live);
  closeTable(handle, schemaTemplate);
  return 0;
}

StructureUpgrade::Rebuild StructureUpgrade::rebuildTable() {
  filPack& w = m_worker;
  Code4& handle = w.code();
  ProgressSink& progress = w.progress();
  const std::string& dataDir = w.entry().directory;
  const std::string& tempDir = w.temporaryDirectory();
  const std::string& name = w.entry().name;

  (void)files::changeDirectory(dataDir);
  // The claimed name starts with "#" and the first three characters of the table name,
  // upper-cased. For example, a table name "cust…" gives "#CUS".
  const std::optional<std::string> claimed =
      dbtool::reserveTemporaryName(dataDir, "#" + files::upperCase(w.tableName().substr(0, 3)));
  if (!claimed) {
    w.setError(cpText("暫時檔失敗!") + name);
    return Rebuild::Failed;
  }
  TemporaryTable copy(dataDir, *claimed);

  progress.status(cpText("資料欄位不符......") + w.tableName());
  progress.alert();

  const std::string templateName = files::join(tempDir, name + ".dbf");
  progress.status("COPY " + templateName + " " + copy.dataPath() + " > NULL");
  const std::string templatePath = files::resolve(tempDir, name + ".dbf");
  // The copy's production-index flag is cleared before it is used. Once it is renamed over the
  // live file, no index beside it is taken as complete, and the index check rebuilds it.
  if (dbtool::copyFile(templatePath, copy.dataPath()) != dbtool::CopyOutcome::Copied ||
      !engine::io::exists(copy.dataPath()) || !clearProductionIndexFlag(copy.dataPath()).ok()) {
    w.setError(templateName + cpText(" 失敗!"));
    return Rebuild::Failed;
  }

  DATA4St* target = nullptr;
  if (d0use_excl(&handle, &target, copy.dataPath().c_str()) != 0 || target == nullptr) {
    w.setError(cpText("NET_USE 失敗!") + copy.name());
    return Rebuild::Failed;
  }
  target->setAlias("TARGET");
  DATA4St* live = nullptr;
  if (d0use_excl(&handle, &live, w.dataFile(".dbf").c_str()) != 0 || live == nullptr) {
    closeTable(handle, target);
    w.setError(cpText("NET_USE 失敗!") + w.tableName());
    return Rebuild::Failed;
  }
  live->setAlias("TEMP");
  do1(".\\filPack", 330);
  progress.status(cpText("更正資料欄位....."));
  handle.setErrFieldName(0);

  bool cancelled = false;
  std::string loss;
  engine::Status copied = copyRecords(*live, *target, &cancelled, &loss);
  // Both tables are closed before any result is examined. A failed close of the target replaces
  // the status only when the copy itself succeeded, so the first error is the one reported.
  closeTable(handle, live);
  const engine::Status closed = target->close();
  handle.engine().forget(target);
  if (copied.ok()) copied = closed;
  if (!copied.ok()) {
    w.setError(copy.dataPath() + cpText(" 失敗!") + "\n" + copied.message());
    return Rebuild::Failed;
  }
  // copyRecords returns success after a loss or a cancel, so both are checked here by their own
  // outputs. In each case the copy is left for TemporaryTable to delete, and the live table is
  // untouched.
  if (!loss.empty()) {
    w.setError(cpText("欄位資料無法完整轉換,資料檔未更新!") + "\n" + loss);
    return Rebuild::Failed;
  }
  if (cancelled || w.checkCancel()) {
    w.setCancelled();
    w.setError(cpText("使用者中止作業!"));
    return Rebuild::Failed;
  }

  // The rebuilt table takes the live one's place in one rename, once it is
  // durable; until then the live table is as it was.
  const std::string livePath = w.dataFile(".dbf");
  progress.status("copy " + copy.dataPath() + " " + files::join(dataDir, name + ".dbf") + " > NULL");
  // The copy is synced before the rename, so the file that becomes the live table is already
  // durable. A failed rename leaves the old data file in place.
  if (!files::syncFile(copy.dataPath()).ok() || !engine::io::renameFile(copy.dataPath(), livePath).ok()) {
    w.setError(copy.dataPath() + cpText(" 失敗!"));
    return Rebuild::Failed;
  }
  copy.placed();
  (void)files::syncDirectory(dataDir);

  progress.status("del " + copy.dataPath() + " > NULL");
  progress.status("del " + files::join(dataDir, name + ".cdx"));
  std::string stayed;
  // The old index belongs to the old record layout. If it cannot be removed, the data is already
  // replaced, so the result is ReplacedWithError rather than Failed.
  if (!files::removeMatching(dataDir, name + ".cdx", &stayed)) {
    w.setError("del " + files::join(dataDir, stayed) + cpText(" 失敗!"));
    return Rebuild::ReplacedWithError;
  }
  (void)files::syncDirectory(dataDir);
  return Rebuild::Replaced;
}

engine::Status StructureUpgrade::copyRecords(DATA4St& live, DATA4St& target, bool* cancelled, std::string* loss) {
  // Field pairs by name, from the live table's last field to its first.
  struct Pair {
    engine::Field* to;
    const engine::Field* from;
    bool mayLose;
  };
  std::vector<Pair> pairs;
  // Only live fields whose names also exist in the target are paired. A field missing from the
  // template is dropped, and a new template field stays blank from blank().
  for (int i = live.fieldCount(); i >= 1; --i) {
    const engine::Field* from = live.field(i);
    if (from->type() == '0') continue;  // the hidden null-flag field belongs to its own table
    const int number = target.fieldNumber(from->name());
    // mayLose is worked out once per pair from the two field descriptions. For each value, only
    // pairs that may lose something, or whose assignment failed, go through conversionLoss.
    if (number != 0) pairs.push_back({target.field(number), from, conversionMayLose(*target.field(number), *from)});
  }
  const std::uint32_t count = live.recordCount();
  // Records are read by physical number, from 1 to recordCount(), so deleted records are carried
  // over too and the copy keeps the live file's order.
  for (std::uint32_t record = 1; record <= count; ++record) {
    ENGINE_RETURN_IF_ERROR(live.go(record));
    ENGINE_RETURN_IF_ERROR(target.appendStart());
    target.blank();
    for (const Pair& p : pairs) {
      const engine::Status assigned = dbtool::copyField(*p.to, *p.from);
      if (!p.mayLose && assigned.ok()) continue;
      // A value the new field cannot hold whole stops the rebuild: the live
      // table stays as it was, and the user learns where.
      const std::string what = conversionLoss(*p.to, *p.from, assigned);
      if (what.empty()) continue;
      *loss = m_worker.tableName() + cpText(" 欄位 ") + p.from->name() + cpText(" 第 ") + std::to_string(record) +
              cpText(" 筆: ") + what;
      // Success is returned with *loss set. The record started by appendStart is never appended,
      // and the caller tells a loss from success only by the text.
      return engine::Status::success();
    }
    if (live.deleted()) target.markDeleted();
    ENGINE_RETURN_IF_ERROR(target.append());
    // Cancel is polled every 4096 appended records, for example after records 4096 and 8192. A
    // table of 5000 records is polled once here, and rebuildTable checks again after the copy.
    if (record % kCancelCheckRecords == 0 && m_worker.checkCancel()) {
      *cancelled = true;
      return engine::Status::success();
    }
  }
  return engine::Status::success();
}

}  // namespace launcher
