// rounding.h: the rounding rule of the system's amounts, and counting the
// digits of a number.
#pragma once

namespace dbtool::numerals {

// Scales by 10^places (places may be negative), keeps the whole part, adds 1
// when the fraction is 0.5 or more, and scales back. A negative value's
// fraction is negative, so negative values are always cut toward zero:
// 2.5 gives 3 and -2.5 gives -2 (places 0); 1250 gives 1300 (places -2).
double roundHalfUpTowardZero(double value, int places);

struct DigitCounts {
  int integerDigits = 0;  // length of the whole part written as an integer
                          // (a minus sign included; 0 when the whole part is 0)
  int decimals = 0;       // significant digits of the fraction written with 8
                          // decimals (trailing zeros dropped)
};
DigitCounts countDigits(double value);

}  // namespace dbtool::numerals
