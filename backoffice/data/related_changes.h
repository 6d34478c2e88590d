// related_changes.h: writes that belong to an apply without being changes of
// its dataset: what a save changes in other tables (stock of the products
// sold, a summary record, a customer's blank defaults). A provider's
// related-changes handler adds them while the apply is planned; they are
// found, locked, read again, written, journalled and undone together with
// the dataset's own changes (apply_plan.h), so the tables never show one
// without the other.
// Invariants: a record handed to a handler is locked and as it is stored
// now (another station's change is seen, and none can follow until the
// apply ends); values set are only written if the whole apply succeeds.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backoffice/data/field_value.h"

namespace backoffice::data {

class TableCursor;

// One record of a related table during the apply: its stored values, and
// the values the handler sets.
class RelatedRecord {
 public:
  virtual ~RelatedRecord() = default;
  // The stored value (the field's natural type: text, currency, date).
  virtual FieldValue value(std::string_view field) const = 0;
  // Set to be written; a value the field cannot hold throws DataError.
  virtual void set(std::string_view field, const FieldValue& value) = 0;
};

// Field name and value pairs that find a record by exact match.
using RelatedKey = std::vector<std::pair<std::string, FieldValue>>;

class RelatedChanges {
 public:
  virtual ~RelatedChanges() = default;
  // Locks the live record of `table` with `key` until the apply ends (read
  // what belongs to it with the table's cursors). False when there is none.
  virtual bool lock(TableCursor& table, const RelatedKey& key) = 0;
  // Hands the live record with `key` to `change`. False (nothing called)
  // when there is none. A record handed twice in one apply shows its stored
  // values both times; the values set are merged.
  virtual bool edit(TableCursor& table, const RelatedKey& key, const std::function<void(RelatedRecord&)>& change) = 0;
  // A new record of `table`, blank, filled by `fill`.
  virtual void append(TableCursor& table, const std::function<void(RelatedRecord&)>& fill) = 0;
  // Deletes the live record with `key`; false when there is none.
  virtual bool remove(TableCursor& table, const RelatedKey& key) = 0;
};

}  // namespace backoffice::data
