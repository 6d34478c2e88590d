// change_log.cpp: see change_log.h.
#include "backoffice/data/change_log.h"

#include <algorithm>

namespace backoffice::data {

// Scans the entries in order and returns a pointer into m_entries; any later record or forget call
// can move or erase what it points at.
const Change* ChangeLog::find(std::uint64_t rowId) const {
  for (const Change& c : m_entries)
    if (c.rowId == rowId) return &c;
  return nullptr;
}

void ChangeLog::recordInsert(std::uint64_t rowId, const std::vector<FieldValue>& after) {
  m_entries.push_back({ChangeKind::Insert, rowId, {}, after, {}});
}

void ChangeLog::recordModify(std::uint64_t rowId, const std::vector<FieldValue>& loaded,
                             const std::vector<FieldValue>& after) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Change& c) { return c.rowId == rowId; });
  if (it == m_entries.end()) {
    // This is the first change to a row that was loaded, so `loaded` is its before image. An edit
    // that leaves every value as loaded adds no entry.
    if (loaded != after) m_entries.push_back({ChangeKind::Modify, rowId, loaded, after, {}});
    return;
  }
  it->after = after;
  // An edit that brings a modified row back to its loaded values drops the entry. An Insert entry
  // only takes the new values and stays an Insert.
  if (it->kind == ChangeKind::Modify && it->before == it->after) m_entries.erase(it);
}

void ChangeLog::recordDelete(std::uint64_t rowId, const std::vector<FieldValue>& loaded,
                             std::vector<std::shared_ptr<RowStore>> nested) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Change& c) { return c.rowId == rowId; });
  if (it == m_entries.end()) {
    m_entries.push_back({ChangeKind::Delete, rowId, loaded, {}, std::move(nested)});
    return;
  }
  // A row inserted and then deleted before any apply leaves no entry, so replay sends nothing for
  // it.
  if (it->kind == ChangeKind::Insert) {
    m_entries.erase(it);  // never stored: nothing to undo in the tables
    return;
  }
  // A Modify entry turns into a Delete and keeps its before values as loaded. The `loaded`
  // argument is ignored here, so edits made since loading never reach the before image.
  it->kind = ChangeKind::Delete;
  it->after.clear();
  it->nestedOfDeleted = std::move(nested);
}

void ChangeLog::forget(std::uint64_t rowId) {
  std::erase_if(m_entries, [&](const Change& c) { return c.rowId == rowId; });
}

// Sends one handler call per entry, in log order. Nested rows, including nestedOfDeleted, are not
// replayed here.
void ChangeLog::replay(const std::vector<FieldDef>& fields, Handler& handler, const ChangeContext& where) const {
  for (const Change& c : m_entries) {
    switch (c.kind) {
      case ChangeKind::Insert:
        handler.inserted(where, RecordImage(fields, c.after));
        break;
      case ChangeKind::Modify:
        handler.modified(where, RecordImage(fields, c.before), RecordImage(fields, c.after));
        break;
      case ChangeKind::Delete:
        handler.deleted(where, RecordImage(fields, c.before));
        break;
    }
  }
}

}  // namespace backoffice::data
