// row_store.cpp: see row_store.h.
#include "backoffice/data/row_store.h"

namespace backoffice::data {

Row RowStore::cloneRow(const Row& row) {
  Row copy;
  copy.id = row.id;
  copy.values = row.values;
  // Nested stores are cloned too, so changes to a copy's detail rows never reach the original; an
  // empty nested slot stays empty.
  for (const auto& n : row.nested) copy.nested.push_back(n ? n->clone() : nullptr);
  return copy;
}

std::shared_ptr<RowStore> RowStore::clone() const {
  auto copy = std::make_shared<RowStore>();
  for (const Row& r : rows) copy->rows.push_back(cloneRow(r));
  for (const Row& r : base) copy->base.push_back(cloneRow(r));
  copy->log = log;
  copy->nextId = nextId;
  return copy;
}

const Row* RowStore::baseRow(std::uint64_t id) const {
  for (const Row& r : base)
    if (r.id == id) return &r;
  return nullptr;
}

int RowStore::indexOf(std::uint64_t id) const {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].id == id) return static_cast<int>(i);
  return -1;
}

bool RowStore::hasChanges() const { return totalChangeCount() > 0; }

int RowStore::totalChangeCount() const {
  // Counts this store's log plus the nested stores of the current rows; nested stores held only by
  // base rows are not counted.
  int n = log.count();
  for (const Row& r : rows)
    for (const auto& s : r.nested)
      if (s) n += s->totalChangeCount();
  return n;
}

void RowStore::merge() {
  // Nested stores merge first, so the base copies taken next hold merged details with empty logs.
  for (Row& r : rows)
    for (auto& s : r.nested)
      if (s) s->merge();
  base.clear();
  for (const Row& r : rows) base.push_back(cloneRow(r));
  log.clear();
}

void RowStore::revertAll() {
  rows.clear();
  // Rows come back from base copies with their nested details, so every nested change is dropped
  // too.
  for (const Row& r : base) rows.push_back(cloneRow(r));
  log.clear();
}

int RowStore::revertRow(std::uint64_t id) {
  const int index = indexOf(id);
  // The log entry is dropped even when the row is no longer in rows.
  log.forget(id);
  if (index < 0) return -1;
  const Row* loaded = baseRow(id);
  if (loaded == nullptr) {
    // A row with no copy in base has no loaded state to return to, so reverting removes it and
    // there is no index to report.
    rows.erase(rows.begin() + index);
    return -1;
  }
  rows[static_cast<std::size_t>(index)] = cloneRow(*loaded);
  return index;
}

}  // namespace backoffice::data
