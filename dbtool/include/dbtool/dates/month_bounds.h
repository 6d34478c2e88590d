// month_bounds.h: the first and last day of a calendar month.
#pragma once

#include <string>

namespace dbtool::dates {

struct MonthBounds {
  std::string firstDay;  // CCYYMMDD, day 01
  std::string lastDay;   // CCYYMMDD
};

// The bounds of `month` (1..12) of Gregorian `year` (1..9999), as the
// engine's date service counts days; both 8 blanks for a month or year
// outside those ranges.
MonthBounds monthBounds(int year, int month);

}  // namespace dbtool::dates
