// row_store.h: the rows of one client dataset level, with the rows as they
// were loaded (the base) and the change log between the two. A nested
// dataset shows the store held by its master's current row.
// Invariants: row ids are unique within a store and never reused; every
// row of `base` with no Delete entry in `log` is in `rows` (same id); every
// row of `rows` missing from `base` has an Insert entry; nested stores are
// owned by their row (base rows own clones, so reverting restores them).
// Internal to the data layer: windows and tests use ClientDataSet.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "backoffice/data/change_log.h"
#include "backoffice/data/field_value.h"

namespace backoffice::data {

class RowStore;

struct Row {
  std::uint64_t id = 0;
  std::vector<FieldValue> values;                 // one per field, DataSet fields null
  std::vector<std::shared_ptr<RowStore>> nested;  // one per DataSet field, in field order
};

class RowStore {
 public:
  std::vector<Row> rows;
  std::vector<Row> base;
  ChangeLog log;
  std::uint64_t nextId = 1;

  static Row cloneRow(const Row& row);
  std::shared_ptr<RowStore> clone() const;

  const Row* baseRow(std::uint64_t id) const;
  int indexOf(std::uint64_t id) const;  // in rows, -1 when absent
  // Changes here or in any nested store of a current row.
  bool hasChanges() const;
  // Changes counted over this store and, recursively, the nested stores of its rows.
  int totalChangeCount() const;

  // The current rows become the base; logs are cleared, nested ones first.
  void merge();
  // Every row back as loaded; the log is cleared.
  void revertAll();
  // One row back as loaded (an inserted row disappears). Returns its index
  // afterwards, or -1 when it is gone.
  int revertRow(std::uint64_t id);
};

}  // namespace backoffice::data
