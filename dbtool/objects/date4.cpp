// date4.cpp: see dbtool/objects/date4.h.
#include "dbtool/objects/date4.h"

#include <cstring>

#include "engine/date.h"

namespace {

// cdow maps dow 1 to Sunday and 7 to Saturday.
constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// Returns -1 when any of the n characters is not a digit; n of 0 gives 0.
int digitsAt(const char* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return -1;
    v = v * 10 + (p[i] - '0');
  }
  return v;
}

// The last `width` digits of `value`, zero padded.
std::string lastDigits(int value, std::size_t width) {
  // 7 with width 2 gives "07", and 1998 with width 2 gives "98".
  std::string s = std::to_string(value);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s.substr(s.size() - width);
}

}  // namespace

// Eight blanks and a null make the blank date that every invalid input falls back to.
Date4::Date4() { std::memcpy(m_bytes, "        ", 9); }

Date4::Date4(const char* ccyymmdd) : Date4() { Str4::assign(ccyymmdd); }

Date4::Date4(const char* text, const char* picture) : Date4() { assign(text, picture); }

Date4::Date4(long dayNumber) : Date4() { assign(dayNumber); }

// Only the nine date bytes are copied; the format scratch string of the copy starts empty.
Date4::Date4(const Date4& other) : Str4() { std::memcpy(m_bytes, other.m_bytes, 9); }

Date4& Date4::operator=(const Date4& other) {
  std::memcpy(m_bytes, other.m_bytes, 9);
  return *this;
}

void Date4::assign(long dayNumber) {
  const std::string text = engine::date::fromDayNumber(static_cast<std::int32_t>(dayNumber));
  std::memcpy(m_bytes, text.data(), 8);
  m_bytes[8] = '\0';
}

// Each picture letter takes the text character at the same position, and other picture characters
// skip theirs. Four or more Y take the last four as the year. Otherwise the century comes from the
// C characters, or from today when there are none: "12/25/1998" with "MM/DD/CCYY" gives century 19
// and year 98, so 19981225.
void Date4::assign(const char* text, const char* picture) {
  // The date is blanked first, so any rejected input leaves a blank date.
  std::memcpy(m_bytes, "        ", 9);
  if (text == nullptr || picture == nullptr) return;
  const std::size_t textLength = std::strlen(text);
  std::string century, year, month, day;
  for (std::size_t i = 0; picture[i] != '\0' && i < textLength; ++i) {
    switch (picture[i]) {
      case 'C': century += text[i]; break;
      case 'Y': year += text[i]; break;
      case 'M': month += text[i]; break;
      case 'D': day += text[i]; break;
      default: break;
    }
  }
  std::string full;
  if (year.size() >= 4) {
    full = year.substr(year.size() - 4);
  } else {
    if (century.empty()) century = engine::date::today().substr(0, 2);
    full = lastDigits(digitsAt(century.c_str(), static_cast<int>(century.size())), 2) +
           lastDigits(digitsAt(year.c_str(), static_cast<int>(year.size())), 2);
  }
  // A one-digit month or day is zero padded: "3" becomes "03".
  if (month.size() == 1) month.insert(0, "0");
  if (day.size() == 1) day.insert(0, "0");
  const std::string candidate = full + month + day;
  // The bytes are stored only when the engine accepts all eight.
  if (candidate.size() == 8 && engine::date::isValid(candidate)) std::memcpy(m_bytes, candidate.data(), 8);
}

long Date4::dayNumber() const {
  const std::int32_t d = engine::date::dayNumber(std::string_view(m_bytes, 8));
  // A negative engine result means a blank or bad date and becomes 0. A result above 0 is the
  // validity test used by year, month, day, isLeap, format and +=.
  return d < 0 ? 0 : d;
}

int Date4::year() const { return dayNumber() > 0 ? digitsAt(m_bytes, 4) : 0; }
int Date4::month() const { return dayNumber() > 0 ? digitsAt(m_bytes + 4, 2) : 0; }
int Date4::day() const { return dayNumber() > 0 ? digitsAt(m_bytes + 6, 2) : 0; }
// Asks the engine directly, with no validity test first.
int Date4::dow() const { return engine::date::weekday(std::string_view(m_bytes, 8)); }

const char* Date4::cdow() const {
  const int d = dow();
  return d >= 1 && d <= 7 ? kDayNames[d - 1] : "";
}

const char* Date4::cmonth() const {
  const int m = month();
  return m >= 1 && m <= 12 ? kMonthNames[m - 1] : "";
}

// Each run of one picture letter is one piece: C gives the century, Y gives four digits for three
// or more letters and two otherwise, MMM or longer gives the month name cut or padded to the run,
// and other characters are copied. 19980305 with "DD/MM/YY" gives "05/03/98". For a bad date the
// date letters become blanks. The pointer is overwritten by the next call.
const char* Date4::format(const char* picture) {
  if (picture == nullptr) picture = "CCYYMMDD";
  const bool valid = dayNumber() > 0;
  const int y = year();
  m_formatted.clear();
  for (std::size_t i = 0; picture[i] != '\0';) {
    const char c = picture[i];
    std::size_t run = 1;
    while (picture[i + run] == c) ++run;
    i += run;
    std::string piece;
    switch (c) {
      case 'C': piece = lastDigits(y / 100, run); break;
      case 'Y': piece = run > 2 ? lastDigits(y, run) : lastDigits(y % 100, run); break;
      case 'M':
        if (run > 2) {
          piece = cmonth();
          piece.resize(run, ' ');
        } else {
          piece = lastDigits(month(), run);
        }
        break;
      case 'D': piece = lastDigits(day(), run); break;
      default: piece.assign(run, c); break;
    }
    if (!valid && (c == 'C' || c == 'Y' || c == 'M' || c == 'D')) piece.assign(run, ' ');
    m_formatted += piece;
  }
  return m_formatted.c_str();
}

int Date4::isLeap() const { return dayNumber() > 0 && engine::date::isLeapYear(year()) ? 1 : 0; }

void Date4::today() { Str4::assign(engine::date::today().c_str()); }

Date4& Date4::operator+=(long days) {
  // A blank or invalid date is left unchanged.
  if (dayNumber() > 0) assign(dayNumber() + days);
  return *this;
}

Date4& Date4::operator-=(long days) { return *this += -days; }

Date4 Date4::operator+(long days) const {
  Date4 d(*this);
  d += days;
  return d;
}

Date4 Date4::operator-(long days) const {
  Date4 d(*this);
  d -= days;
  return d;
}
