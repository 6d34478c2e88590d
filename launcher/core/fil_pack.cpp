// fil_pack.cpp: the worker's run and its index modes "3", "4" and "6"; mode
// "5" is StructureUpgrade (structure_upgrade.h).
#include "launcher/core/fil_pack.h"

#include <chrono>
#include <thread>

#include "dbtool/legacy_tables.h"
#include "launcher/core/data_files.h"
#include "launcher/core/header_repair.h"
#include "launcher/core/index_drop.h"
#include "launcher/core/index_soundness.h"
#include "launcher/core/structure_upgrade.h"
#include "launcher/core/table_check.h"
#include "launcher/core/table_file_probe.h"
#include "launcher/core/texts.h"

namespace launcher {

namespace {

// A null table, as left by a failed open, is passed over. Otherwise the table is closed and the
// engine is made to forget it.
void closeTable(Code4& code, DATA4St* table) {
  if (table == nullptr) return;
  (void)table->close();
  code.engine().forget(table);
}

}  // namespace

filPack::filPack(Code4& code, ProgressSink& progress, std::string temporaryDirectory)
    : CheckHost(code), m_progress(progress), m_temporaryDirectory(std::move(temporaryDirectory)) {}

// Resets the per-table state, so an error text or cancel left by the previous table cannot carry
// over to this one.
void filPack::setEntry(const RegisterEntry& entry) {
  m_entry = entry;
  m_errorText.clear();
  m_cancelled = false;
  keep(nullptr, nullptr);
}

std::string filPack::tableName() const { return files::upperCase(m_entry.name); }

// With the entry name "vnd_mast" and a file "VND_MAST.DBF" on disk, dataFile(".dbf") gives the
// directory joined with "VND_MAST.DBF".
std::string filPack::dataFile(const std::string& extension) const {
  return files::resolve(m_entry.directory, m_entry.name + extension);
}

// Only a pressed cancel sets m_cancelled. The flag is cleared by setEntry() and run(), not here.
bool filPack::checkCancel() {
  if (!m_progress.cancelRequested()) return false;
  m_cancelled = true;
  return true;
}

void filPack::pause() const {
  if (m_pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_pauseMs));
}

int filPack::checkFiles() {
  // Both paths are checked before the header repair, so a directory or other non-file named like
  // the table stops the run before anything is written.
  for (const char* extension : {".dbf", ".cdx"}) {
    const std::string path = dataFile(extension);
    if (!isRegularFileOrMissing(path)) {
      m_errorText = describeNotAFile(path);
      return -1;
    }
  }
  // The count first: a forced run (the exclusive-use test failed) must not
  // copy or index only the records a wrong count names.
  const HeaderRepair repair = repairTableHeader(dataFile(".dbf"), tableName());
  switch (repair.state) {
    case HeaderRepair::State::Sound: break;
    case HeaderRepair::State::Repaired: m_notice = repair.notice; break;
    // InUse fails the run here, as Damaged and Failed do. A Repaired notice is kept for the caller
    // to show.
    case HeaderRepair::State::InUse:
    case HeaderRepair::State::Damaged:
    case HeaderRepair::State::Failed: m_errorText = repair.error; return -1;
  }
  // A data file that is not a sound table is left exactly as it is.
  const TableFileProbe probe = probeTableFile(dataFile(".dbf"));
  if (probe.state == TableFileState::Truncated || probe.state == TableFileState::NotATable ||
      probe.state == TableFileState::NotAFile) {
    // The error text is the reason followed by the table name, with the probe's detail on a second
    // line.
    m_errorText = describeTableFileState(probe.state) + tableName() + "\n" + probe.detail;
    return -1;
  }
  return 0;
}

int filPack::run(char mode) {
  m_errorText.clear();
  m_notice.clear();
  m_cancelled = false;
  keep(nullptr, nullptr);
  // A bad mode, or an entry without a check procedure, returns -1 with an empty error text;
  // FileMaintenance then shows its generic failure text instead.
  if (mode != '3' && mode != '4' && mode != '5' && mode != '6') return -1;
  if (m_entry.check == nullptr) return -1;
  if (checkFiles() != 0) return -1;

  Code4& handle = code();
  // autoOpen and the field-name error setting are saved and put back whatever the mode returns.
  // accessMode is set to 0 rather than restored.
  const int savedAutoOpen = handle.autoOpen();
  const int savedFieldNameErrors = handle.errFieldName();
  handle.setAutoOpen(0);
  const int result = mode == '5' ? StructureUpgrade(*this).run() : runIndexMode(mode);
  handle.setAccessMode(0);
  handle.setAutoOpen(savedAutoOpen);
  handle.setErrFieldName(savedFieldNameErrors);
  (void)files::changeDirectory(m_entry.directory);
  return result;
}

int filPack::runIndexMode(char mode) {
  Code4& handle = code();
  const std::string& dir = m_entry.directory;
  handle.setAccessMode(1);
  m_progress.status(cpText("維護中.....") + dir);
  // A table with skip 1 is only listed by mode 4. The other index modes return success without
  // touching it.
  if (m_entry.skip == 1 && mode != '4') return 0;

  if (mode == '3' || mode == '6') {
    m_progress.status("del " + files::join(dir, m_entry.name + ".cdx"));
    if (dropIndex(*this) != 0) return -1;
    // Nothing is called deleted that is still there.
    if (files::exists(dir, m_entry.name + ".cdx")) {
      m_errorText = "del " + files::resolve(dir, m_entry.name + ".cdx") + cpText(" 失敗!");
      return -1;
    }
  }
  (void)files::changeDirectory(dir);
  if (!files::exists(dir, m_entry.name + ".cdx")) m_progress.status("REBUILDING......");
  // Mode 6 ends right after the drop. In option 2's order "65", mode 5 then runs on the same
  // table.
  if (mode == '6') {
    m_progress.status(m_entry.name + std::string(10, '.') + cpText("刪除 ＯＫ！"));
    return 0;
  }
  return listTags(mode);
}

int filPack::listTags(char mode) {
  Code4& handle = code();
  DATA4St* table = nullptr;
  if (mode == '4') {
    (void)m_entry.check(kCheckOnly, *this);
    // An index that fails its own check is rebuilt before it is listed; one
    // that cannot be opened at all is left to the open below to report.
    if (files::exists(m_entry.directory, m_entry.name + ".cdx")) {
      auto problem = indexProblem(dataFile(".dbf"), dataFile(".cdx"));
      // The index is rebuilt only when the soundness check itself ran and found a mismatch. When
      // the check could not run, the open below reports the trouble.
      if (problem.ok() && !problem->empty()) {
        m_progress.status(cpText("檢查索引檔鍵值....") + m_entry.name + cpText("(不符)") + " " + *problem);
        m_progress.alert();
        m_progress.status("REBUILDING......");
        if (rebuildIndex(*this) != 0) {
          handle.setAccessMode(0);
          return -1;
        }
      }
    }
    handle.setAccessMode(1);
    if (d0use_excl(&handle, &table, dataFile(".dbf").c_str()) != 0 || table == nullptr) {
      m_errorText = cpText("NET_USE失敗!") + tableName();
      return -1;
    }
    auto index = table->openIndex(dataFile(".cdx"));
    if (!index.ok()) {
      m_errorText = cpText("索引檔無法開啟!") + tableName() + "\n" + index.status().message();
      // The table is closed before returning, so a failed index open leaves nothing held.
      closeTable(handle, table);
      return -1;
    }
  } else {
    if (m_entry.check(kKeepOpen, *this) != 0) {
      m_errorText = cpText("CHK_FIL 失敗!") + m_entry.name;
      return -1;
    }
    // Mode 3 takes over the table the check procedure kept open and clears the kept slot, so this
    // function is the one that closes it.
    table = keptTable();
    keep(nullptr, nullptr);
  }

  m_progress.status(std::string(12, ' ') + table->alias() + std::string(10, '.'));
  // A cancel stops only the listing. The table is still closed and the run returns 0, with
  // cancelled() telling the caller.
  for (const engine::Tag* tag : table->tags()) {
    m_progress.status(tag->name() + std::string(30, '.') + std::string(79, '*'));
    m_progress.status(cpText("索引 ＯＫ！"));
    pause();
    if (checkCancel()) break;
  }
  closeTable(handle, table);
  pause();
  (void)checkCancel();
  handle.setAccessMode(0);
  return 0;
}

}  // namespace launcher
