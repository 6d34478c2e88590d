// fixed_width.h: building and reshaping the blank-padded texts of character
// fields: repetition, descending keys, trimming, justification, zero fill,
// fixed-width copies and centring.
// Invariants: the in-place functions never change a text's length; the
// functions that return a new text say what length it has. Texts are bytes of
// the active code page; only fitToWidth knows about double-byte characters.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace dbtool::text {

// `text` repeated `count` times (empty for count <= 0).
std::string repeated(std::string_view text, int count);

// Each byte c becomes (159 - c) mod 256, so that the keys of two texts
// compare in the reverse order (descending index keys).
std::string descendingKey(std::string_view text);

// `text` without its trailing blanks, line feeds and carriage returns.
std::string_view withoutTrailingBlanks(std::string_view text);
// `text` without its leading blanks.
std::string_view withoutLeadingBlanks(std::string_view text);
// True when `text` is empty or holds only blanks.
bool isBlank(std::string_view text);

// Every blank becomes "0".
void blanksToZeros(std::span<char> text);
// The blanks are removed, the other bytes keep their order, and as many "0"
// as blanks were removed go in front (" 1 2" becomes "0012").
void blanksToLeadingZeros(std::span<char> text);
// The part from the first non-blank byte moves to the front (inner blanks
// kept), blanks fill the end.
void leftJustify(std::span<char> text);
// The part up to the last non-blank byte moves to the end, blanks fill the
// front.
void rightJustify(std::span<char> text);

// Writes exactly `width` bytes at `destination` (the source, cut or padded
// with blanks) and a terminator after them: the caller provides width + 1
// bytes. The source may overlap the destination.
void copyFixedWidth(char* destination, std::string_view source, std::size_t width);

// `text` padded with blanks to `width` bytes, or cut to `width` bytes; a
// double-byte character that the cut would split is replaced by a blank.
std::string fitToWidth(std::string_view text, std::size_t width);

// The text without leading and trailing blanks, placed in a field of the
// text's own length after (length - trimmed length) / 2 blanks.
std::string centered(std::string_view text);

}  // namespace dbtool::text
