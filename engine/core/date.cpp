// date.cpp: the engine's date service (see engine/date.h).
#include "engine/date.h"

#include <cstdio>
#include <ctime>

namespace engine::date {

namespace {

// Accepts exactly eight ASCII digits as CCYYMMDD: "19991231" gives y=1999, m=12, d=31. Range
// checks are left to isValid.
bool parseDigits(std::string_view s, int& y, int& m, int& d) {
  if (s.size() != 8) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  y = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
  m = (s[4] - '0') * 10 + (s[5] - '0');
  d = (s[6] - '0') * 10 + (s[7] - '0');
  return true;
}

// True for an empty view too, so an empty field or one of only spaces and NULs counts as blank.
bool isBlank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\0') return false;
  return true;
}

// Days from civil (proleptic Gregorian) to a Julian day number.
std::int32_t civilToJulian(int y, int m, int d) {
  // January and February count as months 13 and 14 of the year before, so a leap day ends the
  // counted year and doy counts from 1 March.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t daysSince1970 = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
  // 19700101 traces to era 4, yoe 369, doy 306, doe 135080, so daysSince1970 is 0 and the result
  // is 2440588.
  return static_cast<std::int32_t>(daysSince1970 + 2440588);
}

}  // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValid(std::string_view s) {
  int y = 0, m = 0, d = 0;
  if (!parseDigits(s, y, m, d)) return false;
  return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

std::int32_t dayNumber(std::string_view s) {
  // Blank gives 0 and an invalid date -1, so callers can tell no date from a bad one; both are
  // below any real day number.
  if (isBlank(s)) return 0;
  if (!isValid(s)) return -1;
  int y = 0, m = 0, d = 0;
  parseDigits(s, y, m, d);
  return civilToJulian(y, m, d);
}

std::string fromDayNumber(std::int32_t julianDay) {
  // Numbers below 1, and years that come out outside 1..9999, give eight spaces, the blank date.
  if (julianDay < 1) return std::string(8, ' ');
  std::int64_t z = static_cast<std::int64_t>(julianDay) - 2440588 + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y += m <= 2;
  if (y < 1 || y > 9999) return std::string(8, ' ');
  char buf[32];  // room for any int, although y, m and d are in range here
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", static_cast<int>(y), m, d);
  return std::string(buf, 8);
}

int weekday(std::string_view s) {
  std::int32_t j = dayNumber(s);
  // Blank (0) and invalid (-1) dates both give 0. Day 2440588 gives (2440589 % 7) + 1 = 5, a
  // Thursday.
  if (j <= 0) return 0;
  // Julian day 0 was a Monday; shift so that Sunday = 1.
  return static_cast<int>((j + 1) % 7) + 1;
}

std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm local {};
  // localtime_r fills the caller's own tm, so concurrent calls do not share a static buffer.
  localtime_r(&now, &local);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return std::string(buf, 8);
}

}  // namespace engine::date
