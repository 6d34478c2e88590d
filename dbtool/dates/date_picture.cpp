// date_picture.cpp: see dbtool/dates/date_picture.h.
#include "dbtool/dates/date_picture.h"

#include <cstdio>
#include <cstdlib>

namespace dbtool::dates {

namespace {

// Aligned with the 10 characters of source below: C at 0, YY at 1..2, MM at 4..5, DD at 7..8, A at
// 9.
constexpr std::string_view kRocTemplate = "CYY/MM/DDA";

bool allDigits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

// A month or day read through the picture as two characters: a missing part
// stays blank, a single digit gets a leading zero, a longer run keeps its
// last two characters.
std::string twoCharacters(const std::string& part) {
  if (part.empty()) return "  ";
  if (part.size() == 1) return "0" + part;
  return part.substr(part.size() - 2);
}

}  // namespace

std::string layoutRocByPicture(std::string_view ccyymmdd, std::string_view picture, TwoDigitEra era) {
  const std::string threeDigit = threeDigitFromStored(ccyymmdd);
  if (threeDigit[0] == ' ') return std::string(picture.size(), ' ');
  // For "20240315" on a Roc system, "113/03/15" plus yearCode 'X' (k = 33) gives "113/03/15X".
  const std::string source = threeDigit + yearCode(yearOfStored(ccyymmdd), era);
  std::string out;
  for (std::size_t i = 0; i < picture.size();) {
    const char letter = picture[i];
    const std::size_t partFrom = kRocTemplate.find(letter);
    // A '/' is copied as it is, because the template's two slashes would otherwise make '/' a part
    // running from position 3 to 6.
    if (letter == '/' || partFrom == std::string_view::npos) {
      out += letter;
      ++i;
      continue;
    }
    std::size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == letter) ++run;
    const std::size_t partLength = kRocTemplate.find_last_of(letter) - partFrom + 1;
    const std::string part = source.substr(partFrom, partLength);
    // With source "113/03/15X", "YY" gives "13", "Y" gives "3", "YYY" gives " 13" and "CYY" gives
    // "113".
    if (run > partLength)
      out += std::string(run - partLength, ' ') + part;
    else
      out += part.substr(partLength - run);
    i += run;
  }
  return out;
}

std::string storedFromPicture(std::string_view text, std::string_view picture, bool& centuryMode) {
  std::string century, year, month, day;
  for (std::size_t i = 0; i < picture.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    switch (picture[i]) {
      case 'C': century += c; break;
      case 'Y': year += c; break;
      case 'M': month += c; break;
      case 'D': day += c; break;
      default: break;
    }
  }
  std::string fullYear = century + year;
  // A two-character year without C falls in the 1900s; a one-digit year is padded to "   5" below,
  // fails allDigits and stays unconverted.
  if (century.empty() && year.size() == 2) fullYear = "19" + year;
  if (fullYear.size() > 4) fullYear = fullYear.substr(fullYear.size() - 4);
  fullYear.insert(0, 4 - fullYear.size(), ' ');
  if (allDigits(fullYear)) {
    int y = std::atoi(fullYear.c_str());
    // Keeps the last two digits: 1985 becomes 2099 - 14 = 2085.
    if (centuryMode && y < 2000)
      y = 2099 - ((1999 - y) % 100);
    else if (!centuryMode && y >= 2000)
      centuryMode = true;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", y);
    fullYear = buf;
  }
  // Month "3" becomes "03" and "123" keeps "23"; the result is always 8 characters.
  return fullYear + twoCharacters(month) + twoCharacters(day);
}

}  // namespace dbtool::dates
