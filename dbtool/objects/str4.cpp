// str4.cpp: see dbtool/objects/str4.h.
#include "dbtool/objects/str4.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dbtool/code_page.h"
#include "dbtool/text/full_width.h"

int Str4::assign(const char* text, unsigned length) {
  if (text == nullptr) length = 0;
  // Text longer than maximum is cut but still assigned, and -1 reports the cut. Example: maximum 3
  // and "abcd" gives "abc" and -1.
  const bool cut = length > maximum();
  const unsigned wanted = cut ? maximum() : length;
  (void)setLen(wanted);  // fixed kinds keep their length
  const unsigned have = len();
  // Only what fits in the current length is copied, and the rest is padded with spaces. A fixed
  // length of 5 assigned "ab" holds "ab   ". memmove allows text to overlap this buffer.
  const unsigned copied = std::min(wanted, have);
  char* dst = ptr();
  if (copied > 0) std::memmove(dst, text, copied);
  if (have > copied) std::memset(dst + copied, ' ', have - copied);
  changed();
  return cut ? -1 : 0;
}

int Str4::assign(const char* text) { return assign(text, text == nullptr ? 0u : static_cast<unsigned>(std::strlen(text))); }

int Str4::assign(const Str4& other) {
  // Assigning a string to itself changes nothing.
  if (&other == this) return 0;
  return assign(other.ptr(), other.len());
}

void Str4::writeRightAligned(const std::string& digits, bool zeroFill) {
  const unsigned length = len();
  char* dst = ptr();
  // A number too wide for the field fills it with '*': length 3 and "1234" give "***".
  if (digits.size() > length) {
    std::memset(dst, '*', length);
    changed();
    return;
  }
  const std::size_t pad = length - digits.size();
  if (zeroFill) {
    // The sign stays in front of the zeros.
    std::size_t signs = (!digits.empty() && digits[0] == '-') ? 1 : 0;
    std::memcpy(dst, digits.data(), signs);
    std::memset(dst + signs, '0', pad);
    std::memcpy(dst + signs + pad, digits.data() + signs, digits.size() - signs);
  } else {
    std::memset(dst, ' ', pad);
    std::memcpy(dst + pad, digits.data(), digits.size());
  }
  changed();
}

void Str4::assignLong(long value, int width, int zeroFill) {
  // When assignLongDirect returns true, the value counts as assigned and no text is written.
  if (assignLongDirect(value)) return;
  // A negative width keeps the current length; otherwise the width is capped at maximum.
  if (width >= 0) (void)setLen(std::min(static_cast<unsigned>(width), maximum()));
  writeRightAligned(std::to_string(value), zeroFill != 0);
}

void Str4::assignDouble(double value, int decimals, int width) {
  if (assignDoubleDirect(value)) return;
  if (width >= 0) (void)setLen(std::min(static_cast<unsigned>(width), maximum()));
  char buf[400];
  // Decimals are clamped to 0 through 15. Example: 3.14159 with 2 decimals and width 6 gives "
  // 3.14".
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 15), value);
  writeRightAligned(buf, false);
}

// Parses a leading number from the text; text with no number gives 0.
long Str4::getLong() const { return std::strtol(text().c_str(), nullptr, 10); }

double Str4::getDouble() const { return std::strtod(text().c_str(), nullptr); }

std::string Str4::text() const { return std::string(ptr(), len()); }

const char* Str4::str() {
  // The copy gives the text a terminating null. The pointer stays valid until the next str() call.
  m_terminated = text();
  return m_terminated.c_str();
}

Str4len Str4::substr(unsigned pos, unsigned length) {
  const unsigned have = len();
  if (pos > have) pos = have;
  // pos and length are clamped to the text. With length 5, pos 7 becomes 5 with length 0, and pos
  // 3 with length 10 gives length 2. The result points into this buffer.
  if (length > have - pos) length = have - pos;
  return Str4len(ptr() + pos, length);
}

int Str4::find(const Str4& part) const {
  const std::string hay = text();
  const std::size_t at = hay.find(part.text());
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int Str4::compare(const Str4& other) const {
  const unsigned a = len();
  const unsigned b = other.len();
  int c = std::memcmp(ptr(), other.ptr(), std::min(a, b));
  if (c != 0) return c < 0 ? -1 : 1;
  // Bytes compare as unsigned, and when one string is a prefix of the other, the shorter sorts
  // first.
  return a == b ? 0 : (a < b ? -1 : 1);
}

void Str4::set(char c) {
  std::memset(ptr(), c, len());
  changed();
}

void Str4::lower() {
  char* p = ptr();
  for (unsigned i = 0; i < len(); ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    // A byte of 0x81 or above is taken as the first of a double-byte pair, so it and the byte
    // after it are skipped. Only ASCII letters change case.
    if (c >= 0x81) {
      ++i;  // second byte of a double-byte character is never a letter to change
      continue;
    }
    if (c >= 'A' && c <= 'Z') p[i] = static_cast<char>(c + 32);
  }
  changed();
}

void Str4::upper() {
  char* p = ptr();
  for (unsigned i = 0; i < len(); ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c >= 0x81) {
      ++i;
      continue;
    }
    if (c >= 'a' && c <= 'z') p[i] = static_cast<char>(c - 32);
  }
  changed();
}

void Str4::trim() {
  unsigned length = len();
  const char* p = ptr();
  while (length > 0 && p[length - 1] == ' ') --length;
  if (length != len()) (void)setLen(length);
}

Str4ptr::Str4ptr(char* text) : m_text(text), m_length(text == nullptr ? 0 : static_cast<unsigned>(std::strlen(text))) {}

// With null bytes the maximum is 0, so only setLen(0) succeeds.
Str4max::Str4max(void* bytes, unsigned maximum)
    : m_bytes(static_cast<char*>(bytes)), m_maximum(bytes == nullptr ? 0 : maximum) {}

int Str4max::setLen(unsigned length) {
  if (length > m_maximum) return -1;
  // Growing fills the new positions with spaces. A null terminator is written only when there is
  // room below the maximum.
  for (unsigned i = m_length; i < length; ++i) m_bytes[i] = ' ';
  m_length = length;
  if (m_length < m_maximum) m_bytes[m_length] = '\0';
  return 0;
}

int Dword::assignHalf(const char* text) {
  if (text == nullptr) return -1;
  // The text is converted by spacedFullWidth for the active code page before assignment. The
  // assign may still cut it and return -1.
  const std::string wide = dbtool::text::spacedFullWidth(text, dbtool::activeCodePage());
  return Str4::assign(wide.data(), static_cast<unsigned>(wide.size()));
}
