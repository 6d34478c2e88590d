// cdate_test.cpp: Cdate, the stored date with its two-digit display flags:
// the ROC two-digit year with its century and before-era flags (Big5), the
// year - 2000 form of GBK systems, the three-digit form, pictures with the
// year code, and reading engine pictures with the century mode.
#include <gtest/gtest.h>

#include <string>

#include "dbtool/code_page.h"
#include "dbtool/legacy_dates.h"
#include "dbtool/text/internal_fault_recorder.h"

namespace {

using dbtooltest::InternalFaultRecorder;

// One row of the display table: a stored CCYYMMDD date under a code page, its two-digit display,
// and the three flags that display is expected to set.
struct DisplayCase {
  int codePage;
  const char* stored;
  const char* shown;
  int century;
  int beforeEra;
  int after1999;
};

// Big5 rows show the ROC year (stored year less 1911) in two digits. 2010 gives 99, 2011 gives 100
// shown as 00 with the century flag set, and 1900 lies before the era with that flag set. GBK rows
// show year less 2000, so 1999 shows 01 before the era and 2105 shows 05 with the century flag.
TEST(Cdate, TwoDigitDisplaySetsTheFlags) {
  const DisplayCase cases[] = {
      {950, "20100117", "99/01/17", 0, 0, 1}, {950, "20110101", "00/01/01", 1, 0, 1},
      {950, "20210315", "10/03/15", 1, 0, 1}, {950, "19111231", "00/12/31", 0, 0, 0},
      {950, "19000101", "11/01/01", 0, 1, 0}, {936, "20100117", "10/01/17", 0, 0, 1},
      {936, "19990101", "01/01/01", 0, 1, 0}, {936, "21050101", "05/01/01", 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + " " + c.stored);
    // The recorder is given the case's code page, and the case's display rule depends on it.
    InternalFaultRecorder faults(c.codePage);
    Cdate date;
    date.assign(c.stored);
    EXPECT_STREQ(date.cFormat(), c.shown);
    EXPECT_EQ(date.centuryFlag(), c.century);
    EXPECT_EQ(date.beforeEraFlag(), c.beforeEra);
    EXPECT_EQ(date.after1999Flag(), c.after1999);
  }
}

// A blank date keeps the width of each form: eight spaces, nine for the three-digit form, six for
// a six-letter picture.
TEST(Cdate, BlankAndDayZeroShowAsBlanks) {
  InternalFaultRecorder faults;
  Cdate date;
  EXPECT_STREQ(date.cFormat(), "        ");
  EXPECT_STREQ(date.cFormat3(), "         ");
  // Day 00 is treated like a blank date.
  date.assign("20100100");
  EXPECT_STREQ(date.cFormat(), "        ");
  EXPECT_STREQ(date.cFormat("YYMMDD"), "      ");
}

struct AssignCase {
  int codePage;
  const char* typed;
  int century;
  int beforeEra;
  const char* stored;
};

// Two typed digits cannot tell 1911 from 2011, so the caller's flags decide: 00 with the century
// flag stores 2011, and without it stores 1911.
TEST(Cdate, TypedTwoDigitDatesUseTheCallersFlags) {
  const AssignCase cases[] = {
      {950, "00/01/01", 1, 0, "20110101"}, {950, "00/01/01", 0, 0, "19110101"}, {950, "99/01/17", 0, 0, "20100117"},
      {950, "11/01/01", 0, 1, "19010101"},  // display and typing before the era differ by one year
      {936, "10/01/17", 1, 1, "20100117"},  // GBK: year + 2000 whatever the flags
      {950, "        ", 0, 0, "        "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + " " + c.typed);
    InternalFaultRecorder faults(c.codePage);
    Cdate date;
    date.cAssign(c.typed, c.century, c.beforeEra);
    EXPECT_STREQ(date.ptr(), c.stored);
    faults.expectNoFault();
  }
}

// Feeding the display and its flags back into cAssign must give the stored date again; for
// example, 1945 is shown as 34 with neither flag set.
TEST(Cdate, DisplayThenTypingWithTheSameFlagsRoundTrips) {
  InternalFaultRecorder faults;
  for (const char* stored : {"20100117", "20110101", "20241231", "19450815"}) {
    SCOPED_TRACE(stored);
    Cdate date;
    date.assign(stored);
    const std::string shown = date.cFormat();
    Cdate typed;
    typed.cAssign(shown.c_str(), date.centuryFlag(), date.beforeEraFlag());
    EXPECT_STREQ(typed.ptr(), stored);
  }
}

// The three-digit ROC year needs no flags and is the same under both code pages: 1999 gives 088
// and 2024 gives 113.
TEST(Cdate, ThreeDigitForm) {
  for (int codePage : {950, 936}) {
    InternalFaultRecorder faults(codePage);
    Cdate date;
    date.assign("19990101");
    EXPECT_STREQ(date.cFormat3(), "088/01/01");
    date.assign("20240229");
    EXPECT_STREQ(date.cFormat3(), "113/02/29");
    Cdate typed;
    typed.cAssignPic3("113/02/29");
    EXPECT_STREQ(typed.ptr(), "20240229");
    typed.cAssignPic3("   /  /  ");
    EXPECT_STREQ(typed.ptr(), "        ");
  }
}

struct CodeCase {
  int codePage;
  const char* stored;
  const char* code;
};

// On Big5 the year code runs from 0 for 1991 to 9 for 2000, then A for 2001 to Z for 2026, and
// wraps back to 0 at 2027, while 1990 codes as !. GBK goes on to [ instead of wrapping.
TEST(Cdate, YearCodeAndPictures) {
  const CodeCase codes[] = {
      {950, "19901231", "!"}, {950, "19910101", "0"}, {950, "20000101", "9"}, {950, "20010101", "A"},
      {950, "20260101", "Z"}, {950, "20270101", "0"}, {936, "20260101", "Z"}, {936, "20270101", "["},
  };
  for (const auto& c : codes) {
    SCOPED_TRACE(std::to_string(c.codePage) + " " + c.stored);
    InternalFaultRecorder faults(c.codePage);
    Cdate date;
    date.assign(c.stored);
    EXPECT_STREQ(date.cFormat("A"), c.code);
  }
  InternalFaultRecorder faults;
  Cdate date;
  date.assign("20100117");
  EXPECT_STREQ(date.cFormat("CYYMMDD"), "0990117");
  EXPECT_STREQ(date.cFormat("YY.MM.DD"), "99.01.17");
  // 2010 is the tenth year counting 2001 as A, hence J.
  EXPECT_STREQ(date.cFormat("YYMMDDA"), "990117J");
  EXPECT_STREQ(date.cFormat("MM-DD"), "01-17");
  faults.expectNoFault();
  // A ten-character picture is over the eight-character limit, so one fault is recorded and only
  // the YY/MM/DD part is shown.
  EXPECT_STREQ(date.cFormat("YY/MM/DD/A"), "99/01/17");
  faults.expectOneFault("strlen(pic) > 8", "cdate.cpp", 0);
}

TEST(Cdate, EnginePicturesAndTheCenturyMode) {
  InternalFaultRecorder faults;
  Cdate date;
  // eAssign both reads and writes centuryMode, so its value carries from one call to the next.
  int centuryMode = 0;
  date.eAssign("01/17/99", "MM/DD/YY", centuryMode);
  EXPECT_STREQ(date.ptr(), "19990117");
  EXPECT_EQ(centuryMode, 0);
  date.eAssign("01/17/2010", "MM/DD/CCYY", centuryMode);
  EXPECT_STREQ(date.ptr(), "20100117");
  EXPECT_EQ(centuryMode, 1) << "a year from 2000 on switches the mode on";
  // With the mode on, the same two-digit 99 now stores 2099 rather than 1999.
  date.eAssign("01/17/99", "MM/DD/YY", centuryMode);
  EXPECT_STREQ(date.ptr(), "20990117");
  // Under the mode, even a four-digit year of 1910 is stored as 2010.
  date.eAssign("19100305", "CCYYMMDD", centuryMode);
  EXPECT_STREQ(date.ptr(), "20100305");
  date.eAssignPic("2010/01/17");
  EXPECT_STREQ(date.ptr(), "20100117");
}

TEST(Cdate, WeekdayCharacter) {
  InternalFaultRecorder faults;
  Cdate date;
  // A blank date gives two spaces as its weekday.
  EXPECT_STREQ(date.getWek(), "  ");
  const char* expected[] = {"日", "一", "二", "三", "四", "五", "六"};
  // 17 January 2010 was a Sunday.
  for (int day = 0; day < 7; ++day) {
    // 17 + day runs from 17 to 23, so every stored string stays eight digits.
    const std::string stored = "201001" + std::to_string(17 + day);
    date.assign(stored.c_str());
    // getWek's text is converted to UTF-8 before it is compared with these literals.
    EXPECT_EQ(dbtool::toUtf8(date.getWek()), expected[day]) << stored;
  }
}

}  // namespace
