// change_log.h: the changes made to the rows of one client dataset level
// since they were loaded or last applied: a batch that can be replayed.
// Each row that changed has exactly one entry, its net change, in the order
// of its first change: an inserted row (later edits update its values, a
// delete removes the entry), a modified row (its values as loaded and as
// now; editing it back to what was loaded removes the entry), or a deleted
// row (its values as loaded, and its nested rows at the time of deletion).
// A provider replays the log into the tables; a test replays it into a map.
// Invariants: at most one entry per row id; a Modify entry's before and
// after differ; Insert entries have no before values, Delete entries no
// after values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backoffice/data/record_image.h"

namespace backoffice::data {

class RowStore;

enum class ChangeKind { Insert, Modify, Delete };

struct Change {
  ChangeKind kind = ChangeKind::Insert;
  std::uint64_t rowId = 0;
  std::vector<FieldValue> before;                          // Modify, Delete: the row as loaded
  std::vector<FieldValue> after;                           // Insert, Modify: the row as posted
  std::vector<std::shared_ptr<RowStore>> nestedOfDeleted;  // Delete: the row's nested rows when deleted
};

// Where a replayed change belongs. Top-level rows: an empty datasetField and
// no master. Nested rows: the dataset field's name and the owning row before
// and after its own change (masterBefore is null for an inserted master,
// masterAfter null for a deleted one; both the same row when only nested
// rows changed).
struct ChangeContext {
  std::string datasetField;
  const RecordImage* masterBefore = nullptr;
  const RecordImage* masterAfter = nullptr;
  const ChangeContext* parent = nullptr;
};

class ChangeLog {
 public:
  class Handler {
   public:
    virtual ~Handler() = default;
    virtual void inserted(const ChangeContext& where, const RecordImage& after) = 0;
    virtual void modified(const ChangeContext& where, const RecordImage& before, const RecordImage& after) = 0;
    virtual void deleted(const ChangeContext& where, const RecordImage& before) = 0;
  };

  int count() const { return static_cast<int>(m_entries.size()); }
  bool isEmpty() const { return m_entries.empty(); }
  const std::vector<Change>& entries() const { return m_entries; }
  const Change* find(std::uint64_t rowId) const;

  void recordInsert(std::uint64_t rowId, const std::vector<FieldValue>& after);
  // `loaded`: the row as loaded (ignored when the row already has an entry).
  void recordModify(std::uint64_t rowId, const std::vector<FieldValue>& loaded, const std::vector<FieldValue>& after);
  void recordDelete(std::uint64_t rowId, const std::vector<FieldValue>& loaded,
                    std::vector<std::shared_ptr<RowStore>> nested);
  void forget(std::uint64_t rowId);
  void clear() { m_entries.clear(); }

  // Replays the entries of this level only, in order.
  void replay(const std::vector<FieldDef>& fields, Handler& handler, const ChangeContext& where = {}) const;

 private:
  std::vector<Change> m_entries;
};

}  // namespace backoffice::data
