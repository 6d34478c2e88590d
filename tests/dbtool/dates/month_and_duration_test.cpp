// month_and_duration_test.cpp: YmLast month bounds (two-digit ROC years in,
// CCYYMMDD and YY/MM/DD out) and the day and second counts as Chinese text in
// both code pages.
#include <gtest/gtest.h>

#include <string>

#include "dbtool/code_page.h"
#include "dbtool/legacy_dates.h"
#include "dbtool/text/internal_fault_recorder.h"

namespace {

using dbtooltest::InternalFaultRecorder;

// Each yy is an era year that the expected dates read as yy + 1911. So 101 gives 2012 and 89 gives
// 2000, both with a 29-day February because 2000 is divisible by 400. -11 gives 1900, which is
// divisible by 100 but not 400, so its February has 28 days. Month 13 leaves both bounds as eight
// blanks.
TEST(YmLast, MonthBounds) {
  InternalFaultRecorder faults;
  struct Case {
    int yy;
    int month;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {101, 2, "20120201", "20120229"}, {100, 2, "20110201", "20110228"}, {89, 2, "20000201", "20000229"},
      {-11, 2, "19000201", "19000228"}, {99, 12, "20101201", "20101231"}, {99, 13, "        ", "        "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.yy) + "/" + std::to_string(c.month));
    // A fresh YmLast for each case, so no bound from an earlier case can show through.
    YmLast bounds;
    bounds.cAssign(c.yy, c.month);
    EXPECT_STREQ(bounds.getOne(), c.first);
    EXPECT_STREQ(bounds.getLas(), c.last);
  }
}

TEST(YmLast, OtherWaysInAndTheRocForms) {
  InternalFaultRecorder faults;
  YmLast bounds;
  // assignDate takes CCYYMMDD, so 20120215 yields the same February 2012 bounds that cAssign(101,
  // 2) gives in the first test.
  bounds.assignDate("20120215");
  EXPECT_STREQ(bounds.getLas(), "20120229");
  EXPECT_STREQ(bounds.cGetOne(), "101/02/01");  // the year as given
  EXPECT_STREQ(bounds.cGetLas(), "01/02/29");   // the year as cFormat shows it
  // cAssignDate reads the YY/MM/DD form: 99 is 2010, so April ends on the 30th.
  bounds.cAssignDate("99/04/05");
  EXPECT_STREQ(bounds.getLas(), "20100430");
  EXPECT_STREQ(bounds.cGetOne(), "99/04/01");
  // The second argument picks the month of 2010: 1 gives January and 2 gives December.
  bounds.assignYear(99, 1);
  EXPECT_STREQ(bounds.getOne(), "20100101");
  EXPECT_STREQ(bounds.getLas(), "20100131");
  bounds.assignYear(99, 2);
  EXPECT_STREQ(bounds.getOne(), "20101201");
  EXPECT_STREQ(bounds.getLas(), "20101231");
}

struct DurationCase {
  int codePage;
  long count;
  const char* text;  // UTF-8
};

// The texts count a year as 365 days and a month as 30: 400 = 365 + 30 + 5, and 3999 = 10 × 365 +
// 11 × 30 + 19.
TEST(Durations, DaysAsYearsMonthsAndDays) {
  const DurationCase cases[] = {
      {950, 400, "01 年01 月05 日"},  {950, 0, "00 年00 月00 日"},   {950, 365, "01 年00 月00 日"},
      {950, 3999, "10 年11 月19 日"}, {936, 400, "01 年01 月05 日"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // The recorder is made per case with that case's code page, so the 936 row runs under GBK.
    InternalFaultRecorder faults(c.codePage);
    turDays00 days;
    days.assignDay(c.count);
    days.process();
    EXPECT_EQ(dbtool::toUtf8(days.getStr()), c.text);
  }
}

// 3725 = 3600 + 2 × 60 + 5. Leading zero units are left out: 125 shows no hours and 59 shows only
// seconds. A zero unit after the first shown one is written as 00. GBK writes 时 for 時.
TEST(Durations, SecondsAsClockText) {
  const DurationCase cases[] = {
      {950, 3725, "01時02分05秒"}, {950, 3600, "01時00分00秒"}, {950, 125, "02分05秒"},
      {950, 60, "01分00秒"},       {950, 59, "59秒"},           {936, 3725, "01时02分05秒"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    InternalFaultRecorder faults(c.codePage);
    turTime00 time(c.count);
    time.process();
    EXPECT_EQ(dbtool::toUtf8(time.getStr()), c.text);
    // Reassigning through assignSec and processing again must give the same text as the
    // constructor path.
    time.assignSec(c.count);
    time.process();
    EXPECT_EQ(dbtool::toUtf8(time.getStr()), c.text);
  }
}

}  // namespace
