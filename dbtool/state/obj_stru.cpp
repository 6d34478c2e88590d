// obj_stru.cpp: see dbtool/state/obj_stru.h.
#include "dbtool/state/obj_stru.h"

#include <strings.h>

#include <algorithm>

#include "dbtool/legacy_report.h"
#include "dbtool/legacy_tables.h"
#include "objects/legacy_codes.h"

namespace {

// Source names the fault report shows for this part of the library.
constexpr const char* kStateSource = "..\\P0objstr";
constexpr unsigned kSelectOpenLine = 176;
constexpr unsigned kOpenLine = 179;
constexpr unsigned kSelectNewLine = 183;
constexpr unsigned kNoSavedStateLine = 126;

// Position saved for a table at end of file; restoreData moves only on this mark or a positive
// record number.
constexpr long kAtEndOfFile = -2;

// The table is dropped from the engine's list even when closing failed; a failed status only goes
// to the legacy error translation.
void closeTable(DATA4St* table) {
  engine::Engine& handle = table->engine();
  engine::Status st = table->close();
  handle.forget(table);
  if (!st.ok()) (void)dbtool::legacy::fromStatus(handle, st);
}

}  // namespace

ObjStru::~ObjStru() {
  restoreData(1);
  freeOrder();
}

// Pointer and path must both match a snapshot entry, so a different table reopened at the same
// address is not kept.
bool ObjStru::isSaved(const DATA4St* table) const {
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [table](const Entry& e) { return e.table == table && e.path == table->path(); });
}

bool ObjStru::isOpen(const DATA4St* table) const {
  const auto& open = m_code->engine().openTables();
  return std::find(open.begin(), open.end(), table) != open.end();
}

// Later calls write through the caller's current-table and current-tag variables, so those must
// outlive the saved state. Each open table's selected tag and record number, or the end-of-file
// mark, is recorded.
void ObjStru::saveData(Code4* code, DATA4St** currentTable, TAG4St** currentTag) {
  if (code == nullptr || currentTable == nullptr || currentTag == nullptr) return;
  m_code = code;
  m_currentTable = currentTable;
  m_currentTag = currentTag;
  m_savedTable = *currentTable;
  m_savedTag = *currentTag;
  m_entries.clear();
  for (DATA4St* t : code->engine().openTables())
    m_entries.push_back({t, t->path(), t->selected(), t->eof() ? kAtEndOfFile : static_cast<long>(t->recordNumber())});
  m_saved = true;
}

// An alias already open is only selected. Otherwise the table is opened, its index of the same
// name opened (a failure is only reported) and the table made current. Without saveData the
// current pointers are locals and are lost.
int ObjStru::openNew(const char* alias) {
  if (m_code == nullptr || alias == nullptr) return -1;
  DATA4St* localTable = nullptr;
  TAG4St* localTag = nullptr;
  DATA4St** currentTable = m_currentTable != nullptr ? m_currentTable : &localTable;
  TAG4St** currentTag = m_currentTag != nullptr ? m_currentTag : &localTag;
  if (m_code->engine().findAlias(alias) != nullptr) {
    select1(m_code, currentTable, currentTag, alias, kStateSource, kSelectOpenLine);
    return 0;
  }
  DATA4St* table = nullptr;
  TAG4St* tag = nullptr;
  if (net_use1(m_code, &table, &tag, alias, kStateSource, kOpenLine) != 0) return -1;
  auto index = table->openIndex(alias);
  if (!index.ok()) (void)dbtool::legacy::fromStatus(m_code->engine(), index.status());
  select1(m_code, currentTable, currentTag, alias, kStateSource, kSelectNewLine);
  *currentTable = table;
  *currentTag = order1(table, alias);
  return 0;
}

void ObjStru::closeNew(const char* alias) {
  if (m_code == nullptr) return;
  const std::vector<DATA4St*> open = m_code->engine().openTables();
  // Walks a copy backwards because closing changes the engine's list. Snapshot tables are never
  // closed; a named alias, compared without case, closes only the first match.
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    DATA4St* t = *it;
    if (isSaved(t)) continue;
    if (alias == nullptr) {
      closeTable(t);
    } else if (::strcasecmp(t->alias().c_str(), alias) == 0) {
      closeTable(t);
      break;
    }
  }
  if (m_saved) {
    *m_currentTable = m_savedTable;
    *m_currentTag = m_savedTag;
  }
}

void ObjStru::restoreData(int restorePositions) {
  if (!m_saved) return;
  closeNew(nullptr);
  for (const Entry& e : m_entries) {
    if (!isOpen(e.table) || e.table->path() != e.path) continue;
    e.table->select(e.tag);
    if (restorePositions != 1) continue;
    long position = e.position;
    // A record number beyond the current count falls back to 0, which moves nothing.
    if (position > static_cast<long>(e.table->recordCount())) position = 0;
    engine::Status st;
    if (position > 0) {
      st = e.table->go(static_cast<std::uint32_t>(position));
    } else if (position == kAtEndOfFile) {
      st = e.table->goEof();
    }
    if (!st.ok()) (void)dbtool::legacy::fromStatus(m_code->engine(), st);
  }
  m_entries.clear();
  *m_currentTable = m_savedTable;
  *m_currentTag = m_savedTag;
  m_saved = false;
}

// Reselects the saved tag on the current table only; calling it without a saved state is an
// internal fault.
void ObjStru::resOrder() {
  if (!m_saved) {
    dbtool::internalFault("has_save != 1", kStateSource, kNoSavedStateLine);
    return;
  }
  DATA4St* current = *m_currentTable;
  for (const Entry& e : m_entries)
    if (e.table == current && isOpen(current) && current->path() == e.path) current->select(e.tag);
}

// Closes the tables opened since saveData and resets the current pointers through closeNew, but
// restores no tags or positions.
void ObjStru::freeOrder() {
  if (!m_saved) return;
  closeNew(nullptr);
  m_entries.clear();
  m_saved = false;
}

void ObjStru::selectCur() {
  if (m_currentTable == nullptr || *m_currentTable == nullptr || m_currentTag == nullptr) return;
  DATA4St* table = *m_currentTable;
  TAG4St* tag = *m_currentTag;
  // A tag of another table would make the table's order meaningless.
  if (tag != nullptr && &tag->index().table() != table) return;
  table->select(tag);
}
