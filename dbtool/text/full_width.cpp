// full_width.cpp: the full-width tables of Big5 and GBK (see
// dbtool/text/full_width.h).
// Big5: digits A2AF..A2B8, "A".."Z" A2CF..A2E8, "a".."v" A2E9..A2FE,
// "w".."z" A340..A343 and a fixed form for each sign (kBig5Signs).
// GBK: the row A3 holds every printable ASCII character c at A3 (c + 80);
// the blank is A1A1, "$" A1E7 and "~" A1AB, the forms the system's GBK
// texts use for those three.
#include "dbtool/text/full_width.h"

#include <array>

#include "dbtool/text/double_byte.h"

namespace dbtool::text {

namespace {

// One ASCII sign and the byte pair that replaces it in the Big5 table.
struct SignForm {
  char ascii;
  unsigned char lead;
  unsigned char trail;
};

constexpr SignForm kBig5Signs[] = {
    {'~', 0xA1, 0xE3}, {'`', 0xA1, 0xAB},  {'!', 0xA1, 0x49}, {'@', 0xA2, 0x49}, {'#', 0xA1, 0xAD}, {'$', 0xA2, 0x43},
    {'%', 0xA2, 0x48}, {'^', 0xC6, 0xD9},  {'&', 0xA1, 0xAE}, {'*', 0xC6, 0xE6}, {'(', 0xA1, 0x5D}, {')', 0xA1, 0x5E},
    {'-', 0xA1, 0xD0}, {'+', 0xA1, 0xCF},  {'|', 0xA1, 0xFD}, {'_', 0xA1, 0xC4}, {'=', 0xA1, 0xD7}, {'{', 0xA1, 0x61},
    {'}', 0xA1, 0x62}, {'[', 0xC6, 0xE4},  {']', 0xC6, 0xE5}, {';', 0xA1, 0x46}, {':', 0xA1, 0x47}, {',', 0xA1, 0x41},
    {'<', 0xA1, 0xD5}, {'.', 0xA1, 0x44},  {'>', 0xA1, 0xD6}, {'/', 0xA1, 0xFE}, {' ', 0xA1, 0x40}, {'\'', 0xC8, 0xCF},
    {'?', 0xA1, 0x48}, {'\\', 0xA2, 0x40}, {'"', 0xC8, 0xD0},
};

constexpr char kFirstPrintable = ' ';
constexpr char kLastPrintable = '~';
// Ninety-five entries, one per byte from blank to tilde; a character's entry sits at c -
// kFirstPrintable.
constexpr std::size_t kPrintableCount = kLastPrintable - kFirstPrintable + 1;

using Table = std::array<DoubleByte, kPrintableCount>;

Table buildBig5() {
  Table t{};
  for (char c = kFirstPrintable; c <= kLastPrintable; ++c) {
    DoubleByte form{0, 0};
    // Digits and letters are computed from their distance to the first of their run: '5' gives
    // trail 0xAF + 5 = 0xB4, and 'x' gives 0xA3, 0x41. Any other character takes the matching
    // kBig5Signs entry, or keeps {0, 0} if none matches.
    if (c >= '0' && c <= '9') {
      form = {0xA2, static_cast<unsigned char>(0xAF + (c - '0'))};
    } else if (c >= 'A' && c <= 'Z') {
      form = {0xA2, static_cast<unsigned char>(0xCF + (c - 'A'))};
    } else if (c >= 'a' && c <= 'v') {
      form = {0xA2, static_cast<unsigned char>(0xE9 + (c - 'a'))};
    } else if (c >= 'w' && c <= 'z') {
      form = {0xA3, static_cast<unsigned char>(0x40 + (c - 'w'))};
    } else {
      for (const SignForm& s : kBig5Signs)
        if (s.ascii == c) form = {s.lead, s.trail};
    }
    t[static_cast<std::size_t>(c - kFirstPrintable)] = form;
  }
  return t;
}

Table buildGbk() {
  Table t{};
  for (char c = kFirstPrintable; c <= kLastPrintable; ++c) {
    // Every character starts at row 0xA3 with trail c + 0x80, e.g. 'A' (0x41) gives 0xA3 0xC1; the
    // three checks below replace that default.
    DoubleByte form{0xA3, static_cast<unsigned char>(static_cast<unsigned char>(c) + 0x80)};
    if (c == ' ') form = {0xA1, 0xA1};
    if (c == '$') form = {0xA1, 0xE7};
    if (c == '~') form = {0xA1, 0xAB};
    t[static_cast<std::size_t>(c - kFirstPrintable)] = form;
  }
  return t;
}

// Both tables are built once, on the first call; code page 936 picks the GBK table and any other
// value the Big5 one.
const Table& tableFor(int codePage) {
  static const Table big5 = buildBig5();
  static const Table gbk = buildGbk();
  return codePage == 936 ? gbk : big5;
}

}  // namespace

std::optional<DoubleByte> fullWidthOf(char c, int codePage) {
  // Bytes outside blank..tilde, including those that read as negative in a signed char, have no
  // entry; otherwise the table entry is returned as stored.
  if (c < kFirstPrintable || c > kLastPrintable) return std::nullopt;
  return tableFor(codePage)[static_cast<std::size_t>(c - kFirstPrintable)];
}

std::optional<char> halfWidthOf(DoubleByte pair, int codePage) {
  const Table& t = tableFor(codePage);
  // Linear search of the 95 entries; the index of the first equal pair gives back the ASCII
  // character.
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] == pair) return static_cast<char>(kFirstPrintable + static_cast<char>(i));
  return std::nullopt;
}

std::string toFullWidth(std::string_view text, int codePage) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A lead byte with a following byte is copied as a pair untouched; a lead byte at the very end
    // is handled as a single byte. The result can be up to twice as long as the input.
    if (isLeadByte(c) && i + 1 < text.size()) {
      out += text.substr(i, 2);
      ++i;
    } else if (auto form = fullWidthOf(text[i], codePage)) {
      out += static_cast<char>(form->lead);
      out += static_cast<char>(form->trail);
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string toHalfWidth(std::string_view text, int codePage) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Only pairs found in the table shrink to one byte; every other pair is copied whole.
    if (isLeadByte(c) && i + 1 < text.size()) {
      const DoubleByte pair{c, static_cast<unsigned char>(text[i + 1])};
      if (auto ascii = halfWidthOf(pair, codePage))
        out += *ascii;
      else
        out += text.substr(i, 2);
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string spacedFullWidth(std::string_view text, int codePage) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A blank goes between every two input bytes, so "ab" gives two pairs with one blank between
    // them, five bytes.
    if (i > 0) out += ' ';
    if (auto form = fullWidthOf(text[i], codePage)) {
      out += static_cast<char>(form->lead);
      out += static_cast<char>(form->trail);
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace dbtool::text
