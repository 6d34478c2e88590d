// tcdate_test.cpp: the date holder's two text forms and its reading of
// stored date texts, valid and not.
#include <gtest/gtest.h>

#include "backoffice/shell/tcdate.h"

namespace {

using backoffice::shell::TCdate;

TEST(TCdateTest, ReadsStoredTextsAndShowsBothForms) {
  struct Case {
    const char* text;
    QDate value;  // null = no date
    bool invalid;
    const char* ymd;
    const char* slash;
  } cases[] = {
      {"20100203", QDate(2010, 2, 3), false, "20100203", "2010/02/03"},
      {"2010 2 3", QDate(2010, 2, 3), false, "20100203", "2010/02/03"},  // blanks inside the parts
      {"00010101", QDate(1, 1, 1), false, "00010101", "0001/01/01"},
      {"20240229", QDate(2024, 2, 29), false, "20240229", "2024/02/29"},
      {"20100230", QDate(), true, "", ""},   // no such day
      {"20230229", QDate(), true, "", ""},   // not a leap year
      {"2010AB03", QDate(), true, "", ""},   // month no number
      {"2010-1-3", QDate(), true, "", ""},   // a sign is no digit
      {"201002", QDate(), true, "", ""},     // day missing
      {"00000101", QDate(), true, "", ""},   // no year 0
      {"", QDate(), false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TCdate date;
    date.setValue(QDate(1999, 9, 9));
    date.setFromYmdText(QString::fromLatin1(c.text));
    EXPECT_EQ(date.value(), c.value);
    EXPECT_EQ(date.invalid(), c.invalid);
    EXPECT_EQ(date.asYmdText(), QString::fromLatin1(c.ymd));
    EXPECT_EQ(date.asSlashText(), QString::fromLatin1(c.slash));
  }
}

TEST(TCdateTest, SettersClearTheInvalidMark) {
  TCdate date;
  EXPECT_FALSE(date.invalid());
  EXPECT_TRUE(date.asYmdText().isEmpty());
  date.setFromYmdText(QStringLiteral("2010XX01"));
  ASSERT_TRUE(date.invalid());
  date.setValue(QDate(2026, 12, 13));
  EXPECT_FALSE(date.invalid());
  EXPECT_EQ(date.asSlashText(), QStringLiteral("2026/12/13"));

  date.setFromYmdText(QStringLiteral("x"));
  date.setToday();
  EXPECT_FALSE(date.invalid());
  EXPECT_EQ(date.value(), QDate::currentDate());
}

}  // namespace
