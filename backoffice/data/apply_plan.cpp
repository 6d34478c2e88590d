// apply_plan.cpp: see apply_plan.h.
#include "backoffice/data/apply_plan.h"

#include <cstring>

#include "backoffice/data/apply_journal.h"
#include "backoffice/data/data_error.h"
#include "backoffice/data/key_layout.h"
#include "backoffice/data/table_cursor.h"
#include "engine/table.h"

namespace backoffice::data {

namespace {

// The field's byte offset in the record, taken as its raw data pointer minus the buffer start; it
// lets assignment bytes land in any record-sized buffer, such as a before image.
std::size_t offsetOf(const engine::Field& field) {
  return static_cast<std::size_t>(field.raw().data() - reinterpret_cast<const char*>(field.table().recordBuffer()));
}

// Tags whose filter leaves out nothing but deleted records can find any live record.
bool findsEveryLiveRecord(const engine::Tag& tag) {
  // Spaces are dropped and lower-case letters raised, so ".not. deleted()" becomes
  // ".NOT.DELETED()"; any other filter could hide a live record, and its tag is skipped.
  std::string f;
  for (char c : tag.filter())
    if (c != ' ') f += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return f.empty() || f == ".NOT.DELETED()" || f == "!DELETED()";
}

// Compares the current record's raw bytes of each key field with the wanted bytes, pairing
// fields[i] with bytes[i].
bool keyMatches(const KeyLookup& key) {
  for (std::size_t i = 0; i < key.fields.size(); ++i)
    if (key.fields[i]->raw() != key.bytes[i]) return false;
  return true;
}

// Copies each assignment into the mutable buffer at its field's offset; the copy length is the
// assignment's byte count.
void put(engine::Table& table, const std::vector<Assignment>& assignments) {
  std::uint8_t* record = table.mutableRecordBuffer();
  for (const Assignment& a : assignments) std::memcpy(record + offsetOf(*a.field), a.bytes.data(), a.bytes.size());
}

}  // namespace

// Builds "NAME = value" pairs with trailing padding trimmed, e.g. CODE holding "A1  " gives "CODE
// = A1".
std::string KeyLookup::describe() const {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ", ";
    std::string v = bytes[i];
    while (!v.empty() && v.back() == ' ') v.pop_back();
    out += fields[i]->name() + " = " + v;
  }
  return out;
}

ApplyPlan::ApplyPlan(bool compareChangedFields) : m_compareChangedFields(compareChangedFields) {}

ApplyPlan::~ApplyPlan() { release(); }

// Each table is recorded once, with the tag it had selected when first touched, so release can
// select it again.
ApplyPlan::TouchedTable& ApplyPlan::touch(engine::Table& table) {
  for (auto& t : m_tables)
    if (t.table == &table) return t;
  m_tables.push_back({&table, table.selected(), false});
  return m_tables.back();
}

// Live record numbers whose key fields equal the key; with all false, at most the first. It moves
// the table and changes its selected tag, which release puts back.
std::vector<std::uint32_t> ApplyPlan::findRecords(TableCursor& cursor, const KeyLookup& key, bool all) {
  engine::Table& table = cursor.table();
  touch(table);
  if (key.fields.empty())
    throw DataError(DataErrorKind::RecordNotFound, cursor.name() + ": no key fields to find the stored record by");
  auto check = [&](const engine::Status& st) {
    if (!st.ok()) throw DataError(DataErrorKind::Engine, cursor.name() + ": " + st.message());
  };
  std::vector<std::uint32_t> found;
  // A tag whose leading fields are exactly the key fields finds them by seeking.
  for (engine::Tag* tag : table.tags()) {
    if (!findsEveryLiveRecord(*tag)) continue;
    // The key fields must be exactly the tag's leading segments, in any order: for key (LINE,
    // ORDER) and segments ORDER, LINE, DATE, ordered becomes [ORDER bytes, LINE bytes].
    KeyLayout layout = KeyLayout::of(table, *tag, true);
    if (layout.segments().size() < key.fields.size()) continue;
    std::vector<std::string> ordered;
    for (std::size_t s = 0; s < key.fields.size(); ++s) {
      for (std::size_t k = 0; k < key.fields.size(); ++k)
        if (key.fields[k]->name() == layout.segments()[s].fieldName) ordered.push_back(key.bytes[k]);
    }
    if (ordered.size() != key.fields.size()) continue;
    // The first tag that fits decides the search; the full scan below runs only when none fits.
    const std::string prefix = layout.prefix(ordered, true);
    table.select(tag);
    auto seek = table.seek(prefix);
    check(seek.status());
    bool positioned = *seek == engine::SeekOutcome::Found;
    // Walks forward while the tag key still starts with the prefix; keyMatches and the deleted
    // check still filter each record.
    while (positioned) {
      if (!table.deleted() && keyMatches(key)) {
        found.push_back(table.recordNumber());
        if (!all) break;
      }
      auto moved = table.skip(1);
      check(moved.status());
      positioned = *moved == engine::SkipOutcome::Moved && tag->currentKey().compare(0, prefix.size(), prefix) == 0;
    }
    return found;
  }
  // No fitting tag: every record in turn (small tables only have no index).
  table.select(nullptr);
  check(table.top());
  while (!table.eof()) {
    if (!table.deleted() && keyMatches(key)) {
      found.push_back(table.recordNumber());
      if (!all) break;
    }
    auto moved = table.skip(1);
    check(moved.status());
  }
  return found;
}

// A record claimed before returns its existing step without new locking or checks. Otherwise the
// record is locked, read, and must still be live with its key unchanged, since another user may
// have changed it between the search and the lock.
std::size_t ApplyPlan::claim(TableCursor& cursor, std::uint32_t recordNumber, const KeyLookup& key, Kind kind) {
  engine::Table& table = cursor.table();
  auto known = m_stepOfRecord.find({&table, recordNumber});
  if (known != m_stepOfRecord.end()) return known->second;
  engine::Status st = table.lockRecord(recordNumber);
  if (!st.ok())
    throw DataError(st.isLocked() ? DataErrorKind::Locked : DataErrorKind::Engine,
                    cursor.name() + ": record " + std::to_string(recordNumber) + " (" + key.describe() +
                        (st.isLocked() ? ") is locked by another user" : "): " + st.message()));
  st = table.go(recordNumber);
  if (!st.ok()) throw DataError(DataErrorKind::Engine, cursor.name() + ": " + st.message());
  if (table.deleted())
    throw DataError(DataErrorKind::RecordNotFound,
                    cursor.name() + ": the record with " + key.describe() + " was deleted by another user");
  if (!keyMatches(key))
    throw DataError(DataErrorKind::RecordChanged,
                    cursor.name() + ": the record with " + key.describe() + " was changed by another user");
  Step step;
  step.kind = kind;
  step.table = &table;
  step.tableName = cursor.name();
  step.recordNumber = recordNumber;
  // The whole record as read under the lock: the before image for the journal, for rollback and
  // for compareExpected.
  step.before.assign(table.recordBuffer(), table.recordBuffer() + table.recordLength());
  m_steps.push_back(std::move(step));
  m_stepOfRecord[{&table, recordNumber}] = m_steps.size() - 1;
  return m_steps.size() - 1;
}

// A delete wins: later updates to a deleted step are ignored. Updates merge by field, the latest
// bytes winning: PRICE=5 merged with PRICE=7, QTY=2 gives PRICE=7, QTY=2.
void ApplyPlan::merge(Step& step, Kind kind, std::vector<Assignment> assignments) {
  if (step.kind == Kind::Delete) return;
  if (kind == Kind::Delete) {
    step.kind = Kind::Delete;
    step.assignments.clear();
    return;
  }
  for (Assignment& a : assignments) {
    bool replaced = false;
    for (Assignment& existing : step.assignments)
      if (existing.field == a.field) {
        existing.bytes = a.bytes;
        replaced = true;
      }
    if (!replaced) step.assignments.push_back(std::move(a));
  }
}

// Taken at most once per table in a plan, and held until release.
void ApplyPlan::lockAppend(TableCursor& cursor) {
  engine::Table& table = cursor.table();
  TouchedTable& touched = touch(table);
  if (touched.appendLocked) return;
  engine::Status st = table.lockAppend();
  if (!st.ok())
    throw DataError(st.isLocked() ? DataErrorKind::Locked : DataErrorKind::Engine,
                    cursor.name() + (st.isLocked() ? ": another user is appending" : ": " + st.message()));
  touched.appendLocked = true;
}

// The step's record number stays 0 until execute appends it; rollback skips an append still at 0.
void ApplyPlan::addAppend(TableCursor& cursor, std::vector<Assignment> assignments) {
  lockAppend(cursor);
  Step step;
  step.kind = Kind::Append;
  step.table = &cursor.table();
  step.tableName = cursor.name();
  step.assignments = std::move(assignments);
  m_steps.push_back(std::move(step));
}

// The append lock is taken first, so no other user can append while the plan runs; exceptRecord
// lets an update keep its own key, and the error names the first key field.
void ApplyPlan::requireKeyFree(TableCursor& cursor, const KeyLookup& key, std::uint32_t exceptRecord) {
  lockAppend(cursor);
  for (std::uint32_t record : findRecords(cursor, key, true))
    if (record != exceptRecord)
      throw DataError(DataErrorKind::DuplicateKey,
                      cursor.name() + ": record " + std::to_string(record) + " already holds " + key.describe(),
                      key.fields.empty() ? std::string() : key.fields.front()->name());
}

// Only when the plan compares changed fields: each expected value is checked against the before
// image from the first claim, and any difference names that field.
void ApplyPlan::compareExpected(TableCursor& cursor, std::size_t index, const KeyLookup& key,
                                const std::vector<Assignment>& expected) {
  if (!m_compareChangedFields) return;
  const std::vector<std::uint8_t>& before = m_steps[index].before;
  for (const Assignment& e : expected)
    if (std::memcmp(before.data() + offsetOf(*e.field), e.bytes.data(), e.bytes.size()) != 0)
      throw DataError(DataErrorKind::RecordChanged,
                      cursor.name() + ": field " + e.field->name() + " of the record with " + key.describe() +
                          " was changed by another user",
                      e.field->name());
}

void ApplyPlan::addUpdate(TableCursor& cursor, const KeyLookup& key, std::vector<Assignment> assignments,
                          const std::vector<Assignment>& expected) {
  auto records = findRecords(cursor, key, false);
  if (records.empty())
    throw DataError(DataErrorKind::RecordNotFound,
                    cursor.name() + ": no record with " + key.describe() + " (deleted or changed by another user?)");
  addUpdateAt(cursor, records.front(), key, std::move(assignments), expected);
}

// The touch comes before claim, so the table's selected tag is saved before claim moves it.
void ApplyPlan::addUpdateAt(TableCursor& cursor, std::uint32_t recordNumber, const KeyLookup& key,
                            std::vector<Assignment> assignments, const std::vector<Assignment>& expected) {
  touch(cursor.table());
  const std::size_t index = claim(cursor, recordNumber, key, Kind::Update);
  compareExpected(cursor, index, key, expected);
  merge(m_steps[index], Kind::Update, std::move(assignments));
}

void ApplyPlan::addDelete(TableCursor& cursor, const KeyLookup& key) {
  auto records = findRecords(cursor, key, false);
  if (records.empty())
    throw DataError(DataErrorKind::RecordNotFound,
                    cursor.name() + ": no record with " + key.describe() + " (deleted or changed by another user?)");
  addDeleteAt(cursor, records.front(), key);
}

void ApplyPlan::addDeleteAt(TableCursor& cursor, std::uint32_t recordNumber, const KeyLookup& key) {
  touch(cursor.table());
  merge(m_steps[claim(cursor, recordNumber, key, Kind::Delete)], Kind::Delete, {});
}

// Every matching record gets the same assignments; no match is not an error, and nothing is
// compared.
void ApplyPlan::addUpdateAll(TableCursor& cursor, const KeyLookup& key, const std::vector<Assignment>& assignments) {
  for (std::uint32_t record : findRecords(cursor, key, true))
    merge(m_steps[claim(cursor, record, key, Kind::Update)], Kind::Update, assignments);
}

// Returns -1 when nothing matches, otherwise the step index for addAssignments, with the table
// positioned on the record so the caller reads its current values.
long ApplyPlan::claimRecord(TableCursor& cursor, const KeyLookup& key) {
  const std::vector<std::uint32_t> records = findRecords(cursor, key, false);
  if (records.empty()) return -1;
  const std::size_t index = claim(cursor, records.front(), key, Kind::Update);
  // A record claimed before: its buffer is read again for the caller.
  engine::Table& table = cursor.table();
  if (table.recordNumber() != records.front()) {
    const engine::Status st = table.go(records.front());
    if (!st.ok()) throw DataError(DataErrorKind::Engine, cursor.name() + ": " + st.message());
  }
  return static_cast<long>(index);
}

void ApplyPlan::addAssignments(std::size_t index, std::vector<Assignment> assignments) {
  merge(m_steps[index], Kind::Update, std::move(assignments));
}

void ApplyPlan::addDeleteAll(TableCursor& cursor, const KeyLookup& key) {
  for (std::uint32_t record : findRecords(cursor, key, true))
    merge(m_steps[claim(cursor, record, key, Kind::Delete)], Kind::Delete, {});
}

// Runs the steps in the order they were added, journalling each one before its write. At the first
// failure, steps 0 through i are undone, and then it throws.
void ApplyPlan::execute() {
  int writeNumber = 0;
  for (std::size_t i = 0; i < m_steps.size(); ++i) {
    Step& step = m_steps[i];
    engine::Table& table = *step.table;
    engine::Status st;
    // The write number counts every step, including an update with no assignments that writes
    // nothing.
    if (m_writeFault && m_writeFault(writeNumber)) {
      st = engine::Status::ioError(
          engine::kErrWrite, step.tableName + ": write " + std::to_string(writeNumber) + " failed (injected fault)");
    } else {
      switch (step.kind) {
        case Kind::Update:
          st = table.go(step.recordNumber);
          // An update with no assignments is neither journalled nor written.
          if (st.ok() && !step.assignments.empty()) {
            put(table, step.assignments);
            // The journal entry follows put, so its after image is the record about to be written.
            st = journalBefore(step, table);
            if (st.ok()) st = table.write();
          }
          break;
        case Kind::Delete:
          st = table.go(step.recordNumber);
          if (st.ok()) {
            // For a delete, the journalled after image is the record with its deleted mark.
            table.markDeleted();
            st = journalBefore(step, table);
            if (st.ok()) st = table.write();
          }
          break;
        case Kind::Append:
          st = table.appendStart();
          if (st.ok()) {
            table.blank();
            put(table, step.assignments);
            // The append lock is held since phase 1: the new record's number
            // is known before it is written, and journalled first.
            if (m_journal != nullptr)
              st = m_journal->willAppend(table.path(), table.recordCount() + 1,
                                         std::vector<std::uint8_t>(table.recordBuffer(),
                                                                   table.recordBuffer() + table.recordLength()));
            if (st.ok()) st = table.append();
          }
          // Set only on success; a failed append leaves 0 here, and rollback skips it.
          if (st.ok()) step.recordNumber = table.recordNumber();
          break;
      }
    }
    ++writeNumber;
    if (!st.ok()) {
      std::string problems;
      rollback(i, problems);
      if (!problems.empty()) {
        // What could not be undone here is undone by the next station.
        if (m_journal != nullptr) m_journal->abandon();
        throw DataError(DataErrorKind::RollbackFailed,
                        step.tableName + ": " + st.message() + "; undoing the earlier writes failed too: " + problems);
      }
      // Every write was undone, so the journal can go.
      if (m_journal != nullptr) m_journal->finish();
      throw DataError(st.isLocked() ? DataErrorKind::Locked : DataErrorKind::Engine,
                      step.tableName + ": " + st.message() + " (nothing was changed)");
    }
  }
  // The record and append locks stay until release.
  if (m_journal != nullptr) m_journal->finish();
}

// With no journal this succeeds. The before image comes from claim and the after image from the
// buffer as it is now.
engine::Status ApplyPlan::journalBefore(const Step& step, engine::Table& table) {
  if (m_journal == nullptr) return engine::Status::success();
  return m_journal->willWrite(
      table.path(), step.recordNumber, step.before,
      std::vector<std::uint8_t>(table.recordBuffer(), table.recordBuffer() + table.recordLength()));
}

// Undoes steps upTo down to 0. Updates and deletes get their before image back, which also clears
// a deleted mark, and appends are marked deleted. A failed undo is added to problems and the loop
// goes on.
void ApplyPlan::rollback(std::size_t upTo, std::string& problems) {
  // Drop whatever the failed write left in the buffers before moving anywhere.
  for (auto& t : m_tables) (void)t.table->refreshRecord();
  // Written so that j runs upTo through 0 without the unsigned index wrapping.
  for (std::size_t j = upTo + 1; j-- > 0;) {
    Step& step = m_steps[j];
    engine::Table& table = *step.table;
    engine::Status st;
    if (step.kind == Kind::Append) {
      if (step.recordNumber == 0) continue;
      st = table.go(step.recordNumber);
      if (st.ok()) {
        table.markDeleted();
        st = table.write();
      }
    } else {
      st = table.go(step.recordNumber);
      if (st.ok()) {
        std::memcpy(table.mutableRecordBuffer(), step.before.data(), step.before.size());
        st = table.write();
      }
    }
    if (!st.ok()) {
      (void)table.refreshRecord();
      problems += (problems.empty() ? "" : "; ") + step.tableName + " record " + std::to_string(step.recordNumber) +
                  ": " + st.message();
    }
  }
}

// For each touched table it drops unwritten buffer changes, unlocks and selects the saved tag
// again. Clearing m_tables makes a second call, such as the destructor's, do nothing.
void ApplyPlan::release() {
  for (auto& t : m_tables) {
    (void)t.table->refreshRecord();  // unlock() would write a changed buffer
    t.table->unlock();
    t.table->select(t.selected);
  }
  m_tables.clear();
}

}  // namespace backoffice::data
