// cursor_numbers.h: a numeric field of a cursor's current record read as
// the office counts it: an amount in currency arithmetic (four decimals), a
// count as a whole number (rounded).
#pragma once

#include <string_view>

#include "backoffice/data/currency.h"
#include "backoffice/data/table_cursor.h"

namespace backoffice::data {

inline Currency currencyOf(const TableCursor& cursor, std::string_view field) {
  return Currency::fromDouble(cursor.fieldNumber(field));
}

inline int wholeNumberOf(const TableCursor& cursor, std::string_view field) {
  return static_cast<int>(currencyOf(cursor, field).roundedToInteger());
}

}  // namespace backoffice::data
