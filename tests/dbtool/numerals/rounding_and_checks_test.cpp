// rounding_and_checks_test.cpp: round (halves up, negatives cut toward zero),
// GetDecLen00 digit counts, and the identity, business-number and time
// checks with their boundary cases.
#include <gtest/gtest.h>

#include <string>

#include "dbtool/legacy_numerals.h"

namespace {

TEST(Round, HalvesUpAndNegativesTowardZero) {
  struct Case {
    double value;
    int places;
    double rounded;
  };
  const Case cases[] = {
      {2.5, 0, 3},           {2.4, 0, 2},      {-2.5, 0, -2},    {-2.7, 0, -2}, {9876.543, 2, 9876.54},
      {9876.545, 1, 9876.5}, {1250, -2, 1300}, {1249, -2, 1200}, {0.5, 0, 1},   {0, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " @" + std::to_string(c.places));
    EXPECT_DOUBLE_EQ(round(c.value, 99, c.places), c.rounded);
  }
}

TEST(GetDecLen00, CountsIntegerDigitsAndDecimals) {
  struct Case {
    double value;
    int integerDigits;
    int decimals;
  };
  const Case cases[] = {{123.45, 3, 2}, {0.5, 0, 1}, {100, 3, 0}, {-12.25, 3, 2}, {0, 0, 0}, {7.123456789, 1, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    GetDecLen00 counter;
    counter.assignVal(c.value);
    counter.process();
    EXPECT_EQ(counter.integerDigits(), c.integerDigits);
    EXPECT_EQ(counter.decimals(), c.decimals);
  }
}

struct CheckCase {
  const char* text;
  int result;
};

TEST(IdentityChecks, NationalIdentityNumber) {
  const CheckCase cases[] = {
      {"A123456789", 0}, {"F131104093", 0}, {"Y123456788", 0}, {"A123456788", 1},  // wrong check digit
      {"A323456789", 1},                                                           // second character must be 1 or 2
      {"A143456789", 1},                                                           // third character must be 0..3
      {"a123456789", 1},  // lower case is not in the letter table
      {"A12345678", 1},   // too short
      {"A1234567-9", 1},  // a character outside the table
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(chk_id(c.text), c.result);
  }
}

TEST(IdentityChecks, BusinessNumber) {
  const CheckCase cases[] = {
      {"04595257", 1},   {"22099131", 1}, {"12345678", -1}, {"10000078", 1},  // seventh digit 7 counted as 1
      {"10000079", 1},                                                        // seventh digit 7 counted as 0
      {"10000070", -1},                                                       // seventh digit 7, neither way
      {"045952570", -1}, {"0459525", -1}, {"0459525A", -1}, {"", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(chk_pno(c.text), c.result);
  }
}

TEST(IdentityChecks, TimeOfDay) {
  const CheckCase cases[] = {
      {"24:00", 0},    {"24:01", 1},    {"23:59", 0}, {"23:60", 1}, {"25:00", 1},
      {"12:30:59", 0}, {"12:30:60", 1}, {"  :  ", 0}, {" 9: 5", 0}, {"ab:00", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(chk_tim(c.text), c.result);
  }
}

}  // namespace
