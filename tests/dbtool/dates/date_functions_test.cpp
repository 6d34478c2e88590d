// date_functions_test.cpp: the free date functions: checks of typed dates,
// conversions through the static result buffer, day numbers, weekdays and
// ages against today's date from the system clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dbtool/legacy_dates.h"
#include "dbtool/text/internal_fault_recorder.h"
#include "engine/date.h"

namespace {

using dbtooltest::InternalFaultRecorder;

struct CheckCase {
  int (*check)(const char*);
  const char* text;
  int result;
};

TEST(DateFunctions, ChecksOfTypedDates) {
  InternalFaultRecorder faults;
  const auto day0 = [](const char* t) { return chk_day(0, t); };
  const auto day1 = [](const char* t) { return chk_day(1, t); };
  const CheckCase cases[] = {
      {day0, "99/02/28", 1},       {day0, "99/02/30", -1},
      {day0, "88/02/29", -1},      {day0, "89/02/29", 1},
      {day0, "99/13/01", -1},      {day0, "ab/01/01", -1},
      {day0, "        ", 0},       {day0, "", 0},
      {day1, "11/01/01", 1},       {chk_day3, "113/02/29", 1},
      {chk_day3, "113/02/30", -1}, {chk_day3, "   /  /  ", 0},
      {chk_eday, "2010/01/17", 0}, {chk_eday, "2010/13/01", -1},
      {chk_eday, "          ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.check(c.text), c.result);
  }
}

TEST(DateFunctions, ConversionsThroughTheResultBuffer) {
  InternalFaultRecorder faults;
  EXPECT_STREQ(tra_day1("01/17/2010"), "99/01/17");
  EXPECT_STREQ(tra_day1("03/15/2021"), "10/03/15");
  EXPECT_STREQ(tra_day1("          "), "        ");
  EXPECT_EQ(days(0, "89/01/01"), engine::date::kJulianDay20000101);
  EXPECT_EQ(days(0, "99/01/18") - days(0, "99/01/17"), 1);
  EXPECT_EQ(days(0, "        "), 0);
  EXPECT_STREQ(to_date(engine::date::kJulianDay20000101), "89/01/01");
  EXPECT_STREQ(to_date(0), "        ");
  faults.expectNoFault();

  // The buffer handed back in: reported, and the answer is still right.
  EXPECT_EQ(days(0, to_date(engine::date::kJulianDay20000101 + 10)), engine::date::kJulianDay20000101 + 10);
  faults.expectOneFault("dat_c==string1", "..\\P0traday", 74);
  tra_day1(to_date(engine::date::kJulianDay20000101));
  faults.expectOneFault("strx==string1", "..\\P0traday", 25);
}

TEST(DateFunctions, WeekdayFromTheDayNumber) {
  InternalFaultRecorder faults;
  EXPECT_EQ(get_wek("99/01/17"), 0);  // a Sunday
  EXPECT_EQ(get_wek("99/01/18"), 1);
  EXPECT_EQ(get_wek("99/01/23"), 6);
  EXPECT_EQ(get_wek("        "), 1);  // day number 0
  EXPECT_EQ(get_wek("99/02/30"), 0);  // day number -1
}

// The two-digit form of a day `back` days before today, on a GBK system
// (year - 2000), which can show the current century.
std::string gbkDateDaysAgo(int back) {
  const std::string stored = engine::date::fromDayNumber(engine::date::dayNumber(engine::date::today()) - back);
  return stored.substr(2, 2) + "/" + stored.substr(4, 2) + "/" + stored.substr(6, 2);
}

TEST(DateFunctions, AgeCountsFromToday) {
  InternalFaultRecorder faults(936);
  EXPECT_EQ(get_age(gbkDateDaysAgo(365).c_str()), 2);
  EXPECT_EQ(get_age(gbkDateDaysAgo(364).c_str()), 1);
  EXPECT_EQ(get_age(gbkDateDaysAgo(0).c_str()), 1);
  EXPECT_EQ(get_age(gbkDateDaysAgo(730).c_str()), 3);
  EXPECT_EQ(get_age("        "), 0);
  EXPECT_EQ(get_age("01/02/30"), 0);
}

TEST(DateFunctions, AgeOnABig5SystemReadsTheEraYear) {
  InternalFaultRecorder faults(950);
  const long today = engine::date::dayNumber(engine::date::today());
  const long born = engine::date::dayNumber("19450815");
  EXPECT_EQ(get_age("34/08/15"), 1 + (today - born) / 365);
}

}  // namespace
