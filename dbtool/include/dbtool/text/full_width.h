// full_width.h: half-width (ASCII) and full-width forms of the printable
// ASCII characters in Big5 (code page 950) and GBK (code page 936).
// Invariants: each code page's table maps the 95 printable ASCII characters
// (blank to "~") onto 95 distinct two-byte characters, so toHalfWidth
// reverses toFullWidth exactly. Double-byte characters are walked by the
// double-byte rule and never split; a second byte that happens to equal an
// ASCII code (Big5 "許" is B3 5C) is never taken for that ASCII character.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dbtool::text {

struct DoubleByte {
  unsigned char lead;
  unsigned char trail;
  bool operator==(const DoubleByte&) const = default;
};

// The full-width form of a printable ASCII character in `codePage` (950 or
// 936; any other value is taken as 950); none for other bytes.
std::optional<DoubleByte> fullWidthOf(char c, int codePage);
// The ASCII character whose full-width form `pair` is; none when `pair` is
// not in the code page's table.
std::optional<char> halfWidthOf(DoubleByte pair, int codePage);

// Printable ASCII characters become their full-width forms; double-byte
// characters and other bytes are copied unchanged.
std::string toFullWidth(std::string_view text, int codePage);
// Full-width forms in the table become their ASCII characters; everything else
// is copied unchanged.
std::string toHalfWidth(std::string_view text, int codePage);
// The full-width form of each byte of `text`, the forms separated by single
// blanks ("AB" gives "Ａ Ｂ").
std::string spacedFullWidth(std::string_view text, int codePage);

}  // namespace dbtool::text
