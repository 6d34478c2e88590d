// chinese_numerals.h: amounts and years written in Chinese numerals, in the
// active code page (Big5; GBK with the Simplified forms on a GBK system).
// Capital digits 零壹貳參肆伍陸柒捌玖; place words by power of ten p:
// 拾 (p = 1, 5, 9), 佰 (2, 6, 10), 仟 (3, 7, 11), 萬 (4), 億 (8), 兆 (12), and
// "??" for any other power.
#pragma once

#include <string>

namespace dbtool::numerals {

// The capital form of a digit 0..9; two blanks for any other value.
std::string capitalDigit(int digit);

// A whole amount in capital numerals: 1005 gives 壹仟零伍, 705000 柒拾萬零伍仟,
// 1000000005 壹拾億零伍. The fraction is dropped; 0 gives 零; a negative
// amount (or one that is not a number) gives an empty text.
std::string capitalAmount(double amount);

// The years 85..99 in plain numerals (八十五 ... 九十, 九十一 ... 九十九);
// an empty text for any other value.
std::string yearInWords(double year);

}  // namespace dbtool::numerals
