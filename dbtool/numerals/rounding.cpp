// rounding.cpp: see dbtool/numerals/rounding.h.
#include "dbtool/numerals/rounding.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace dbtool::numerals {

// Truncates toward zero and adds one when the dropped fraction is at least 0.5. The fraction of a
// negative value is never positive, so negatives only truncate: 2.5 gives 3 but -2.5 gives -2 with
// places 0.
double roundHalfUpTowardZero(double value, int places) {
  const double scale = std::pow(10.0, places);
  const double scaled = value * scale;
  double whole = std::trunc(scaled);
  if (scaled - whole >= 0.5) whole += 1;
  return whole / scale;
}

DigitCounts countDigits(double value) {
  DigitCounts counts;
  // NaN and infinities return a default-built DigitCounts.
  if (!std::isfinite(value)) return counts;
  const double whole = std::trunc(value);
  char buffer[400];
  // A zero whole part leaves integerDigits at its default. A minus sign is counted by strlen, so
  // -12.5 gives 3.
  if (whole != 0) {
    std::snprintf(buffer, sizeof buffer, "%.0f", whole);
    counts.integerDigits = static_cast<int>(std::strlen(buffer));
  }
  // The fraction is printed with eight decimals and trailing zeros are then dropped: 1.25 prints
  // "0.25000000" and gives 2 decimals. point[significant] is the last kept digit because the
  // digits start at point[1].
  std::snprintf(buffer, sizeof buffer, "%.8f", value - whole);
  const char* point = std::strchr(buffer, '.');
  if (point != nullptr) {
    int significant = static_cast<int>(std::strlen(point + 1));
    while (significant > 0 && point[significant] == '0') --significant;
    counts.decimals = significant;
  }
  return counts;
}

}  // namespace dbtool::numerals
