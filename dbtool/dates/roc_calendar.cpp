// roc_calendar.cpp: date forms (see dbtool/dates/roc_calendar.h).
#include "dbtool/dates/roc_calendar.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/date.h"

namespace dbtool::dates {

namespace {

// Characters [from, from + count) of `text`, blanks for the missing ones.
std::string field(std::string_view text, std::size_t from, std::size_t count) {
  // field("20240315", 6, 4) gives "15  ": missing characters stay blank, so the result is always
  // count characters long.
  std::string out(count, ' ');
  for (std::size_t i = 0; i < count && from + i < text.size(); ++i) out[i] = text[from + i];
  return out;
}

// A number typed into a field: leading blanks, then digits to the end.
std::optional<int> readNumber(std::string_view digits) {
  std::size_t i = digits.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  int value = 0;
  for (; i < digits.size(); ++i) {
    const char c = digits[i];
    // Leading blanks are skipped, but a trailing blank or any other non-digit fails: " 7" reads 7,
    // while "7 " and "  " give nullopt.
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// CCYY of a computed year; "0000" (never a valid date) when it is unknown or
// outside 1..9999.
std::string yearText(std::optional<int> year) {
  // The four characters keep the stored text 8 long, so month and day still land in their places.
  if (!year || *year < 1 || *year > 9999) return "0000";
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04d", *year);
  return buf;
}

std::string twoDigits(int value) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02d", value % 100);
  return buf;
}

int eraStart(TwoDigitEra era) { return era == TwoDigitEra::Roc ? kRocYearOffset : kGbkYearOffset; }

}  // namespace

// Only 936 selects Year2000; 950 and every other code page give Roc.
TwoDigitEra twoDigitEraFor(int codePage) { return codePage == 936 ? TwoDigitEra::Year2000 : TwoDigitEra::Roc; }

bool isBlankDate(std::string_view text) { return text.empty() || text[0] == ' '; }

int yearOfStored(std::string_view ccyymmdd) {
  const std::string digits = field(ccyymmdd, 0, 4);
  // A text shorter than four characters is padded with blanks by field and so gives -1.
  if (digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::atoi(digits.c_str());
}

TwoDigitDate twoDigitFromStored(std::string_view ccyymmdd, TwoDigitEra era) {
  TwoDigitDate out{std::string(8, ' '), {}};
  const int year = yearOfStored(ccyymmdd);
  if (isBlankDate(ccyymmdd) || field(ccyymmdd, 6, 2) == "00" || year < 0) return out;
  // On Roc, 2024 gives 113, sets century and shows 13; 1900 gives -11, sets beforeEra and shows
  // 11.
  int shown = year - eraStart(era);
  if (shown < 0) {
    out.flags.beforeEra = true;
    shown = eraStart(era) - year;
  } else if (shown >= 100) {
    out.flags.century = true;
    shown -= 100;
  }
  // Set from the Gregorian year alone, whichever era is active.
  out.flags.after1999 = year > 1999;
  out.text = twoDigits(shown) + "/" + field(ccyymmdd, 4, 2) + "/" + field(ccyymmdd, 6, 2);
  return out;
}

std::string storedFromTwoDigit(std::string_view yymmdd, TwoDigitEra era, bool century, bool beforeEra) {
  if (isBlankDate(yymmdd)) return std::string(8, ' ');
  // An unreadable year such as "ab" leaves year empty, giving "0000" plus the typed month and day.
  std::optional<int> year = readNumber(field(yymmdd, 0, 2));
  if (year) {
    // For "13/03/15", Roc gives 2024 with century and 1924 without it; with beforeEra it gives
    // 1912 - 13 = 1899.
    if (era == TwoDigitEra::Year2000)
      *year += kGbkYearOffset;
    else if (beforeEra)
      *year = kRocYearOffset + 1 - *year;
    else
      *year += kRocYearOffset + (century ? 100 : 0);
  }
  // Month is read at positions 3..4 and day at 6..7, copied unchecked.
  return yearText(year) + field(yymmdd, 3, 2) + field(yymmdd, 6, 2);
}

std::string threeDigitFromStored(std::string_view ccyymmdd) {
  const int year = yearOfStored(ccyymmdd);
  if (isBlankDate(ccyymmdd) || field(ccyymmdd, 6, 2) == "00" || year < 0) return std::string(9, ' ');
  const int roc = year - kRocYearOffset;
  char buf[8];
  // 2024 gives "113/03/15", 1900 gives "-11/..", and a ROC year of 1000 or more keeps its last
  // three digits.
  if (roc < 0)
    std::snprintf(buf, sizeof buf, "-%02d", -roc % 100);
  else
    std::snprintf(buf, sizeof buf, "%03d", roc % 1000);
  return std::string(buf) + "/" + field(ccyymmdd, 4, 2) + "/" + field(ccyymmdd, 6, 2);
}

bool isBlankThreeDigit(std::string_view yyymmdd) { return yyymmdd.empty() || field(yyymmdd, 0, 3) == "   "; }

std::string storedFromThreeDigit(std::string_view yyymmdd) {
  if (isBlankThreeDigit(yyymmdd)) return std::string(8, ' ');
  const std::string yyy = field(yyymmdd, 0, 3);
  std::optional<int> year;
  if (yyy[0] == '-') {
    // Before the era the sign makes the year exact: "-11" gives 1900, the year that
    // threeDigitFromStored shows as "-11".
    if (auto v = readNumber(yyy.substr(1))) year = kRocYearOffset - *v;
  } else if (auto v = readNumber(yyy)) {
    year = *v + kRocYearOffset;
  }
  // Month sits at 4..5 and day at 7..8, after the three-character year and its separator.
  return yearText(year) + field(yyymmdd, 4, 2) + field(yyymmdd, 7, 2);
}

std::string storedFromSlashed(std::string_view text) {
  if (isBlankDate(text)) return std::string(8, ' ');
  // The characters at 4 and 7 are skipped without checking: "2024/03/15" gives "20240315".
  return field(text, 0, 4) + field(text, 5, 2) + field(text, 8, 2);
}

std::string storedFromMonthFirst(std::string_view text) {
  if (isBlankDate(text)) return std::string(8, ' ');
  return field(text, 6, 4) + field(text, 0, 2) + field(text, 3, 2);
}

std::string monthFirstFromStored(std::string_view ccyymmdd) {
  if (isBlankDate(ccyymmdd)) return std::string(10, ' ');
  return field(ccyymmdd, 4, 2) + "/" + field(ccyymmdd, 6, 2) + "/" + field(ccyymmdd, 0, 4);
}

char yearCode(int year, TwoDigitEra era) {
  if (year < 1991) return '!';
  int k = year - 1991;
  // The modulo applies only to Roc, so a Year2000 system goes on from 'A' past 'Z': 2027 gives '['
  // there, and 2063 is the first year to give '?'.
  if (era == TwoDigitEra::Roc && k > 35) k %= 36;
  if (k < 10) return static_cast<char>('0' + k);
  const int code = 'A' + (k - 10);
  return code <= '~' ? static_cast<char>(code) : '?';
}

bool isValidStored(std::string_view ccyymmdd) { return engine::date::dayNumber(ccyymmdd) >= 0; }

DateCheck checkTwoDigit(std::string_view yymmdd, TwoDigitEra era, bool beforeEra) {
  if (isBlankDate(yymmdd)) return DateCheck::Blank;
  // Checked without the century flag, so "13/03/15" on Roc is tested as 1924.
  return isValidStored(storedFromTwoDigit(yymmdd, era, false, beforeEra)) ? DateCheck::Valid : DateCheck::Invalid;
}

DateCheck checkThreeDigit(std::string_view yyymmdd) {
  if (isBlankThreeDigit(yyymmdd)) return DateCheck::Blank;
  return isValidStored(storedFromThreeDigit(yyymmdd)) ? DateCheck::Valid : DateCheck::Invalid;
}

DateCheck checkSlashed(std::string_view text) {
  if (isBlankDate(text)) return DateCheck::Blank;
  return isValidStored(storedFromSlashed(text)) ? DateCheck::Valid : DateCheck::Invalid;
}

}  // namespace dbtool::dates
