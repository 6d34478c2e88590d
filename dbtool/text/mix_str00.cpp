// mix_str00.cpp: the fixed-width composer mixStr00 (see dbtool/legacy_text.h).
// Invariants: m_work holds at most 80 bytes and never ends in the first byte
// of a pair; m_composedLength >= m_workLength, larger only once a piece did
// not fit (then nothing more is appended until resStr); m_result holds at
// most 80 bytes.
#include <algorithm>
#include <cstring>
#include <string>

#include "dbtool/legacy_report.h"
#include "dbtool/legacy_text.h"
#include "dbtool/text/double_byte.h"
#include "dbtool/text/fixed_width.h"

namespace {
constexpr int kWidth = 80;
constexpr const char* kSource = "..\\P0mixstr";
constexpr unsigned kWorkTooLongLine = 15;
constexpr unsigned kLengthTooLargeLine = 20;
}  // namespace

mixStr00::mixStr00() : m_work{}, m_workLength(0), m_composedLength(0), m_result{}, m_length(0) {}

void mixStr00::append(const char* text, bool dropTrailingBlanks) {
  std::string_view piece = text == nullptr ? std::string_view() : std::string_view(text);
  if (dropTrailingBlanks) piece = dbtool::text::withoutTrailingBlanks(piece);
  const bool allHeld = m_composedLength == m_workLength;
  m_composedLength += static_cast<int>(piece.size());
  if (!allHeld) return;
  const std::size_t room = static_cast<std::size_t>(kWidth - m_workLength);
  const std::size_t kept = dbtool::text::wholeCharacterLength(piece, room);
  std::memcpy(m_work + m_workLength, piece.data(), kept);
  m_workLength += static_cast<int>(kept);
  m_work[m_workLength] = '\0';
  // A piece that did not fit whole leaves m_composedLength above
  // m_workLength, which process() reports.
}

void mixStr00::addStr(const char* text) { append(text, true); }

void mixStr00::addSpc(const char* text) { append(text, false); }

void mixStr00::setLen(int length) { m_length = length; }

void mixStr00::process() {
  if (m_composedLength > kWidth) dbtool::internalFault("len1 > 80", kSource, kWorkTooLongLine);
  int length = std::max(m_length, 0);
  if (length > kWidth) {
    dbtool::internalFault("len > 80", kSource, kLengthTooLargeLine);
    length = kWidth;
  }
  // Over 80 blanks, cut without splitting a double-byte character.
  char laid[kWidth + 1];
  std::memset(laid, ' ', kWidth);
  laid[kWidth] = '\0';
  std::memcpy(laid, m_work, static_cast<std::size_t>(m_workLength));
  dbtool::text::keepCharacterWhole(laid, static_cast<std::size_t>(length) + 1);
  std::memcpy(m_result, laid, static_cast<std::size_t>(length));
  m_result[length] = '\0';
}

char* mixStr00::getStr() { return m_result; }

void mixStr00::resStr() {
  m_work[0] = '\0';
  m_workLength = 0;
  m_composedLength = 0;
}
