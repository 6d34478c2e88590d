// date.h: the engine's date service over 8-character CCYYMMDD texts.
// Day numbers are Julian Day Numbers (2000-01-01 = 2451545), the form the
// index stores for date keys; the proleptic Gregorian calendar is used for
// every year from 1 to 9999.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::date {

inline constexpr std::int32_t kJulianDay20000101 = 2451545;

// True for an 8-digit CCYYMMDD text naming a real calendar day (year 1..9999).
bool isValid(std::string_view ccyymmdd);
// Julian day number of a valid CCYYMMDD text; 0 for a blank text; -1 for an
// invalid one.
std::int32_t dayNumber(std::string_view ccyymmdd);
// CCYYMMDD text of a Julian day number; 8 blanks for day numbers below 1.
std::string fromDayNumber(std::int32_t julianDay);
// Day of the week of a valid date: 1 = Sunday ... 7 = Saturday; 0 if invalid.
int weekday(std::string_view ccyymmdd);
// Today's date on the local clock, as CCYYMMDD.
std::string today();
bool isLeapYear(int year);
int daysInMonth(int year, int month);

}  // namespace engine::date
