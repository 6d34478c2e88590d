// number_picture.cpp: thousands separators (see dbtool/text/number_picture.h).
#include "dbtool/text/number_picture.h"

#include <cctype>

#include "dbtool/text/fixed_width.h"

namespace dbtool::text {

namespace {

// True when the whole text reads as one decimal number: leading blanks, an
// optional sign, digits with at most one point, at least one digit.
bool isWholeNumber(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  if (text[i] == '-' || text[i] == '+') ++i;
  bool digit = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

}  // namespace

std::string withThousandsSeparators(std::string_view numberText, int decimals) {
  if (numberText.find('*') != std::string_view::npos) return "*";
  std::string text(numberText);
  const long n = static_cast<long>(text.size());
  long point = n;
  if (decimals >= 1) {
    point = n - decimals - 1;
  } else {
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos) point = static_cast<long>(dot);
  }
  if (isBlank(text)) {
    // A blank amount gets its point and then the separator places as blanks,
    // so it lines up with the filled amounts of its column.
    if (point >= 0 && point < n) text[static_cast<std::size_t>(point)] = '.';
  } else if (!isWholeNumber(text)) {
    std::string stars(text.size(), '*');
    if (point > 0 && point < n) stars[static_cast<std::size_t>(point)] = '.';
    return stars;
  }
  // Walk left from the point; every third place (but never the first byte)
  // gets a separator, inserted before the digits already passed.
  int counted = 0;
  for (long i = (point > n ? n : point) - 1; i >= 1; --i) {
    if (++counted < 3) continue;
    counted = 0;
    const auto at = static_cast<std::size_t>(i);
    const char left = text[at - 1];
    if (left == ' ') {
      text.insert(at, 1, ' ');
    } else if (left == '-' || left == '+') {
      text.insert(at, 1, left);
      text[at - 1] = ' ';
    } else {
      text.insert(at, 1, ',');
    }
  }
  return text;
}

}  // namespace dbtool::text
