// legacy_dates.cpp: the exported date functions and the duration texts
// turDays00 and turTime00 (see dbtool/legacy_dates.h).
#include "dbtool/legacy_dates.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "dbtool/code_page.h"
#include "dbtool/dates/calendar_text.h"
#include "dbtool/dates/roc_calendar.h"
#include "dbtool/legacy_report.h"
#include "engine/date.h"
#include "text/result_buffer.h"

namespace {

namespace dates = dbtool::dates;
using dbtool::text::detail::storeResult;

// The free functions' result buffer (256 bytes, as callers expect).
char g_dayText[256];

// Source name and lines the fault report shows; users quote them.
constexpr const char* kSource = "..\\P0traday";
constexpr unsigned kMonthFirstInputLine = 25;
constexpr unsigned kTwoDigitInputLine = 74;

std::string_view view(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

dates::TwoDigitEra activeEra() { return dates::twoDigitEraFor(dbtool::activeCodePage()); }

// The stored form of a typed YY/MM/DD on the way to a day number; the input
// must not be the functions' own result buffer.
std::string storedOfTyped(int beforeEra, const char* yymmdd) {
  if (yymmdd == g_dayText) dbtool::internalFault("dat_c==string1", kSource, kTwoDigitInputLine);
  return dates::storedFromTwoDigit(view(yymmdd), activeEra(), false, beforeEra != 0);
}

// MM/DD/CCYY to the ROC YY/MM/DD (the two digits of year - 1911, the
// hundreds dropped), 8 blanks for a blank date or a day "00".
std::string rocOfMonthFirst(std::string_view mmddccyy) {
  return dates::twoDigitFromStored(dates::storedFromMonthFirst(mmddccyy), dates::TwoDigitEra::Roc).text;
}

}  // namespace

int chk_day(int beforeEra, const char* yymmdd) {
  return static_cast<int>(dates::checkTwoDigit(view(yymmdd), activeEra(), beforeEra != 0));
}

int chk_day3(const char* yyymmdd) { return static_cast<int>(dates::checkThreeDigit(view(yyymmdd))); }

int chk_eday(const char* ccyySlashMmSlashDd) {
  return dates::checkSlashed(view(ccyySlashMmSlashDd)) == dates::DateCheck::Invalid ? -1 : 0;
}

char* tra_day1(const char* mmSlashDdSlashCcyy) {
  if (mmSlashDdSlashCcyy == g_dayText) dbtool::internalFault("strx==string1", kSource, kMonthFirstInputLine);
  return storeResult(g_dayText, sizeof g_dayText, rocOfMonthFirst(view(mmSlashDdSlashCcyy)), {});
}

double days(int beforeEra, const char* yymmdd) { return engine::date::dayNumber(storedOfTyped(beforeEra, yymmdd)); }

char* to_date(double dayNumber) {
  // Day numbers beyond the engine's range give a blank date.
  const double whole = std::floor(dayNumber);
  const std::int32_t day = whole >= 1 && whole <= 5373484 ? static_cast<std::int32_t>(whole) : 0;
  const std::string monthFirst = dates::monthFirstFromStored(engine::date::fromDayNumber(day));
  return storeResult(g_dayText, sizeof g_dayText, rocOfMonthFirst(monthFirst), {});
}

int get_age(const char* yymmdd) {
  const std::int32_t birth = engine::date::dayNumber(storedOfTyped(0, yymmdd));
  if (birth <= 0) return 0;
  return dates::ageInYears(birth, engine::date::dayNumber(engine::date::today()));
}

int get_wek(const char* yymmdd) {
  const std::int32_t day = engine::date::dayNumber(storedOfTyped(0, yymmdd));
  return static_cast<int>(((day + 1) % 7 + 7) % 7);
}

turDays00::turDays00() : m_days(0), m_text{} {}

void turDays00::assignDay(long dayCount) { m_days = dayCount; }

void turDays00::process() { storeResult(m_text, sizeof m_text, dates::daysAsYearsMonthsDays(m_days), {}); }

char* turDays00::getStr() { return m_text; }

turTime00::turTime00(long seconds) : m_seconds(seconds), m_text{} {}

void turTime00::assignSec(long seconds) { m_seconds = seconds; }

void turTime00::process() { storeResult(m_text, sizeof m_text, dates::secondsAsClockText(m_seconds), {}); }

char* turTime00::getStr() { return m_text; }
