// ym_last.cpp: month bounds YmLast (see dbtool/legacy_dates.h).
// Invariants: m_first and m_last hold 8 characters (CCYYMMDD or blanks) for
// the month last assigned; m_yy is the two-digit ROC year as given.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "dbtool/code_page.h"
#include "dbtool/dates/month_bounds.h"
#include "dbtool/dates/roc_calendar.h"
#include "dbtool/legacy_dates.h"
#include "text/result_buffer.h"

namespace {

// The number in characters [from, from + count) of `text`, 0 when absent.
int numberAt(const char* text, std::size_t from, std::size_t count) {
  if (text == nullptr || std::strlen(text) < from) return 0;
  return std::atoi(std::string(text + from, strnlen(text + from, count)).c_str());
}

}  // namespace

YmLast::YmLast() : m_yy(0), m_month(0), m_first{}, m_last{}, m_cFirst{}, m_cLast{} { cAssign(0, 0); }

void YmLast::cAssign(int yy, int mm) {
  m_yy = yy;
  m_month = mm;
  const dbtool::dates::MonthBounds bounds = dbtool::dates::monthBounds(yy + dbtool::dates::kRocYearOffset, mm);
  std::snprintf(m_first, sizeof m_first, "%s", bounds.firstDay.c_str());
  std::snprintf(m_last, sizeof m_last, "%s", bounds.lastDay.c_str());
}

void YmLast::cAssignDate(const char* yymmdd) { cAssign(numberAt(yymmdd, 0, 2), numberAt(yymmdd, 3, 2)); }

void YmLast::assignDate(const char* ccyymmdd) {
  cAssign(numberAt(ccyymmdd, 0, 4) - dbtool::dates::kRocYearOffset, numberAt(ccyymmdd, 4, 2));
}

void YmLast::assignYear(int yy, int half) { cAssign(yy, half == 1 ? 1 : 12); }

char* YmLast::getOne() { return m_first; }

char* YmLast::getLas() { return m_last; }

char* YmLast::cGetOne() {
  if (m_first[0] == ' ') {
    std::snprintf(m_cFirst, sizeof m_cFirst, "%8s", "");
  } else {
    std::snprintf(m_cFirst, sizeof m_cFirst, "%02d/%02d/01", m_yy, m_month);
  }
  return m_cFirst;
}

char* YmLast::cGetLas() {
  const auto shown = dbtool::dates::twoDigitFromStored(m_last, dbtool::dates::twoDigitEraFor(dbtool::activeCodePage()));
  dbtool::text::detail::storeResult(m_cLast, sizeof m_cLast, shown.text, {});
  return m_cLast;
}
