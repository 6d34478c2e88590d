// expr_text.cpp: text conversions of expression values (see expr_text.h).
// Numbers are rounded on their 15 significant decimal digits, the precision
// dBASE numbers carry, so that 2.675 shows as 2.68 although the double
// closest to it lies just below.
#include "expr/expr_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/date.h"

namespace engine::expr {

namespace {

// Room for the digits of the largest double with kMaxDecimals places.
constexpr int kFixedTextCapacity = 400;
// Digits a double carries exactly through the integer-mantissa route below.
constexpr int kExactDigits = 15;

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// |value| rounded half away from zero to `decimals` places, with a leading
// '-' for negative values that do not round to zero. Returns the length, or
// -1 for a value that is not finite.
int formatFixed(double value, int decimals, char* out) {
  if (!std::isfinite(value)) return -1;
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
    // Whole numbers (record numbers, counters) need no rounding: write their
    // digits directly.
    auto whole = static_cast<std::int64_t>(std::fabs(value));
    char reversed[20];
    int count = 0;
    do {
      reversed[count++] = static_cast<char>('0' + whole % 10);
      whole /= 10;
    } while (whole != 0);
    int length = 0;
    if (value < 0) out[length++] = '-';
    while (count > 0) out[length++] = reversed[--count];
    if (decimals > 0) {
      out[length++] = '.';
      std::memset(out + length, '0', decimals);
      length += decimals;
    }
    return length;
  }
  char scientific[40];
  std::snprintf(scientific, sizeof scientific, "%.14e", std::fabs(value));
  // "D.DDDDDDDDDDDDDDe+XX": 15 significant digits and a decimal exponent.
  char digits[kExactDigits];
  digits[0] = scientific[0];
  std::memcpy(digits + 1, scientific + 2, kExactDigits - 1);
  const int exponent = std::atoi(scientific + 17);

  // The digits of round(|value| * 10^decimals).
  char scaled[kFixedTextCapacity];
  int count = 0;
  const int integerDigits = exponent + 1 + decimals;
  if (integerDigits <= 0) {
    scaled[count++] = integerDigits == 0 && digits[0] >= '5' ? '1' : '0';
  } else {
    for (int i = 0; i < integerDigits; ++i) scaled[count++] = i < kExactDigits ? digits[i] : '0';
    if (integerDigits < kExactDigits && digits[integerDigits] >= '5') {
      int i = count - 1;
      while (i >= 0 && scaled[i] == '9') scaled[i--] = '0';
      if (i >= 0) {
        ++scaled[i];
      } else {
        std::memmove(scaled + 1, scaled, count++);
        scaled[0] = '1';
      }
    }
  }
  int first = 0;
  while (first < count - 1 && scaled[first] == '0') ++first;
  const bool isZero = first == count - 1 && scaled[first] == '0';

  int length = 0;
  if (value < 0 && !isZero) out[length++] = '-';
  const int significant = count - first;
  const int integerPart = std::max(significant - decimals, 0);
  if (integerPart == 0) {
    out[length++] = '0';
  } else {
    std::memcpy(out + length, scaled + first, integerPart);
    length += integerPart;
  }
  if (decimals > 0) {
    out[length++] = '.';
    const int zeros = decimals - (significant - integerPart);
    std::memset(out + length, '0', zeros);
    length += zeros;
    std::memcpy(out + length, scaled + first + integerPart, significant - integerPart);
    length += significant - integerPart;
  }
  return length;
}

void changeAsciiCase(char* text, int length, char from, char to) {
  for (int i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x81 && c <= 0xFE) {
      ++i;  // the trail byte belongs to the same character
    } else if (c >= static_cast<unsigned char>(from) && c <= static_cast<unsigned char>(from + 25)) {
      text[i] = static_cast<char>(c - from + to);
    }
  }
}

// Reads up to `maxDigits` digits at text[pos]; false when there are none.
bool readNumber(std::string_view text, std::size_t& pos, int maxDigits, int& value, int& digitCount) {
  value = 0;
  digitCount = 0;
  while (pos < text.size() && isDigit(text[pos]) && digitCount < maxDigits) {
    value = value * 10 + (text[pos++] - '0');
    ++digitCount;
  }
  return digitCount > 0;
}

bool readSeparator(std::string_view text, std::size_t& pos) {
  if (pos >= text.size()) return false;
  const char c = text[pos];
  if (c != '/' && c != '-' && c != '.') return false;
  ++pos;
  return true;
}

}  // namespace

double parseNumberText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\0')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const std::size_t start = i;
  std::uint64_t mantissa = 0;
  int significant = 0;
  int fractionDigits = 0;
  bool seenPoint = false;
  bool seenDigit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !seenPoint) {
      seenPoint = true;
      continue;
    }
    if (!isDigit(c)) break;
    seenDigit = true;
    if (seenPoint) ++fractionDigits;
    if (mantissa == 0 && c == '0') continue;
    if (significant < 19) mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
    ++significant;
  }
  if (!seenDigit) return 0;
  double value = 0;
  if (significant <= kExactDigits && fractionDigits <= 22) {
    // Both operands are exact doubles, so the quotient is correctly rounded.
    value = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
  } else {
    std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
  }
  if (value == 0) return 0;
  return negative ? -value : value;
}

void formatNumberField(double value, int width, int decimals, char* out) {
  if (width <= 0) return;
  char text[kFixedTextCapacity + 4];
  for (int d = std::clamp(decimals, 0, kMaxDecimals); d >= 0; --d) {
    const int length = formatFixed(value, d, text);
    if (length < 0) break;
    if (length <= width) {
      std::memset(out, ' ', width - length);
      std::memcpy(out + width - length, text, length);
      return;
    }
  }
  std::memset(out, '*', width);
}

std::string formatNumberNatural(double value, int width, int decimals) {
  char text[kFixedTextCapacity + 4];
  const int length = formatFixed(value, decimals, text);
  if (length < 0) return std::string(std::max(width, 1), '*');
  std::string result(std::max(width - length, 0), ' ');
  result.append(text, length);
  return result;
}

void upperAscii(char* text, int length) { changeAsciiCase(text, length, 'a', 'A'); }
void lowerAscii(char* text, int length) { changeAsciiCase(text, length, 'A', 'a'); }

std::int32_t dayNumberFromMonthDayYear(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  int month = 0, day = 0, year = 0, digits = 0;
  if (!readNumber(text, pos, 2, month, digits) || !readSeparator(text, pos)) return 0;
  if (!readNumber(text, pos, 2, day, digits) || !readSeparator(text, pos)) return 0;
  if (!readNumber(text, pos, 4, year, digits)) return 0;
  if (digits <= 2) year += year < 80 ? 2000 : 1900;
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > date::daysInMonth(year, month)) return 0;
  char ccyymmdd[32];
  std::snprintf(ccyymmdd, sizeof ccyymmdd, "%04d%02d%02d", year, month, day);
  return date::dayNumber(std::string_view(ccyymmdd, 8));
}

}  // namespace engine::expr
