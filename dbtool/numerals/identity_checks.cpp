// identity_checks.cpp: see dbtool/numerals/identity_checks.h.
#include "dbtool/numerals/identity_checks.h"

#include <optional>

namespace dbtool::numerals {

namespace {

// A character's value is its index in this string, so the ten digits carry 0 to 9 and the letters
// carry 10 and up; letterValue returns that index, or none for a character not in the string.
constexpr std::string_view kLetterTable = "0123456789ABCDEFGHJKLMNPQRSTUVXYWZIO";
// Weight for each of the eight digits in isValidBusinessNumber, position by position; only the
// seventh, with weight 4, can give a product that needs two reductions.
constexpr int kBusinessWeights[8] = {1, 2, 1, 2, 1, 2, 4, 1};

std::optional<int> letterValue(char c) {
  const std::size_t at = kLetterTable.find(c);
  if (at == std::string_view::npos) return std::nullopt;
  return static_cast<int>(at);
}

// Adds the tens and units until one digit is left: 18 becomes 9, and 28 becomes 10 and then 1.
int reduced(int product) {
  while (product > 9) product = product / 10 + product % 10;
  return product;
}

// Two characters of a time text from `from` as a number; blanks (and
// characters past the end) read as 0; none when another character is there.
std::optional<int> timePart(std::string_view text, std::size_t from) {
  int value = 0;
  for (std::size_t i = from; i < from + 2; ++i) {
    // Reading past the end counts as a blank, and a blank counts as a zero digit: "9" alone reads
    // as 90, while " 9" reads as 9.
    const char c = i < text.size() ? text[i] : ' ';
    if (c == ' ') {
      value *= 10;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return value;
}

}  // namespace

// Needs at least ten characters, and anything after the tenth is ignored. The first character's
// value adds its tens plus nine times its units, so a value of 10 adds 1. Characters one to eight
// are weighted 8 down to 1. The check digit must bring sum % 10 up to exactly 0 or 10.
bool isValidIdentityNumber(std::string_view text) {
  if (text.size() < 10) return false;
  if (text[1] != '1' && text[1] != '2') return false;
  if (text[2] < '0' || text[2] > '3') return false;
  const std::optional<int> first = letterValue(text[0]);
  if (!first) return false;
  int sum = *first / 10 + 9 * (*first % 10);
  for (std::size_t i = 1; i <= 8; ++i) {
    const std::optional<int> v = letterValue(text[i]);
    if (!v) return false;
    sum += static_cast<int>(9 - i) * *v;
  }
  const char check = text[9];
  if (check < '0' || check > '9') return false;
  const int total = sum % 10 + (check - '0');
  return total == 0 || total == 10;
}

// Needs exactly eight digits. Each digit times its weight is reduced to one digit before summing,
// and the sum must be a multiple of 10.
bool isValidBusinessNumber(std::string_view text) {
  if (text.size() != 8) return false;
  int sumExceptSeventh = 0;
  int seventh = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    const int product = reduced((text[i] - '0') * kBusinessWeights[i]);
    if (i == 6)
      seventh = product;
    else
      sumExceptSeventh += product;
  }
  // For any seventh digit but 7 the reduced products are summed plainly.
  if (text[6] != '7') return (sumExceptSeventh + seventh) % 10 == 0;
  // 7 x 4 = 28 reduces to 10 and then 1; the rule lets it count as 1 or 0.
  return (sumExceptSeventh + 1) % 10 == 0 || sumExceptSeventh % 10 == 0;
}

// Hours are read from characters 0 and 1 and minutes from characters 3 and 4, and the separators
// between them are not checked. Seconds at 6 and 7 are read only when the text is exactly eight
// long. "24:00" passes and "24:01" fails.
bool isValidTimeOfDay(std::string_view text) {
  const std::optional<int> hours = timePart(text, 0);
  const std::optional<int> minutes = timePart(text, 3);
  if (!hours || !minutes) return false;
  if (*hours > 24 || (*hours == 24 && *minutes != 0) || *minutes > 59) return false;
  if (text.size() == 8) {
    const std::optional<int> seconds = timePart(text, 6);
    if (!seconds || *seconds > 59) return false;
  }
  return true;
}

}  // namespace dbtool::numerals
