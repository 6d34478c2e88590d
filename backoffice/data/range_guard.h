// range_guard.h: RangeGuard clears a cursor's range when a walk over it
// ends, however it ends (a failed read included), so that the cursor never
// stays limited to what one walk looked at.
#pragma once

#include "backoffice/data/table_cursor.h"

namespace backoffice::data {

class RangeGuard {
 public:
  explicit RangeGuard(TableCursor& cursor) : m_cursor(cursor) {}
  ~RangeGuard() {
    try {
      if (m_cursor.hasRange()) m_cursor.cancelRange();
    } catch (const std::exception&) {
      // Deliberately ignored: the walk's own error is the one reported, and
      // the next setRange replaces the range anyway.
    }
  }
  RangeGuard(const RangeGuard&) = delete;
  RangeGuard& operator=(const RangeGuard&) = delete;

 private:
  TableCursor& m_cursor;
};

}  // namespace backoffice::data
