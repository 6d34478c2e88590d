// double_byte.h: the double-byte rule for texts in Big5 or GBK.
// Scanning from the start of a text, a lead byte (0x81..0xFE) that is not
// itself the second byte of a pair starts a double-byte character, and the
// byte after it is that character's second byte whatever its value (Big5
// second bytes run 0x40..0x7E and 0xA1..0xFE, so a second byte may be '\' or
// '@'). A byte can therefore only be classified by walking from the start;
// nothing here looks at a byte in isolation except isLeadByte.
#pragma once

#include <cstddef>
#include <string_view>

namespace dbtool::text {

// Classes of a byte within its text. The values are those the legacy
// chkDBCSstr returns: never renumber.
enum class ByteKind { Single = 0, Lead = 1, Trail = 2 };

constexpr bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Class of the byte at `position` (0-based). A position at or beyond the end
// gives the class of the last byte. Precondition: `text` is not empty.
ByteKind byteKindAt(std::string_view text, std::size_t position);

// The largest length <= limit at which `text` can be cut without leaving
// the first byte of a pair at its end.
std::size_t wholeCharacterLength(std::string_view text, std::size_t limit);

// Prepares `text` to be cut to k - 1 bytes (k is 1-based): when a double-byte
// character occupies bytes k - 1 and k, a blank is inserted before it; the
// text keeps its length (its last byte is lost), and a first byte of a pair
// left at the end becomes a blank. Nothing happens when the text is empty,
// when byte k is a blank or lies beyond the end.
void keepCharacterWhole(char* text, std::size_t k);

// Ignoring blanks: 1 as soon as a single-byte character is met; otherwise
// the number of first bytes minus the number of second bytes (0 when the text
// holds complete pairs only).
int pairBalance(std::string_view text);

}  // namespace dbtool::text
