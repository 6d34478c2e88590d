// strings_dates_test.cpp: engine strings (bounded assignment, numeric
// assignment rules) and Date4 (pictures, day arithmetic).
#include <gtest/gtest.h>

#include "dbtool/code_page.h"
#include "dbtool/text/full_width.h"

#include <cstring>

#include "dbtool/legacy_objects.h"

namespace {

// Each case starts from "abc", so a shorter result shows the old text is replaced. Zero fill puts
// the sign first, as in -0042. 123456 cannot fit in width 5, so the result is all stars.
TEST(Str4, NumericAssignmentRightAlignsZeroFillsAndOverflows) {
  const struct {
    long value;
    int width;
    int zeroFill;
    const char* expected;
  } cases[] = {
      {42, 5, 0, "   42"}, {42, 5, 1, "00042"}, {-42, 5, 1, "-0042"}, {-42, 5, 0, "  -42"},
      {123456, 5, 0, "*****"}, {7, 1, 0, "7"}, {7, 0, 0, ""}, {12, 12, 1, "0000000012"},  // width cut to 10
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    Str4ten s("abc");
    s.assignLong(c.value, c.width, c.zeroFill);
    EXPECT_EQ(s.text(), c.expected);
  }
  // A Str4len over four bytes with no terminator. With no width given, the number fills all four
  // bytes, and 3.14159 at two decimals is exactly four characters.
  char storage[4] = {'x', 'x', 'x', 'x'};
  Str4len fixed(storage, 4);
  fixed.assignLong(5);
  EXPECT_EQ(fixed.text(), "   5") << "no width: the string's own length";
  fixed.assignDouble(3.14159, 2);
  EXPECT_EQ(fixed.text(), "3.14");
}

TEST(Str4, AssignmentsStayInsideTheirStorage) {
  Str4ten ten;
  // assign returns -1 when the text is cut to the ten-byte capacity.
  EXPECT_EQ(ten.assign("ABCDEFGHIJKLMN"), -1) << "cut";
  EXPECT_EQ(ten.text(), "ABCDEFGHIJ");
  EXPECT_EQ(ten.len(), 10u);

  // Bytes 4 to 7 hold '#', so any write past the four-byte view would show.
  char guarded[8];
  std::memcpy(guarded, "....####", 8);
  Str4len four(guarded, 4);
  EXPECT_EQ(four.assign("XY"), 0);
  EXPECT_EQ(std::string(guarded, 8), "XY  ####") << "blank padded, never past the length";

  char buffer[6] = "";
  // Str4max holds at most 5 characters in the 6-byte buffer; the last byte is left for the
  // terminator.
  Str4max max(buffer, 5);
  EXPECT_EQ(max.assign("hello world"), -1);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_EQ(max.assign("hi"), 0);
  EXPECT_STREQ(buffer, "hi");

  Str4flex flex;
  flex.assign("grows as needed, any length");
  EXPECT_EQ(flex.len(), 27u);
  Str4len middle = flex.substr(6, 2);
  EXPECT_EQ(middle.text(), "as");
  // The position is zero-based: "grows as " is nine characters, so "needed" starts at 9.
  EXPECT_EQ(flex.find(Str4flex("needed")), 9);
  EXPECT_LT(Str4flex("AB").compare(Str4flex("ABC")), 0);

  Dword d;
  EXPECT_EQ(d.assignHalf("A1"), 0);
  EXPECT_EQ(d.text(), dbtool::text::spacedFullWidth("A1", dbtool::activeCodePage()));
  EXPECT_EQ(d.len(), 5u);  // two full-width forms and the blank between them
  // A null input returns -1 rather than being taken as empty text.
  EXPECT_EQ(d.assignHalf(nullptr), -1);
}

TEST(Date4, PicturesAndArithmetic) {
  // 2024 is a leap year, so the day after Feb 28 is Feb 29, and the year back from 2024-03-01
  // spans 366 days.
  Date4 d("20240228");
  EXPECT_EQ(d.year(), 2024);
  EXPECT_EQ(d.month(), 2);
  EXPECT_EQ(d.day(), 28);
  EXPECT_EQ(d.isLeap(), 1);
  EXPECT_STREQ(d.cdow(), "Wednesday");
  EXPECT_STREQ(d.cmonth(), "February");
  const struct {
    const char* picture;
    const char* expected;
  } pictures[] = {{"CCYY/MM/DD", "2024/02/28"}, {"MM/DD/YY", "02/28/24"}, {"DD MMM CCYY", "28 Feb 2024"},
                  {"YYYY.MM", "2024.02"}};
  for (const auto& p : pictures) EXPECT_STREQ(d.format(p.picture), p.expected) << p.picture;

  ++d;
  EXPECT_EQ(d.text(), "20240229");
  d += 1;
  EXPECT_EQ(d.text(), "20240301");
  EXPECT_EQ((d - 366).text(), "20230301");
  EXPECT_EQ(Date4("20240301") - Date4("20230301"), 366);
  EXPECT_EQ(Date4(2451545L).text(), "20000101");

  Date4 parsed("31/12/1999", "DD/MM/CCYY");
  EXPECT_EQ(parsed.text(), "19991231");
  // An impossible date becomes eight blanks with day number 0. format keeps the picture's
  // separators and blanks its digits.
  Date4 invalid("31/02/1999", "DD/MM/CCYY");
  EXPECT_EQ(invalid.text(), "        ");
  EXPECT_EQ(invalid.dayNumber(), 0);
  EXPECT_STREQ(invalid.format("CCYY/MM/DD"), "    /  /  ");
  invalid += 5;
  EXPECT_EQ(invalid.text(), "        ") << "no date stays no date";
}

}  // namespace
