// identity_checks.h: check-digit tests for the national identity number, the
// unified business number, and time-of-day texts.
#pragma once

#include <string_view>

namespace dbtool::numerals {

// A national identity number: 10 characters, a first character in the
// letter table "0123456789ABCDEFGHJKLMNPQRSTUVXYWZIO" (its value is its
// position), "1" or "2" second, "0".."3" third, characters 2..9 in the table,
// and a last digit that completes the weighted sum (first value v counts as
// v / 10 + 9 * (v mod 10), characters 2..9 weigh 8..1) to a multiple of 10.
bool isValidIdentityNumber(std::string_view text);

// A unified business number: 8 digits weighted 1 2 1 2 1 2 4 1, each product
// reduced to the sum of its digits while above 9, the sum a multiple of 10;
// a seventh digit 7 may count as 1 or as 0.
bool isValidBusinessNumber(std::string_view text);

// HH:MM or HH:MM:SS (blanks read as 0, missing characters as blanks):
// hours 0..24 with 24 only as 24:00, minutes 0..59, and for an 8-character
// text seconds 0..59. Any other character in a number place is invalid.
bool isValidTimeOfDay(std::string_view text);

}  // namespace dbtool::numerals
