// double_byte.cpp: the double-byte rule (see dbtool/text/double_byte.h).
#include "dbtool/text/double_byte.h"

#include <cstring>

namespace dbtool::text {

// A byte right after a lead is always a trail whatever its value, so the kind is found by walking
// from the start; a position past the end reads the last byte.
ByteKind byteKindAt(std::string_view text, std::size_t position) {
  if (position >= text.size()) position = text.size() - 1;
  ByteKind kind = ByteKind::Single;
  for (std::size_t i = 0; i <= position; ++i) {
    if (kind == ByteKind::Lead)
      kind = ByteKind::Trail;
    else
      kind = isLeadByte(static_cast<unsigned char>(text[i])) ? ByteKind::Lead : ByteKind::Single;
  }
  return kind;
}

// A pair that would cross limit is left out: with a lead at index 2 and limit 3 the result is 2.
std::size_t wholeCharacterLength(std::string_view text, std::size_t limit) {
  if (limit >= text.size()) return text.size();
  std::size_t i = 0;
  while (i < limit) {
    const std::size_t step = isLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    if (i + step > limit) break;
    i += step;
  }
  return i;
}

void keepCharacterWhole(char* text, std::size_t k) {
  const std::size_t length = std::strlen(text);
  if (length == 0 || k < 2 || k > length || text[k - 1] == ' ') return;
  // Walk whole characters up to the one that holds byte k - 1 (1-based).
  std::size_t i = 0;
  while (i < k - 2) i += isLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  // Only a pair whose lead is byte k - 1 crosses the cut. Inserting a blank before it moves the
  // pair to start at byte k and drops the last byte, and a lead left last without its trail is
  // blanked as well. Example: k 5 with a lead at index 3 moves it to index 4.
  if (i != k - 2 || !isLeadByte(static_cast<unsigned char>(text[i]))) return;
  std::memmove(text + i + 1, text + i, length - i - 1);
  text[i] = ' ';
  if (byteKindAt(std::string_view(text, length), length - 1) == ByteKind::Lead) text[length - 1] = ' ';
}

// Returns 1 as soon as a non-blank single byte is seen; otherwise leads minus trails among the
// non-blank bytes, so complete pairs give 0.
int pairBalance(std::string_view text) {
  int balance = 0;
  ByteKind kind = ByteKind::Single;
  for (char c : text) {
    kind = kind == ByteKind::Lead ? ByteKind::Trail
                                  : (isLeadByte(static_cast<unsigned char>(c)) ? ByteKind::Lead : ByteKind::Single);
    if (c == ' ') continue;
    if (kind == ByteKind::Single) return 1;
    balance += kind == ByteKind::Lead ? 1 : -1;
  }
  return balance;
}

}  // namespace dbtool::text
