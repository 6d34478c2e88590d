// expr_text.h: the text conversions of expression values: numbers to and
// from ASCII, ASCII case in double-byte text, and MM/DD/YY dates.
// Invariants: no function allocates except the ones returning std::string;
// no function reads or writes outside the ranges it is given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::expr {

// Largest number of decimals a conversion honours.
inline constexpr int kMaxDecimals = 18;

// The number at the start of `text`: blanks, an optional sign, digits with
// at most one decimal point. Anything else ends the number; no digits = 0.
double parseNumberText(std::string_view text);

// Writes exactly `width` bytes: `value` rounded half away from zero to
// `decimals` places, right-aligned. When it does not fit, fewer decimals are
// shown; when even the integer part does not fit, `width` asterisks.
void formatNumberField(double value, int width, int decimals, char* out);

// `value` with `decimals` places, right-aligned in at least `width`
// characters (wider when it needs more; never asterisks for finite values).
std::string formatNumberNatural(double value, int width, int decimals);

// Changes ASCII letters of text in a double-byte code page (Big5, GBK): a
// byte 0x81..0xFE leads a two-byte character, and neither it nor the byte
// after it is changed.
void upperAscii(char* text, int length);
void lowerAscii(char* text, int length);

// Julian day number of "MM/DD/YY" or "MM/DD/YYYY" ('/', '-' or '.' between
// the parts); two-digit years below 80 are 20YY, others 19YY. 0 for blank or
// invalid text.
std::int32_t dayNumberFromMonthDayYear(std::string_view text);

}  // namespace engine::expr
