// table_cursor.h: positioning of an open table that steps over records
// marked deleted, and seeks that match a key as a prefix of the selected
// tag's key. The cursor keeps no state of its own: it works on the table's
// current record and selected tag.
#pragma once

#include <string_view>

#include "engine/status.h"
#include "engine/table.h"

namespace dbtool {

enum class SeekOutcome { Found, PositionedAfter, EndOfFile };

class TableCursor {
 public:
  explicit TableCursor(engine::Table& table) : m_table(table) {}

  // First record of the order, then forward over deleted records; when that
  // reaches the end it steps back one, so a table whose records are all
  // deleted stands on its last record.
  engine::Status topLive();
  // Last record, then backwards over deleted records (stops at the first).
  engine::Status bottomLive();
  // Moves `count` records, then on over deleted records in the same
  // direction; stops at either end. The first failing step is returned.
  engine::Status skipLive(long count);
  // Forward over deleted records from the current one (to end of file).
  engine::Status skipDeletedForward();

  // Seeks `key` on the selected tag and steps over deleted records. Found
  // when the record reached has a key beginning with `key`, PositionedAfter
  // when it has another key, EndOfFile when none follows. Without a selected
  // tag: InvalidArgument (-100).
  engine::Result<SeekOutcome> seekPrefix(std::string_view key);
  // Whether the current record's key under the selected tag begins with
  // `prefix` (false at end of file or without a tag).
  bool currentKeyStartsWith(std::string_view prefix) const;

 private:
  engine::Table& m_table;
};

}  // namespace dbtool
