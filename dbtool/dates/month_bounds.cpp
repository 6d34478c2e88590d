// month_bounds.cpp: see dbtool/dates/month_bounds.h.
#include "dbtool/dates/month_bounds.h"

#include <cstdio>

#include "engine/date.h"

namespace dbtool::dates {

MonthBounds monthBounds(int year, int month) {
  // Out-of-range input gives two blank dates, which the date forms treat as blank.
  if (year < 1 || year > 9999 || month < 1 || month > 12) return {std::string(8, ' '), std::string(8, ' ')};
  char first[16];
  char last[16];
  std::snprintf(first, sizeof first, "%04d%02d01", year, month);
  // Only the day count comes from the engine; year 2023 and month 4 give first "20230401".
  std::snprintf(last, sizeof last, "%04d%02d%02d", year, month, engine::date::daysInMonth(year, month));
  return {first, last};
}

}  // namespace dbtool::dates
