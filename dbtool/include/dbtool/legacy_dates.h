// legacy_dates.h: the exported date functions and classes under their
// historical names. Each forwards to dbtool/dates/*.h; new code calls those.
//
// Forms (see dbtool/dates/roc_calendar.h): stored CCYYMMDD; YY/MM/DD with
// the two-digit year of the Republic-of-China calendar (year - 1911) on Big5
// systems and year - 2000 on GBK systems; YYY/MM/DD (three-digit ROC year on
// every system); CCYY/MM/DD; MM/DD/CCYY. Today's date comes from the system
// clock through the engine's date service. The free functions keep one
// static result buffer of 256 bytes (tra_day1, to_date); passing that buffer
// back in is reported as an internal fault and the call goes on with a copy.
#pragma once

#include <string>
#include <string_view>

#include "dbtool/objects/date4.h"

// 1 valid, -1 invalid, 0 blank. The year is read without a century flag.
int chk_day(int beforeEra, const char* yymmdd);
int chk_day3(const char* yyymmdd);
// 0 valid or blank, -1 invalid.
int chk_eday(const char* ccyySlashMmSlashDd);
// MM/DD/CCYY to YY/MM/DD with the ROC year on every system (static buffer).
char* tra_day1(const char* mmSlashDdSlashCcyy);
// The engine's day number of YY/MM/DD (0 for a blank date, -1 for an
// invalid one).
double days(int beforeEra, const char* yymmdd);
// YY/MM/DD (ROC) of an engine day number (static buffer); blanks below 1.
char* to_date(double dayNumber);
// Age in years of a YY/MM/DD birth date: 1 + whole 365-day periods up to
// today; 0 for a blank or invalid date.
int get_age(const char* yymmdd);
// Weekday 0 (Sunday) .. 6 (Saturday) of YY/MM/DD: (day number + 1) mod 7.
// A blank date gives 1 and an invalid one 0 (the engine's day numbers 0 and
// -1 taken through the same formula).
int get_wek(const char* yymmdd);

// The engine's date (Date4, which holds the CCYYMMDD text) with the display
// flags of its two-digit year. The format calls set the flags from the stored
// year; cAssign takes them from the caller (normally those of the last
// display). The format calls return the display text, valid until the next
// format call on the same object. Date4's assign(ccyymmdd) and ptr() set and
// read the stored text.
class Cdate : public Date4 {
 public:
  Cdate();

  // YY/MM/DD (8 characters); sets the flags.
  char* cFormat();
  // YYY/MM/DD (9 characters).
  char* cFormat3();
  // The date laid out by `picture` over the template "CYY/MM/DDA" (C hundreds
  // digit of the ROC year, YY its last two digits, A the year code); at most 8
  // characters: a longer picture is cut and reported as an internal fault.
  char* cFormat(const char* picture);
  // Sets the date from YY/MM/DD with the caller's flags. Passing the object's
  // own work text is reported as "dat_c==tmp1".
  void cAssign(const char* yymmdd, int centuryFlag, int beforeEraFlag);
  void cAssignPic3(const char* yyymmdd);
  // Sets the date from `text` read through an engine picture; `centuryMode`
  // moves years below 2000 into 2000..2099 and is switched on by a year of
  // 2000 or later.
  void eAssign(const char* text, const char* picture, int& centuryMode);
  void eAssignPic(const char* ccyySlashMmSlashDd);
  // The weekday as one Chinese character, or two blanks.
  char* getWek();

  int beforeEraFlag() const { return m_beforeEra; }
  int centuryFlag() const { return m_century; }
  int after1999Flag() const { return m_after1999; }

 private:
  std::string_view stored() const;
  void store(const std::string& ccyymmdd);
  char* display(const std::string& text);

  int m_beforeEra;
  int m_century;
  int m_after1999;
  char m_work[10];
  char m_display[10];
  char m_weekday[4];
};

// First and last day of a month. The year arguments are two-digit ROC years
// (YY + 1911), whatever the code page.
class YmLast {
 public:
  YmLast();
  void cAssign(int yy, int mm);
  void cAssignDate(const char* yymmdd);
  void assignDate(const char* ccyymmdd);
  // half 1: January of the year, anything else: December.
  void assignYear(int yy, int half);
  // CCYYMMDD; blanks for a month that does not exist.
  char* getOne();
  char* getLas();
  // YY/MM/DD: the first day as YY "/" MM "/01" with YY as given, the last day
  // as Cdate::cFormat shows it.
  char* cGetOne();
  char* cGetLas();

 private:
  int m_yy;
  int m_month;
  char m_first[9];
  char m_last[9];
  char m_cFirst[16];
  char m_cLast[10];
};

// A count of days as "YY 年MM 月DD 日".
class turDays00 {
 public:
  turDays00();
  void assignDay(long dayCount);
  void process();
  char* getStr();

 private:
  long m_days;
  char m_text[48];
};

// A count of seconds as "hh時mm分ss秒" (shorter below an hour or a minute).
class turTime00 {
 public:
  explicit turTime00(long seconds = 0);
  void assignSec(long seconds);
  void process();
  char* getStr();

 private:
  long m_seconds;
  char m_text[48];
};
