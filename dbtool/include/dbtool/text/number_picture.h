// number_picture.h: thousands separators for the right-aligned number texts
// of numeric fields (amounts, byte counts).
// Invariants: the result is the input with one byte added per separator
// place; blank and overflowed inputs keep their length.
#pragma once

#include <string>
#include <string_view>

namespace dbtool::text {

// Inserts "," every three digits to the left of the decimal point.
// `decimals` is -1 (the point is the first "." of the text, or the end) or the
// number of digits after the point (1 or more; 0 counts as -1).
// - A text holding "*" (an overflowed number) gives "*".
// - A text that is not blank and not one whole number gives as many "*",
//   with "." at the point's place when the point lies inside the text.
// - A blank text gives as many blanks, with "." at the point's place when the
//   point lies inside the text.
// - Otherwise a separator place to the left of a blank becomes a blank (the
//   text stays right-aligned), and one to the right of a sign takes the sign,
//   whose old place becomes a blank ("-567890" gives " -567,890").
std::string withThousandsSeparators(std::string_view numberText, int decimals);

}  // namespace dbtool::text
