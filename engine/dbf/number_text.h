// number_text.h: numbers as a table stores them in its N and F fields (and
// in the 10-digit memo pointers of dBASE memo fields): ASCII text
// right-aligned in the field's width with exactly the field's decimals.
// Invariants: formatNumber() gives exactly `width` bytes, or "" when width
// < 1; a value that does not fit (or is not finite) fills the width with '*'
// as dBASE does, never fewer decimals; parseNumber() never fails (text that
// holds no number reads as 0).
// Byte layout: docs/formats/dbf.md ("Field types and storage").
// The expression module formats and reads numbers by its own rules (STR(),
// VAL(); expr/expr_text.h): these are the field's.
#pragma once

#include <string>
#include <string_view>

namespace engine::dbf {

// `value` rounded half away from zero to `decimals` places, right-aligned in
// `width` bytes; '*' filled when too wide.
std::string formatNumber(double value, int width, int decimals);

// The number at the start of `text` after blanks; a comma ends it ("1,234"
// reads as 1); 0 when there is none.
double parseNumber(std::string_view text);

}  // namespace engine::dbf
