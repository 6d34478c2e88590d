// chinese_numerals.cpp: see dbtool/numerals/chinese_numerals.h. The words
// are composed in UTF-8 and converted once to the active code page.
// Groups: 萬 closes the places 5 to 7, 億 the places 9 to 11; 兆 (12) is a
// place of its own, so 1000000000000 reads 壹兆 and 1000000000005 壹兆零伍.
#include "dbtool/numerals/chinese_numerals.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "dbtool/code_page.h"

namespace dbtool::numerals {

namespace {

struct Words {
  const char* digits[10];
  const char* ten;
  const char* hundred;
  const char* thousand;
  const char* tenThousand;
  const char* hundredMillion;
  const char* trillion;
};

constexpr Words kTraditional = {
    {"零", "壹", "貳", "參", "肆", "伍", "陸", "柒", "捌", "玖"}, "拾", "佰", "仟", "萬", "億", "兆"};
constexpr Words kSimplified = {
    {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"}, "拾", "佰", "仟", "万", "亿", "兆"};

const Words& activeWords() { return isGbkSystem() ? kSimplified : kTraditional; }

const char* placeWord(const Words& w, std::size_t power) {
  switch (power) {
    case 1:
    case 5:
    case 9: return w.ten;
    case 2:
    case 6:
    case 10: return w.hundred;
    case 3:
    case 7:
    case 11: return w.thousand;
    case 4: return w.tenThousand;
    case 8: return w.hundredMillion;
    case 12: return w.trillion;
    default: return "??";
  }
}

}  // namespace

std::string capitalDigit(int digit) {
  if (digit < 0 || digit > 9) return "  ";
  return fromUtf8(activeWords().digits[digit]);
}

std::string capitalAmount(double amount) {
  if (!(amount >= 0) || std::isinf(amount)) return std::string();
  // The decimal digits of the whole part; power b of the digit at index i is
  // size - 1 - i.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", std::floor(amount));
  const std::string_view digits(buffer);
  const Words& w = activeWords();
  if (digits == "0") return fromUtf8(w.digits[0]);

  const std::size_t top = digits.size() - 1;
  const auto powerOf = [&](std::size_t index) { return top - index; };
  // Index of the next non-zero digit from `from` on, or npos.
  const auto nextNonZero = [&](std::size_t from) { return digits.find_first_not_of('0', from); };

  std::string out;
  std::size_t index = 0;
  std::size_t previous = top;
  while (index != std::string_view::npos) {
    const std::size_t b = powerOf(index);
    if (previous - b > 1) {
      // At least one zero place was skipped: close the group it left, then 零.
      // 億 closes the places 9 to 11 only: after 兆 (12) it would say 兆億.
      if (previous >= 9 && previous <= 11 && b < 8)
        out += w.hundredMillion;
      else if (previous >= 5 && previous <= 7 && b < 4)
        out += w.tenThousand;
      out += w.digits[0];
    }
    previous = b;
    out += w.digits[digits[index] - '0'];
    if (b == 0) break;
    out += placeWord(w, b);
    index = nextNonZero(index + 1);
    if (index == std::string_view::npos) {
      if (b >= 9 && b <= 11)
        out += w.hundredMillion;
      else if (b >= 5 && b <= 7)
        out += w.tenThousand;
    }
  }
  return fromUtf8(out);
}

std::string yearInWords(double year) {
  static constexpr const char* kUnits[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  if (!(year >= 85 && year < 100)) return std::string();
  const int y = static_cast<int>(year);
  return fromUtf8(std::string(kUnits[y / 10]) + "十" + kUnits[y % 10]);
}

}  // namespace dbtool::numerals
