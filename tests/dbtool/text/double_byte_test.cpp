// double_byte_test.cpp: the double-byte rule through chkDBCSstr, chkSBCS and
// fixSpilChi, on Big5 bytes whose second byte is "@" (一 A4 40) or "\"
// (許 B3 5C), the cases a byte-by-byte test gets wrong.
#include "dbtool/text/double_byte.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dbtool/legacy_text.h"

namespace {

struct KindCase {
  const char* text;
  int position;
  int kind;
};

TEST(DoubleByteRule, ClassifiesBytesFromTheStart) {
  const KindCase cases[] = {
      {"ab", 1, 0},
      {"\xA4\x40", 0, 1},
      {"\xA4\x40", 1, 2},  // "@" as a second byte
      {"a\xA4\x40"
       "b",
       2, 2},
      {"a\xA4\x40"
       "b",
       3, 0},
      {"\xB3\x5C\x5C", 1, 2},      // "\" as a second byte ...
      {"\xB3\x5C\x5C", 2, 0},      // ... and the "\" after the pair stands alone
      {"\xA4\xA4\xA4\xA4", 2, 1},  // a second byte's value never starts a pair
      {"a\xA4\x40", 10, 2},        // beyond the end: the last byte
      {"", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.position));
    EXPECT_EQ(chkDBCSstr(c.text, c.position), c.kind);
  }
}

TEST(DoubleByteRule, CountsUnpairedBytesIgnoringBlanks) {
  EXPECT_EQ(chkSBCS(""), 0);
  EXPECT_EQ(chkSBCS("  "), 0);
  EXPECT_EQ(chkSBCS("\xA4\x40 \xA4\xA4"), 0);
  EXPECT_EQ(chkSBCS("\xA4\x40"
                    "a"),
            1);
  EXPECT_EQ(chkSBCS("\xA4\xA4\xA4"), 1);  // a first byte with nothing after it
}

struct SplitCase {
  const char* name;
  const char* before;
  int k;
  const char* after;
};

TEST(DoubleByteRule, FixSpilChiKeepsTheCharacterAtTheCutWhole) {
  const SplitCase cases[] = {
      {"pair on bytes 4 and 5",
       "abc\xA4\xA4"
       "de",
       5,
       "abc \xA4\xA4"
       "d"},
      {"pair starts at byte k",
       "abc\xA4\xA4"
       "de",
       4,
       "abc\xA4\xA4"
       "de"},
      {"pair ends before byte k",
       "abc\xA4\xA4"
       "de",
       6,
       "abc\xA4\xA4"
       "de"},
      {"byte k is a blank", "ab \xA4\xA4", 3, "ab \xA4\xA4"},
      {"a second byte in the lead range is no lead",
       "a\xA4\xA4\xA4\xA4"
       "b",
       4,
       "a\xA4\xA4\xA4\xA4"
       "b"},
      {"last byte left as a first byte", "a\xA4\x40\xA4\x40", 3, "a \xA4\x40 "},
      {"beyond the end", "ab", 9, "ab"},
      {"empty", "", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char text[32];
    std::snprintf(text, sizeof text, "%s", c.before);
    fixSpilChi(text, c.k);
    EXPECT_EQ(std::string(text), std::string(c.after));
  }
}

TEST(DoubleByteRule, WholeCharacterLengthNeverEndsOnAFirstByte) {
  using dbtool::text::wholeCharacterLength;
  EXPECT_EQ(wholeCharacterLength("ab\xA4\x40"
                                 "c",
                                 3),
            2u);
  EXPECT_EQ(wholeCharacterLength("ab\xA4\x40"
                                 "c",
                                 4),
            4u);
  EXPECT_EQ(wholeCharacterLength("\xB3\x5C\xB3\x5C", 3), 2u);
  EXPECT_EQ(wholeCharacterLength("abc", 10), 3u);
}

}  // namespace
