// currency.cpp: see currency.h.
#include "backoffice/data/currency.h"

#include <cmath>
#include <cstdlib>

namespace backoffice::data {

namespace {

// a / b rounded to nearest, halves away from zero (b > 0).
std::int64_t divideRounded(std::int64_t a, std::int64_t b) {
  // Truncating division leaves a remainder with the sign of a, so the quotient steps one further
  // from zero when the remainder is at least half of b: a = -25, b = 10 gives q = -2, r = -5, 2*5
  // >= 10, result -3.
  std::int64_t q = a / b;
  std::int64_t r = a % b;
  if (2 * std::llabs(r) >= b) q += a < 0 ? -1 : 1;
  return q;
}

}  // namespace

Currency Currency::fromDouble(double value) {
  // A few ulps of nudge so that 2.00005 typed as a double still rounds up.
  return Currency(static_cast<std::int64_t>(std::llround(value * kScale * (1 + 4e-16))));
}

// Only spaces are trimmed. Commas are skipped anywhere before the point. The first '.' starts the
// fraction, and a second '.' or ',' after it fails as a non-digit. Four fraction digits are kept,
// the fifth decides rounding, and any later digits are ignored.
std::optional<Currency> Currency::parse(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t end = text.size();
  while (end > i && text[end - 1] == ' ') --end;
  // A text of blanks, or an empty text, parses as zero rather than failing.
  if (i == end) return Currency();
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') {
    negative = text[i] == '-';
    ++i;
  }
  std::int64_t whole = 0;
  std::int64_t fraction = 0;
  int fractionDigits = 0;
  bool anyDigit = false;
  bool inFraction = false;
  int roundDigit = -1;
  for (; i < end; ++i) {
    char c = text[i];
    if (c == ',' && !inFraction) continue;
    if (c == '.' && !inFraction) {
      inFraction = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    anyDigit = true;
    if (!inFraction) {
      // Once the whole part has passed 900000000000000, any further whole digit refuses the text.
      if (whole > 900000000000000LL) return std::nullopt;
      whole = whole * 10 + (c - '0');
    } else if (fractionDigits < 4) {
      fraction = fraction * 10 + (c - '0');
      ++fractionDigits;
    } else if (roundDigit < 0) {
      roundDigit = c - '0';
    }
  }
  // A sign or point with no digit, such as "-" or ".", is not a number.
  if (!anyDigit) return std::nullopt;
  while (fractionDigits < 4) {
    fraction *= 10;
    ++fractionDigits;
  }
  // The round-up unit is added to the magnitude before the sign is applied, so halves go away from
  // zero: "-0.00005" gives -1 unit.
  std::int64_t units = whole * kScale + fraction + (roundDigit >= 5 ? 1 : 0);
  return Currency(negative ? -units : units);
}

std::int64_t Currency::roundedToInteger() const { return divideRounded(m_units, kScale); }

// Exact halves go to the even neighbour: 25000 units gives q = 2 with twice the remainder equal to
// kScale, so it stays 2; 35000 gives 4; -25000 gives -2.
std::int64_t Currency::roundedHalfEven() const {
  std::int64_t q = m_units / kScale;
  std::int64_t r = m_units % kScale;
  std::int64_t twice = 2 * std::llabs(r);
  if (twice > kScale || (twice == kScale && q % 2 != 0)) q += m_units < 0 ? -1 : 1;
  return q;
}

std::string Currency::toString() const {
  std::int64_t u = std::llabs(m_units);
  std::string s = std::to_string(u / kScale);
  std::int64_t f = u % kScale;
  if (f != 0) {
    // Adding kScale keeps the fraction's leading zeros: f = 625 gives "10625", then "0625".
    // Trailing zeros are then stripped, so f = 5000 becomes "5".
    std::string digits = std::to_string(f + kScale).substr(1);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    s += "." + digits;
  }
  return m_units < 0 ? "-" + s : s;
}

// The product is q*b plus the rounded r*b/kScale: 1.5 (15000) times 2.0001 (20001) is 1*20001 plus
// round(5000*20001/10000) = 10001, giving 30002, that is 3.0002.
Currency operator*(Currency a, Currency b) {
  // a*b/scale without overflow for operands below ~9e10: split a.
  std::int64_t q = a.m_units / Currency::kScale;
  std::int64_t r = a.m_units % Currency::kScale;
  return Currency(q * b.m_units + divideRounded(r * b.m_units, Currency::kScale));
}

}  // namespace backoffice::data
