// apply_plan.h: one apply of changes into tables, all or nothing.
// Phase 1 (the add… calls): every record to change is found by its key,
// locked and re-read; its bytes are kept as the before image; appends take
// the append lock. Any failure here throws before a byte is written.
// Phase 2 (execute): the writes run in the order they were added, each one
// journalled first (when a journal is set); when one fails, the records
// already written get their before images back and the records already
// appended are marked deleted, then the failure is thrown. A station that
// dies in phase 2 leaves its journal, which the next apply rolls back.
// release() (or destruction) drops the locks and gives each table its
// selected tag back.
// Invariants: a record appears in at most one step (later requests for it
// are merged into that step; a delete wins over an update); every step's
// record is locked from phase 1 until release; a key checked free
// (requireKeyFree) stays free until release, because the check holds the
// table's append lock, which every station's append and key change takes
// before it checks.
// Internal to the data layer (the provider's apply).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/status.h"

namespace engine {
class Field;
class Table;
class Tag;
}  // namespace engine

namespace backoffice::data {

class ApplyJournal;
class TableCursor;

// Bytes for one field, exactly its width.
struct Assignment {
  const engine::Field* field = nullptr;
  std::string bytes;
};

// The fields and the stored bytes that identify records.
struct KeyLookup {
  std::vector<const engine::Field*> fields;
  std::vector<std::string> bytes;
  std::string describe() const;  // "SAL_NO = 20100203001, SEQ_NO = 01"
};

class ApplyPlan {
 public:
  // With `compareChangedFields` an update is refused when a field it changes
  // no longer holds the value it was read with (update where changed).
  explicit ApplyPlan(bool compareChangedFields);
  ~ApplyPlan();
  ApplyPlan(const ApplyPlan&) = delete;
  ApplyPlan& operator=(const ApplyPlan&) = delete;

  // Fault injection for tests: asked before each write with its 0-based
  // number; true makes that write fail.
  void setWriteFault(std::function<bool(int writeNumber)> fault) { m_writeFault = std::move(fault); }
  // Journals every write (apply_journal.h) so that a station dying during
  // execute() leaves a way back; finished or abandoned when execute ends.
  void setJournal(ApplyJournal* journal) { m_journal = journal; }

  void addAppend(TableCursor& cursor, std::vector<Assignment> assignments);
  // The one live record with `key`; RecordNotFound when there is none.
  void addUpdate(TableCursor& cursor, const KeyLookup& key, std::vector<Assignment> assignments,
                 const std::vector<Assignment>& expected);
  void addDelete(TableCursor& cursor, const KeyLookup& key);
  // The same for one given stored record, which must still be live
  // (RecordNotFound otherwise) and hold `key` (RecordChanged): a table that holds one key twice (older
  // data) gets the record the user is on written, not the first with the key.
  void addUpdateAt(TableCursor& cursor, std::uint32_t recordNumber, const KeyLookup& key,
                   std::vector<Assignment> assignments, const std::vector<Assignment>& expected);
  void addDeleteAt(TableCursor& cursor, std::uint32_t recordNumber, const KeyLookup& key);
  // Takes the table's append lock (kept until release) and refuses with
  // DuplicateKey when a live record other than `exceptRecord` (0: none)
  // holds `key`.
  void requireKeyFree(TableCursor& cursor, const KeyLookup& key, std::uint32_t exceptRecord);
  // The live record with `key`, locked and read again (the table's buffer
  // holds it until the next call), as a step that writes nothing yet; its
  // index, or -1 when there is no such record.
  long claimRecord(TableCursor& cursor, const KeyLookup& key);
  // More field values for the record of step `index`.
  void addAssignments(std::size_t index, std::vector<Assignment> assignments);
  // The live records holding `key`, in the order of the tag that finds them.
  std::vector<std::uint32_t> recordsWithKey(TableCursor& cursor, const KeyLookup& key) {
    return findRecords(cursor, key, true);
  }
  // Every live record with `key` (cascades); none at all is fine.
  void addUpdateAll(TableCursor& cursor, const KeyLookup& key, const std::vector<Assignment>& assignments);
  void addDeleteAll(TableCursor& cursor, const KeyLookup& key);

  int stepCount() const { return static_cast<int>(m_steps.size()); }
  void execute();
  void release();

 private:
  enum class Kind { Append, Update, Delete };
  struct Step {
    Kind kind = Kind::Update;
    engine::Table* table = nullptr;
    std::string tableName;
    std::uint32_t recordNumber = 0;
    std::vector<Assignment> assignments;
    std::vector<std::uint8_t> before;
  };
  struct TouchedTable {
    engine::Table* table = nullptr;
    engine::Tag* selected = nullptr;
    bool appendLocked = false;
  };

  TouchedTable& touch(engine::Table& table);
  void lockAppend(TableCursor& cursor);
  // With compareChangedFields: RecordChanged when a field the update changes
  // no longer holds the value it was read with.
  void compareExpected(TableCursor& cursor, std::size_t step, const KeyLookup& key,
                       const std::vector<Assignment>& expected);
  std::vector<std::uint32_t> findRecords(TableCursor& cursor, const KeyLookup& key, bool all);
  // Locks and re-reads a found record; returns the index of its step.
  std::size_t claim(TableCursor& cursor, std::uint32_t recordNumber, const KeyLookup& key, Kind kind);
  void merge(Step& step, Kind kind, std::vector<Assignment> assignments);
  void rollback(std::size_t upTo, std::string& problems);
  // Journals the record `step` is about to write as the table's buffer holds it.
  engine::Status journalBefore(const Step& step, engine::Table& table);

  bool m_compareChangedFields;
  std::function<bool(int)> m_writeFault;
  ApplyJournal* m_journal = nullptr;
  std::vector<Step> m_steps;
  std::map<std::pair<engine::Table*, std::uint32_t>, std::size_t> m_stepOfRecord;
  std::vector<TouchedTable> m_tables;
};

}  // namespace backoffice::data
