// date_picture.h: dates laid out by, and read through, a picture such as
// "YY.MM.DD" or "MM/DD/CCYY".
// Picture letters: C century (or, for the ROC layout, the hundreds digit of
// the ROC year), Y year, M month, D day, A (ROC layout only) the year code.
// Every other picture character is copied as it is.
#pragma once

#include <string>
#include <string_view>

#include "dbtool/dates/roc_calendar.h"

namespace dbtool::dates {

// Lays out a stored date in the ROC picture template "CYY/MM/DDA": C the
// hundreds digit of the ROC year, YY its last two digits, MM, DD and A the
// year code (yearCode). A run of one letter takes the last characters of
// that letter's part of the template; a run longer than the part is padded
// with blanks on the left. A blank date (or a day "00") gives blanks of the
// picture's length.
std::string layoutRocByPicture(std::string_view ccyymmdd, std::string_view picture, TwoDigitEra era);

// Reads `text` through an engine picture into CCYYMMDD: each C, Y, M and D of
// the picture takes the text's character at the same place. Without C the
// year's two digits fall in the 1900s; "YYYY" gives the whole year. Then:
// with `centuryMode` set, a year below 2000 moves into 2000..2099 keeping its
// last two digits; without it, a year of 2000 or later sets `centuryMode`.
// Missing parts stay blank (the result is then not a valid date).
std::string storedFromPicture(std::string_view text, std::string_view picture, bool& centuryMode);

}  // namespace dbtool::dates
