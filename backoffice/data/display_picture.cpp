// display_picture.cpp: see display_picture.h.
#include "backoffice/data/display_picture.h"

#include <cstdlib>
#include <vector>

namespace backoffice::data {

namespace {

// Splits on ';' only outside quotes and keeps the quote characters, so formatSection still sees
// them. "a;;b" gives three sections with an empty middle one, and an empty picture gives one empty
// section.
std::vector<QString> splitSections(const QString& picture) {
  std::vector<QString> sections(1);
  QChar quote;
  for (QChar c : picture) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      sections.back() += c;
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
      sections.back() += c;
    } else if (c == QLatin1Char(';')) {
      sections.emplace_back();
    } else {
      sections.back() += c;
    }
  }
  return sections;
}

bool isDigitPlaceholder(QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); }

// Formats |units| (currency units) by one section.
QString formatSection(const QString& section, std::int64_t units) {
  QString prefix, suffix;
  int integerZeros = 0, fractionZeros = 0, fractionDigits = 0;
  bool grouping = false, seenDigit = false, inFraction = false;
  QChar quote;
  QString pendingLiteral;  // literal text after the last digit seen so far
  for (QChar c : section) {
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
      else
        pendingLiteral += c;
      continue;
    }
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
      continue;
    }
    if (isDigitPlaceholder(c)) {
      // Only literal text seen before the first digit becomes the prefix; text between two
      // placeholders is cleared here and never shown.
      if (!seenDigit) prefix = pendingLiteral;
      pendingLiteral.clear();
      seenDigit = true;
      if (inFraction) {
        ++fractionDigits;
        if (c == QLatin1Char('0')) fractionZeros = fractionDigits;
      } else if (c == QLatin1Char('0') || integerZeros > 0) {
        ++integerZeros;
      }
      continue;
    }
    if (c == QLatin1Char('.') && !inFraction) {
      if (!seenDigit) {
        prefix = pendingLiteral;
        pendingLiteral.clear();
      }
      seenDigit = true;
      inFraction = true;
      continue;
    }
    if (c == QLatin1Char(',') && !inFraction) {
      grouping = true;
      continue;
    }
    pendingLiteral += c;
  }
  if (!seenDigit) return pendingLiteral;  // a section of text only
  suffix = pendingLiteral;

  // Round to the picture's decimals.
  std::int64_t divisor = 1;
  // Units carry four decimals. With two picture decimals the divisor is 100, so units 12345678
  // round half up to 123457, giving whole 1234 and fraction 57.
  for (int i = fractionDigits; i < 4; ++i) divisor *= 10;
  std::int64_t scaled = fractionDigits >= 4 ? units : (units + divisor / 2) / divisor;
  std::int64_t fractionScale = 1;
  for (int i = 0; i < std::min(fractionDigits, 4); ++i) fractionScale *= 10;
  std::int64_t whole = scaled / fractionScale;
  std::int64_t fraction = scaled % fractionScale;

  // A zero whole part gives no digits, so "#.00" shows 0.5 as ".50" unless a '0' placeholder
  // forces one.
  QString digits = whole == 0 ? QString() : QString::number(whole);
  while (digits.size() < integerZeros) digits.prepend(QLatin1Char('0'));
  if (grouping) {
    // Commas go in every three digits from the right, so "1234567" becomes "1,234,567"; zeros
    // added by '0' placeholders are grouped too.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
  }
  QString fractionText;
  if (fractionDigits > 0) {
    // Adding fractionScale keeps leading zeros: fraction 5 at scale 100 gives "105", then "05".
    // Trailing zeros are then trimmed back to the last '0' placeholder.
    fractionText = QString::number(fraction + fractionScale).mid(1);
    while (fractionText.size() > fractionZeros && fractionText.endsWith(QLatin1Char('0'))) fractionText.chop(1);
  }
  QString out = prefix + digits;
  if (!fractionText.isEmpty()) out += QLatin1Char('.') + fractionText;
  return out + suffix;
}

}  // namespace

QString DisplayPicture::format(Currency value) const {
  if (m_picture.isEmpty()) return QString::fromStdString(value.toString());
  const std::vector<QString> sections = splitSections(m_picture);
  const std::int64_t units = value.units();
  const std::int64_t magnitude = std::llabs(units);
  if (units < 0) {
    // A negative section gets the magnitude, so it must carry its own sign as literal text.
    if (sections.size() >= 2 && !sections[1].isEmpty()) return formatSection(sections[1], magnitude);
    QString positive = formatSection(sections[0], magnitude);
    // A negative that rounds to what zero shows gets no '-': with "0.00", units -10 give "0.00" in
    // both calls.
    return positive == formatSection(sections[0], 0) ? positive : QLatin1Char('-') + positive;
  }
  // The zero section applies only to an exact zero, not to a value that merely rounds to zero.
  if (units == 0 && sections.size() >= 3 && !sections[2].isEmpty()) return formatSection(sections[2], 0);
  return formatSection(sections[0], magnitude);
}

}  // namespace backoffice::data
