// number_picture_test.cpp: pic_num, the thousands separators of amounts and
// byte counts: the separator place left of a blank stays a blank (alignment
// kept), left of a sign takes the sign; blank and overflowed numbers.
#include "dbtool/text/number_picture.h"

#include <gtest/gtest.h>

#include <string>

#include "dbtool/legacy_text.h"

namespace {

struct PictureCase {
  const char* text;
  int decimals;
  const char* shown;
};

TEST(PicNum, InsertsSeparators) {
  const PictureCase cases[] = {
      {"999", -1, "999"},           {"1000", -1, "1,000"},
      {"7654321", -1, "7,654,321"}, {"  5678.50", 2, "  5,678.50"},
      {"-5678", -1, "-5,678"},      {"-567890", -1, " -567,890"},  // the place before the first digit takes the sign
      {"   1234", -1, "    1,234"},                                // a place left of a blank is a blank
      {"  -1234", -1, "   -1,234"}, {"1234567.5", -1, "1,234,567.5"},
      {"+1234", -1, "+1,234"},      {"12", 1, "12"},  // the point would lie before the text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.decimals));
    EXPECT_STREQ(pic_num(c.text, c.decimals), c.shown);
  }
}

TEST(PicNum, BlankOverflowedAndMalformedTexts) {
  const PictureCase cases[] = {
      {"12*45", -1, "*"},      {"*", 2, "*"},          {"12a45", -1, "*****"},
      {" 12a.45", 2, "****.**"},
      {"1-2", -1, "***"},      {"-", -1, "*"},         {"", -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.decimals));
    EXPECT_STREQ(pic_num(c.text, c.decimals), c.shown);
  }
}

// A blank amount takes its separator places as blanks: it lines up with a
// filled amount of the same width in a column.
TEST(PicNum, BlankAmountsLineUpWithFilledOnes) {
  const PictureCase cases[] = {
      {"    ", -1, "     "},         {"     ", -1, "      "},
      {"        ", 2, "      .  "},  {"      ", 2, "   .  "},  // no separator place left of the point
      {"         ", 2, "       .  "}, {"  5678.50", 2, "  5,678.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "' / " + std::to_string(c.decimals));
    EXPECT_STREQ(pic_num(c.text, c.decimals), c.shown);
  }
  // Same width in, same width and same point column out.
  const std::string blank = pic_num("         ", 2);
  const std::string filled = pic_num("  5678.50", 2);
  EXPECT_EQ(blank.size(), filled.size());
  EXPECT_EQ(blank.find('.'), filled.find('.'));
}

TEST(PicNum, LongNumbersStayWithinTheResultBuffer) {
  // 300 digits grow by 99 separators: more than string1 holds, so the modern
  // function is used to check the growth itself.
  const std::string digits(300, '9');
  const std::string shown = dbtool::text::withThousandsSeparators(digits, -1);
  EXPECT_EQ(shown.size(), 399u);
  EXPECT_EQ(shown.substr(0, 5), "999,9");
}

}  // namespace
