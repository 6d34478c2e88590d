// number_text.cpp: see number_text.h.
#include "dbf/number_text.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine::dbf {

std::string formatNumber(double value, int width, int decimals) {
  if (width < 1) return std::string();
  if (decimals < 0) decimals = 0;
  const std::string stars(static_cast<std::size_t>(width), '*');
  if (!std::isfinite(value)) return stars;
  double scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // A few ulps of nudge so that 2.675 (stored as 2.67499...) rounds up as typed.
  const double scaled = std::round(value * scale * (1 + 8 * std::numeric_limits<double>::epsilon()));
  if (std::fabs(scaled) >= 9.2e18) return stars;
  long long v = static_cast<long long>(scaled);
  const bool negative = v < 0;
  unsigned long long u = negative ? static_cast<unsigned long long>(-v) : static_cast<unsigned long long>(v);
  char digits[32];
  int pos = 32;
  int written = 0;
  do {
    digits[--pos] = static_cast<char>('0' + u % 10);
    u /= 10;
    if (++written == decimals) digits[--pos] = '.';
  } while (u != 0 || written < decimals);
  // A value below 1 is written "0.25", never ".25".
  if (decimals > 0 && digits[pos] == '.') digits[--pos] = '0';
  if (negative) digits[--pos] = '-';
  const int len = 32 - pos;
  if (len > width) return stars;
  std::string s(static_cast<std::size_t>(width - len), ' ');
  s.append(digits + pos, static_cast<std::size_t>(len));
  return s;
}

double parseNumber(std::string_view text) {
  // A comma ends the number as a blank does: text typed with thousands
  // separators reads as its first group, and no process locale can make the
  // comma a decimal point.
  std::string t(text);
  for (auto& c : t)
    if (c == ',') c = ' ';
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  return end == t.c_str() ? 0.0 : v;
}

}  // namespace engine::dbf
