// date4.h: Date4, a date held as the 8-character text CCYYMMDD (8 blanks for
// no date), with day arithmetic over Julian day numbers (the engine's date
// service: 2000-01-01 is day 2451545; a blank date is day 0).
// Pictures (format, picture assignment): a run of C gives century digits, a
// run of Y the year's last digits (more than two Y: the whole year), a run of
// one or two M the month's digits (more than two M: the month's English name
// cut to the run), a run of D the day's digits; every other character is
// copied. A picture without C takes the current century.
#pragma once

#include <string>

#include "dbtool/objects/str4.h"

class Date4 : public Str4 {
 public:
  Date4();
  explicit Date4(const char* ccyymmdd);
  Date4(const char* text, const char* picture);
  explicit Date4(long dayNumber);
  Date4(const Date4& other);
  Date4& operator=(const Date4& other);

  char* ptr() override { return m_bytes; }
  const char* ptr() const override { return m_bytes; }
  unsigned len() const override { return 8; }

  using Str4::assign;
  void assign(long dayNumber);
  void assign(const char* text, const char* picture);

  long dayNumber() const;
  explicit operator long() const { return dayNumber(); }
  int year() const;
  int month() const;
  int day() const;
  // 1 = Sunday ... 7 = Saturday; 0 for no valid date.
  int dow() const;
  const char* cdow() const;
  const char* cmonth() const;
  // The date in `picture` (default "CCYYMMDD"); held until the next call.
  const char* format(const char* picture = nullptr);
  int isLeap() const;
  void today();

  Date4& operator+=(long days);
  Date4& operator-=(long days);
  Date4& operator++() { return *this += 1; }
  Date4& operator--() { return *this -= 1; }
  Date4 operator+(long days) const;
  Date4 operator-(long days) const;
  long operator-(const Date4& other) const { return dayNumber() - other.dayNumber(); }

 private:
  char m_bytes[9];
  std::string m_formatted;
};
