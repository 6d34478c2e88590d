// value_types_test.cpp: the value types under the client dataset: fixed-point
// currency, display pictures, edit masks and the code-page edge.
#include <gtest/gtest.h>

#include "backoffice/data/currency.h"
#include "backoffice/data/display_picture.h"
#include "backoffice/data/edit_mask.h"
#include "backoffice/data/field_value.h"
#include "backoffice/data/text_codec.h"

namespace {

using backoffice::data::Currency;
using backoffice::data::DisplayPicture;
using backoffice::data::EditMask;
using backoffice::data::FieldType;
using backoffice::data::FieldValue;
using backoffice::data::TextCodec;

// Currency keeps four decimals as whole units, so each expected count is the value times 10000.
// "1,234.5" gives 12345000 once the group comma is dropped. "0.00005" rounds its fifth decimal
// half away from zero to 1 unit, while "0.00004" falls to 0. Empty text parses as zero rather than
// failing.
TEST(CurrencyTest, ParsesRoundsAndMultipliesInFourDecimals) {
  struct Case {
    const char* text;
    std::int64_t units;
  } cases[] = {{"1,234.5", 12345000}, {" -12 ", -120000}, {"0.00005", 1}, {"0.00004", 0}, {"", 0}, {"-0.25", -2500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(Currency::parse(c.text).has_value());
    EXPECT_EQ(Currency::parse(c.text)->units(), c.units);
  }
  // Neither a stray letter after the digits nor a bare sign is a number.
  EXPECT_FALSE(Currency::parse("12a").has_value());
  EXPECT_FALSE(Currency::parse("-").has_value());

  // Price x quantity, rounded to nearest with halves away from zero.
  EXPECT_EQ((Currency::fromInteger(25) * Currency::fromInteger(12)).toString(), "300");
  // 0.0001 × 0.5 is 0.00005, half a unit, which rounds away from zero to 1 unit here and to -1 for
  // the negative price on the next line.
  EXPECT_EQ((Currency::parse("0.0001").value() * Currency::parse("0.5").value()).units(), 1);
  EXPECT_EQ((Currency::parse("-0.0001").value() * Currency::parse("0.5").value()).units(), -1);
  // 1234.5678 × 3 is exactly 3703.7034, so nothing is rounded and only the sign carries through.
  EXPECT_EQ((Currency::parse("1234.5678").value() * Currency::fromInteger(-3)).toString(), "-3703.7034");
  // The two roundings: tables store halves away from zero, the zero check rounds halves to even.
  EXPECT_EQ(Currency::parse("2.5")->roundedToInteger(), 3);
  // Half-even sends 2.5 down to the even 2, while roundedToInteger takes 2.5 to 3 and -2.5 to -3.
  EXPECT_EQ(Currency::parse("2.5")->roundedHalfEven(), 2);
  EXPECT_EQ(Currency::parse("0.4")->roundedHalfEven(), 0);
  EXPECT_EQ(Currency::parse("0.6")->roundedHalfEven(), 1);
  EXPECT_EQ(Currency::parse("-2.5")->roundedToInteger(), -3);
}

TEST(DisplayPictureTest, AmountPicture) {
  // The section before the semicolon formats values at or above zero and the one after formats
  // negatives. Neither has decimals, so 999.5 rounds up to "1,000".
  const DisplayPicture amounts(QStringLiteral("##,###,##0;-#,###,##0"));
  struct Case {
    const char* value;
    const char* shown;
  } cases[] = {{"0", "0"},     {"12500", "12,500"}, {"1234567", "1,234,567"}, {"-1050", "-1,050"}, {"999.5", "1,000"},
               {"-0.4", "-0"}, {"7", "7"}};
  // -0.4 is below zero, so it takes the negative section and rounds to 0 there, giving "-0".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(amounts.format(*Currency::parse(c.value)), QString::fromLatin1(c.shown));
  }
  EXPECT_EQ(DisplayPicture(QStringLiteral("#,##0.00")).format(*Currency::parse("-1234.5")),
            QStringLiteral("-1,234.50"));
  // "#" places after the point show only digits that are present, so 3.1 keeps its one decimal.
  EXPECT_EQ(DisplayPicture(QStringLiteral("0.##")).format(*Currency::parse("3.1")), QStringLiteral("3.1"));
  // A quoted third section replaces the whole text when the value is zero.
  EXPECT_EQ(DisplayPicture(QStringLiteral("0;(0);'zero'")).format(Currency()), QStringLiteral("zero"));
}

TEST(EditMaskTest, DateMaskStoresDigitsOnly) {
  // The fields after the picture say whether literals are saved (0: no) and give the blank
  // character. Stored text is digits only, and empty places show as underscores.
  const EditMask mask(QStringLiteral("9999/99/99;0;_"));
  EXPECT_FALSE(mask.savesLiterals());
  EXPECT_EQ(mask.format(QStringLiteral("20100203")), QStringLiteral("2010/02/03"));
  EXPECT_EQ(mask.format(QString()), QStringLiteral("____/__/__"));
  EXPECT_EQ(mask.strip(QStringLiteral("2010/02/03")), QStringLiteral("20100203"));
  // Blanks are dropped along with the slashes, so a half-filled date keeps just the digits typed.
  EXPECT_EQ(mask.strip(QStringLiteral("2010/__/__")), QStringLiteral("2010"));
  // In the Qt form the optional-digit 9 becomes Qt's 0 and the saves-literals field is gone,
  // leaving only the blank character.
  EXPECT_EQ(mask.toQtInputMask(), QStringLiteral("0000/00/00;_"));
  // With 1 in the middle field the dash belongs to the stored text, so both strip and format leave
  // it in place.
  const EditMask kept(QStringLiteral("00-00;1;_"));
  EXPECT_EQ(kept.strip(QStringLiteral("12-34")), QStringLiteral("12-34"));
  EXPECT_EQ(kept.format(QStringLiteral("12-34")), QStringLiteral("12-34"));
}

TEST(FieldValueTest, ConvertsLikeTheFieldClasses) {
  EXPECT_EQ(FieldValue::string(QStringLiteral("1,250")).convertedTo(FieldType::Currency)->toCurrency(),
            Currency::fromInteger(1250));
  // Text that is not a number gives no value at all, whereas blank text gives a null date.
  EXPECT_FALSE(FieldValue::string(QStringLiteral("abc")).convertedTo(FieldType::Integer).has_value());
  EXPECT_TRUE(FieldValue::string(QStringLiteral("  ")).convertedTo(FieldType::Date)->isNull());
  EXPECT_EQ(FieldValue::string(QStringLiteral("2010/02/03")).convertedTo(FieldType::Date)->toDate(), QDate(2010, 2, 3));
  // The eight digits have the form of a date, but February has no 30th, so conversion fails.
  EXPECT_FALSE(FieldValue::string(QStringLiteral("20100230")).convertedTo(FieldType::Date).has_value());
  // Dates turn back into eight digits with no separators.
  EXPECT_EQ(FieldValue::date(QDate(2010, 2, 3)).toString(), QStringLiteral("20100203"));
  EXPECT_EQ(FieldValue().toString(), QString());
  EXPECT_EQ(FieldValue().toInteger(), 0);
}

TEST(TextCodecTest, RoundTripsBothCodePagesAndNamesWhatItCannotHold) {
  // 950 and 936 are the code-page numbers that the variable names tie to Big5 and GBK.
  const TextCodec big5(950);
  const TextCodec gbk(936);
  const QString name = QStringLiteral("晴禾早餐店");
  auto bytes = big5.encode(name);
  ASSERT_TRUE(bytes.has_value());
  // Each of the five characters takes two bytes.
  EXPECT_EQ(bytes->size(), 10u);
  EXPECT_EQ(big5.decode(*bytes), name);
  const QString simplified = QStringLiteral("晴禾早餐店门市");
  auto gbkBytes = gbk.encode(simplified);
  ASSERT_TRUE(gbkBytes.has_value());
  EXPECT_EQ(gbk.decode(*gbkBytes), simplified);

  QString bad;
  // The out-parameter is set to the first character the code page cannot hold.
  EXPECT_FALSE(big5.encode(QStringLiteral("门市"), &bad).has_value());  // simplified 门 is not in Big5
  EXPECT_EQ(bad, QStringLiteral("门"));
  EXPECT_FALSE(big5.encode(QString::fromUtf8("A\xF0\xA0\x80\x80"), &bad).has_value());  // outside the BMP
  EXPECT_EQ(bad, QString::fromUtf8("\xF0\xA0\x80\x80"));
  // A trailing byte with no partner decodes to one substitute character after "AB".
  EXPECT_EQ(big5.decode("AB\xFF"), QString::fromUtf8("AB\xEF\xBF\xBD"));  // a broken pair is shown, not dropped
}

}  // namespace
