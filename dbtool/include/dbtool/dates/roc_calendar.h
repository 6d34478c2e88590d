// roc_calendar.h: the date forms users read and type, and their conversion
// to and from the stored form CCYYMMDD.
//   YY/MM/DD    two-digit year: Republic-of-China year (year - 1911) on Big5
//               systems, year - 2000 on GBK systems, with the flags below
//   YYY/MM/DD   three-digit ROC year, zero-filled, on every system
//   CCYY/MM/DD  Gregorian with separators
//   MM/DD/CCYY  Gregorian, month first
// Invariants: a date is blank when its first character is a blank (or it is
// empty) and converts to blanks of the target form's length; a stored date
// whose day is "00" displays as blanks. Month and day are copied as they
// are; only the year is computed, so a typed text that is not a date gives a
// stored text that the engine's date service finds invalid. Two-digit
// display years are always two digits (the hundreds are dropped).
#pragma once

#include <string>
#include <string_view>

namespace dbtool::dates {

inline constexpr int kRocYearOffset = 1911;
inline constexpr int kGbkYearOffset = 2000;

// Which year the two-digit form counts from.
enum class TwoDigitEra { Roc, Year2000 };
// Year2000 on a GBK system (code page 936), Roc otherwise.
TwoDigitEra twoDigitEraFor(int codePage);

struct YearFlags {
  bool beforeEra = false;  // the year lies before the era the two digits count from
  bool century = false;    // the era year is 100 or more; the two digits show it minus 100
  bool after1999 = false;  // the Gregorian year is above 1999
};

struct TwoDigitDate {
  std::string text;  // YY/MM/DD, or 8 blanks
  YearFlags flags;   // unset for a blank result
};

bool isBlankDate(std::string_view text);

// Stored CCYYMMDD to YY/MM/DD. Before the era the two digits show
// (era start - year): 1900 shows as 11 with beforeEra set on a Roc system.
TwoDigitDate twoDigitFromStored(std::string_view ccyymmdd, TwoDigitEra era);
// YY/MM/DD to stored. Roc: before the era year = 1912 - YY (so display and
// typing of years before the era differ by one), else YY + 1911, plus 100
// with `century`. Year2000: YY + 2000 whatever the flags.
std::string storedFromTwoDigit(std::string_view yymmdd, TwoDigitEra era, bool century, bool beforeEra);

// Stored to YYY/MM/DD (year - 1911 as three digits; "-NN" before the era).
std::string threeDigitFromStored(std::string_view ccyymmdd);
// YYY/MM/DD to stored; a text starting with three blanks is blank.
std::string storedFromThreeDigit(std::string_view yyymmdd);
bool isBlankThreeDigit(std::string_view yyymmdd);

// CCYY/MM/DD and MM/DD/CCYY to stored, and stored to MM/DD/CCYY.
std::string storedFromSlashed(std::string_view ccyySlashMmSlashDd);
std::string storedFromMonthFirst(std::string_view mmSlashDdSlashCcyy);
std::string monthFirstFromStored(std::string_view ccyymmdd);

// The one-character year code: "!" before 1991, otherwise k = year - 1991
// as "0".."9" then "A".."Z". On a Roc system k runs modulo 36 past 35
// (2027 is "0" again); on a Year2000 system it goes on past "Z" through the
// printable ASCII characters and gives "?" beyond "~".
char yearCode(int year, TwoDigitEra era);

// Valid when the engine gives the stored text a day number that is not
// negative.
bool isValidStored(std::string_view ccyymmdd);

// Checks of typed dates. The values are the legacy chk_day results: never
// renumber.
enum class DateCheck { Invalid = -1, Blank = 0, Valid = 1 };
// YY/MM/DD as storedFromTwoDigit reads it without the century flag.
DateCheck checkTwoDigit(std::string_view yymmdd, TwoDigitEra era, bool beforeEra);
DateCheck checkThreeDigit(std::string_view yyymmdd);
DateCheck checkSlashed(std::string_view ccyySlashMmSlashDd);

// The Gregorian year of a stored text, or -1 when its first four characters
// are not digits.
int yearOfStored(std::string_view ccyymmdd);

}  // namespace dbtool::dates
