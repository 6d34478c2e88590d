// calendar_text.cpp: see dbtool/dates/calendar_text.h. The characters are
// written in UTF-8 here and converted once per call to the active code page.
#include "dbtool/dates/calendar_text.h"

#include <cstdio>

#include "dbtool/code_page.h"

namespace dbtool::dates {

namespace {

std::string twoDigits(long value) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02ld", value);
  return buf;
}

// Floor division, so that a birth date in the future gives a smaller age.
long floorDiv(long a, long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

std::string weekdayCharacter(int engineWeekday) {
  static constexpr const char* kNames[] = {"日", "一", "二", "三", "四", "五", "六"};
  if (engineWeekday < 1 || engineWeekday > 7) return "  ";
  return fromUtf8(kNames[engineWeekday - 1]);
}

std::string daysAsYearsMonthsDays(long days) {
  const long years = days / 365;
  const long months = days % 365 / 30;
  const long rest = days % 365 % 30;
  return twoDigits(years) + fromUtf8(" 年") + twoDigits(months) + fromUtf8(" 月") + twoDigits(rest) + fromUtf8(" 日");
}

std::string secondsAsClockText(long seconds) {
  const std::string hour = twin("時", "时");
  const std::string minute = twin("分", "分");
  const std::string second = twin("秒", "秒");
  const long h = seconds / 3600;
  const long m = seconds / 60 % 60;
  const long s = seconds % 60;
  if (seconds >= 3600) return twoDigits(h) + hour + twoDigits(m) + minute + twoDigits(s) + second;
  if (seconds >= 60) return twoDigits(m) + minute + twoDigits(s) + second;
  return twoDigits(s) + second;
}

int ageInYears(long birthDay, long today) { return static_cast<int>(1 + floorDiv(today - birthDay, 365)); }

}  // namespace dbtool::dates
