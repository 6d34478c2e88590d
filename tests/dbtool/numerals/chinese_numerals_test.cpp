// chinese_numerals_test.cpp: capital numerals for amounts (zero places, the
// 萬 and 億 groups closed before a skipped zero), single digits and the
// years in words, in Big5 and with the Simplified forms on GBK.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dbtool/code_page.h"
#include "dbtool/legacy_numerals.h"

namespace {

// Sets the active code page for one test and sets it back to 0 when the scope ends, so later tests
// start from the same state.
class CodePageScope {
 public:
  explicit CodePageScope(int codePage) { dbtool::setActiveCodePage(codePage); }
  ~CodePageScope() { dbtool::setActiveCodePage(0); }
};

// The buffer is filled with '#' first, so leftover bytes or a missing terminator would show in the
// converted text.
std::string words(double amount) {
  char destination[128];
  std::memset(destination, '#', sizeof destination);
  to_word(destination, amount);
  return dbtool::toUtf8(destination);
}

// A zero run inside a group gives a single 零, as in 1005. A group that is all zeros is skipped
// after its unit is written, so 705000 keeps 萬 before 零. The fraction of 12.7 is dropped, not
// rounded, and a negative amount gives empty text.
TEST(ChineseNumerals, AmountsInCapitalNumerals) {
  CodePageScope big5(950);
  struct Case {
    double amount;
    const char* text;
  };
  const Case cases[] = {
      {0, "零"},
      {7, "柒"},
      {10, "壹拾"},
      {120, "壹佰貳拾"},
      {1000, "壹仟"},
      {1005, "壹仟零伍"},
      {10000, "壹萬"},
      {10005, "壹萬零伍"},
      {100000, "壹拾萬"},
      {705000, "柒拾萬零伍仟"},
      {750000, "柒拾伍萬"},
      {100000000, "壹億"},
      {105000000, "壹億零伍佰萬"},
      {1000000005, "壹拾億零伍"},
      {2300000000, "貳拾參億"},
      {1000000000000, "壹兆"},  // 億 closes its own places only, never after 兆
      {1000000000005, "壹兆零伍"},
      {1500000000000, "壹兆伍仟億"},
      {1000000050000, "壹兆零伍萬"},
      {12.7, "壹拾貳"},
      {-5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    EXPECT_EQ(words(c.amount), c.text);
  }
}

// GBK turns 萬, 億, 參, 貳 and 陸 into 万, 亿, 叁, 贰 and 陆; 兆 stays the same.
TEST(ChineseNumerals, SimplifiedFormsOnGbk) {
  CodePageScope gbk(936);
  EXPECT_EQ(words(705000), "柒拾万零伍仟");
  EXPECT_EQ(words(320000000), "叁亿贰仟万");
  EXPECT_EQ(words(1000000000000), "壹兆");
  EXPECT_EQ(words(1000000000005), "壹兆零伍");
  EXPECT_EQ(words(1500000000000), "壹兆伍仟亿");
  EXPECT_EQ(dbtool::toUtf8(tur_word(6)), "陆");
}

TEST(ChineseNumerals, SingleDigits) {
  CodePageScope big5(950);
  EXPECT_EQ(dbtool::toUtf8(tur_word(0)), "零");
  EXPECT_EQ(dbtool::toUtf8(tur_word(2)), "貳");
  EXPECT_EQ(dbtool::toUtf8(tur_word(9)), "玖");
  // Digits outside 0 to 9 give two blanks.
  EXPECT_STREQ(tur_word(10), "  ");
  EXPECT_STREQ(tur_word(-1), "  ");
}

// Only 85 to 99 are spelled out; other years give six blanks. Three Big5 characters take six
// bytes, so with the terminator at most seven bytes may be written, which the check of
// destination[7] enforces.
TEST(ChineseNumerals, YearsInWords) {
  CodePageScope big5(950);
  struct Case {
    double year;
    const char* text;
  };
  const Case cases[] = {{85, "八十五"}, {89, "八十九"}, {90, "九十"},   {91, "九十一"},
                        {99, "九十九"}, {84, "      "}, {100, "      "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    char destination[10];
    std::memset(destination, '#', sizeof destination);
    chi_year(destination, c.year);
    EXPECT_EQ(dbtool::toUtf8(destination), c.text);
    EXPECT_EQ(destination[7], '#') << "wrote past 7 bytes";
  }
}

}  // namespace
