// fixed_width.cpp: blank-padded text helpers (see dbtool/text/fixed_width.h).
#include "dbtool/text/fixed_width.h"

#include <algorithm>
#include <cstring>

#include "dbtool/text/double_byte.h"

namespace dbtool::text {

std::string repeated(std::string_view text, int count) {
  std::string out;
  if (count <= 0) return out;
  out.reserve(text.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// Maps each byte c to 159 - c modulo 256. For bytes 0..159 a larger byte gives a smaller one, e.g.
// '0' (48) gives 111 and '1' (49) gives 110, so comparing the keys reverses the order of the
// texts.
std::string descendingKey(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>((159 - static_cast<unsigned char>(c)) & 0xFF);
  return out;
}

// Drops line breaks as well as blanks, while withoutLeadingBlanks below drops blanks only.
std::string_view withoutTrailingBlanks(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
  return text.substr(0, n);
}

std::string_view withoutLeadingBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return text.substr(i);
}

bool isBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

void blanksToZeros(std::span<char> text) { std::replace(text.begin(), text.end(), ' ', '0'); }

void blanksToLeadingZeros(std::span<char> text) {
  // Compact the non-blanks towards the end, then zero the freed front.
  std::size_t write = text.size();
  // Example: " 1 2 " compacts to 12 at the end and becomes "00012".
  for (std::size_t read = text.size(); read-- > 0;)
    if (text[read] != ' ') text[--write] = text[read];
  std::fill(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(write), '0');
}

void leftJustify(std::span<char> text) {
  const std::string_view view(text.data(), text.size());
  const std::size_t first = view.find_first_not_of(' ');
  // All-blank text, or text already starting with a non-blank, is left as is; otherwise "  ab"
  // becomes "ab  ".
  if (first == std::string_view::npos || first == 0) return;
  std::memmove(text.data(), text.data() + first, text.size() - first);
  std::fill(text.end() - static_cast<std::ptrdiff_t>(first), text.end(), ' ');
}

void rightJustify(std::span<char> text) {
  const std::string_view view(text.data(), text.size());
  const std::size_t last = view.find_last_not_of(' ');
  // Mirror of leftJustify: "ab  " becomes "  ab".
  if (last == std::string_view::npos || last + 1 == text.size()) return;
  const std::size_t shift = text.size() - last - 1;
  std::memmove(text.data() + shift, text.data(), last + 1);
  std::fill(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(shift), ' ');
}

// Writes width + 1 bytes, the last a terminator, so destination needs that room; the cut ignores
// double-byte pairs.
void copyFixedWidth(char* destination, std::string_view source, std::size_t width) {
  const std::size_t n = std::min(width, source.size());
  std::memmove(destination, source.data(), n);
  std::memset(destination + n, ' ', width - n);
  destination[width] = '\0';
}

std::string fitToWidth(std::string_view text, std::size_t width) {
  // The cut is at a character boundary, so a pair that would cross width is replaced by padding
  // blanks.
  std::string out(text.substr(0, wholeCharacterLength(text, width)));
  out.resize(width, ' ');
  return out;
}

std::string centered(std::string_view text) {
  // Only blanks are trimmed: a line break at either end counts as text.
  std::string_view trimmed = withoutLeadingBlanks(text);
  const std::size_t last = trimmed.find_last_not_of(' ');
  trimmed = last == std::string_view::npos ? std::string_view() : trimmed.substr(0, last + 1);
  // The odd blank goes to the right: "ab    " (6 bytes) gets (6 - 2) / 2 = 2 leading blanks, and
  // resize pads back to 6 bytes.
  std::string out((text.size() - trimmed.size()) / 2, ' ');
  out += trimmed;
  out.resize(text.size(), ' ');
  return out;
}

}  // namespace dbtool::text
