// fixed_width_test.cpp: padding, trimming, justification, zero fill,
// fixed-width copies, concatenation and the two composers (mixStr00,
// CenterStr), through the exported names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dbtool/legacy_text.h"
#include "internal_fault_recorder.h"

namespace {

using dbtooltest::InternalFaultRecorder;

// space fills the shared string1 buffer and returns it, so each call overwrites the last result; a
// count of zero or below gives "". The two-argument form writes into the caller's buffer and
// returns that buffer.
TEST(FixedWidth, BlanksAndRepetition) {
  EXPECT_STREQ(space(0), "");
  EXPECT_STREQ(space(-3), "");
  EXPECT_STREQ(space(3), "   ");
  char buffer[8];
  EXPECT_EQ(space(buffer, 4), buffer);
  EXPECT_STREQ(buffer, "    ");
  EXPECT_STREQ(replicate("ab", 3), "ababab");
  EXPECT_STREQ(replicate("ab", 0), "");
  EXPECT_EQ(space(2), string1);
}

TEST(FixedWidth, DescendReversesTheOrderOfKeys) {
  // Each result is copied at once: descend writes to the same shared buffer, so the second call
  // would overwrite the first.
  std::string ab = descend("AB");
  std::string ac = descend("AC");
  EXPECT_GT(ab, ac);
  // Each byte b becomes (159 - b) mod 256: 0x01 gives 158, 0xA4 gives 251, and since 159-'B' >
  // 159-'C', "AB" sorts after "AC".
  EXPECT_EQ(static_cast<unsigned char>(descend("\x01")[0]), 158);
  EXPECT_EQ(static_cast<unsigned char>(descend("\xA4")[0]), (159 - 0xA4) & 0xFF);
}

TEST(FixedWidth, Trimming) {
  // trim drops trailing blanks, CR and LF but keeps leading blanks; ltrim drops only leading ones;
  // empty counts null and all-blank text as empty.
  EXPECT_STREQ(trim("ab \r\n "), "ab");
  EXPECT_STREQ(trim(" a b"), " a b");
  EXPECT_STREQ(trim("   "), "");
  char out[16];
  EXPECT_STREQ(trim1(out, "xy  "), "xy");
  EXPECT_STREQ(ltrim("  ab "), "ab ");
  EXPECT_STREQ(ltrim("   "), "");
  EXPECT_EQ(empty(""), 1);
  EXPECT_EQ(empty("   "), 1);
  EXPECT_EQ(empty(" x"), 0);
  EXPECT_EQ(empty(nullptr), 1);
}

struct InPlaceCase {
  const char* name;
  void (*apply)(char*);
  const char* before;
  const char* after;
};

TEST(FixedWidth, InPlaceReshapingKeepsTheLength) {
  const InPlaceCase cases[] = {
      {"zro_str", zro_str, " 1 2", "0102"},
      {"zro_spc leading", zro_spc, "  12", "0012"},
      {"zro_spc inner", zro_spc, " 1 2", "0012"},
      {"zro_spc none", zro_spc, "12", "12"},
      {"zro_spc all blank", zro_spc, "   ", "000"},
      {"l_adjust", [](char* t) { l_adjust(t); }, "  a b ", "a b   "},
      {"l_adjust blank", [](char* t) { l_adjust(t); }, "   ", "   "},
      {"r_adjust", [](char* t) { r_adjust(t); }, " a b  ", "   a b"},
      {"r_adjust full", [](char* t) { r_adjust(t); }, "ab", "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each function rewrites in place, so the case text is copied into a writable array first.
    char text[32];
    std::snprintf(text, sizeof text, "%s", c.before);
    c.apply(text);
    EXPECT_STREQ(text, c.after);
  }
}

TEST(FixedWidth, SubStrCopiesFromAOneBasedStart) {
  EXPECT_STREQ(sub_str("abcdef", 2, 3), "bcd");
  EXPECT_STREQ(sub_str("abc", 2, 10), "bc");
  EXPECT_STREQ(sub_str("abc", 5, 2), "");
  EXPECT_STREQ(sub_str("abc", 1, 0), "");
}

// The output is always size-1 bytes plus a terminator: "AB" with size 6 gives "AB" and three
// blanks. The '#' fill proves buffer[size] is never touched.
TEST(FixedWidth, U4ncpy1WritesExactlySizeMinusOneBytes) {
  struct Case {
    const char* source;
    int size;
    const char* result;
  };
  const Case cases[] = {{"ABCDEFGH", 6, "ABCDE"}, {"AB", 6, "AB   "}, {"", 3, "  "}, {"AB", 1, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    u4ncpy1(buffer, c.source, c.size);
    EXPECT_STREQ(buffer, c.result);
    EXPECT_EQ(buffer[c.size], '#') << "wrote past the size";
  }
}

// The copy is bounded by the destination's current strlen: "xxxx" holds 4, so "abcdef" keeps
// "abcd".
TEST(FixedWidth, P0cpyKeepsWithinTheDestinationsText) {
  char destination[8] = "xxxx";
  p0cpy(destination, "abcdef");
  EXPECT_STREQ(destination, "abcd");
  p0cpy(destination, "ab");
  EXPECT_STREQ(destination, "ab");
}

// Arguments are joined up to the nullptr; an empty list yields a single blank. add_str1 may take
// its own destination as the first input.
TEST(FixedWidth, Concatenation) {
  EXPECT_STREQ(add_str("a", "bc", "", "d", nullptr), "abcd");
  EXPECT_STREQ(add_str(nullptr), " ");
  char destination[16] = "old";
  EXPECT_EQ(add_str1(destination, "x", "y", nullptr), destination);
  EXPECT_STREQ(destination, "xy");
  add_str1(destination, destination, "z", nullptr);
  EXPECT_STREQ(destination, "xyz");
  EXPECT_STREQ(add_str1(nullptr, "x", nullptr), " ");
}

TEST(FixedWidth, TurTabCharReplacesLineDrawingBytes) {
  // Bytes 0x01-0x06, 0x0E, 0x0F and 0x14 become '+', 0x13 becomes '|' and 0x15 becomes '-'; '|'
  // and 0x07 pass through.
  char text[] = "\x01\x02\x03\x04\x05\x06\x0E\x0F\x14|\x13|\x15|\x07";
  turTabChar(text);
  EXPECT_STREQ(text, "+++++++++|||-|\x07");
}

TEST(FixedWidth, CenterStrCentresWithinTheTextsLength) {
  struct Case {
    const char* text;
    const char* centred;
  };
  // The text is centred within the input's own length, with an odd blank going to the right: " ab
  // " has three blanks, so one goes left and two go right.
  const Case cases[] = {
      {"ab    ", "  ab  "}, {"    ab", "  ab  "}, {" ab  ", " ab  "}, {"a b  ", " a b "}, {"   ", "   "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CenterStr centre;
    centre.assign(c.text);
    EXPECT_STREQ(centre.process(), c.centred);
  }
}

TEST(FixedWidth, MixStr00ComposesAndCutsWithoutSplitting) {
  InternalFaultRecorder faults;
  mixStr00 mix;
  // addStr drops trailing blanks ("AB  " adds "AB"), while addSpc keeps them. The composed "ABC
  // D" is padded to 8 and later cut to 4.
  mix.addStr("AB  ");
  mix.addSpc("C  ");
  mix.addStr("D");
  mix.setLen(8);
  mix.process();
  EXPECT_STREQ(mix.getStr(), "ABC  D  ");
  mix.setLen(4);
  mix.process();
  EXPECT_STREQ(mix.getStr(), "ABC ");

  mix.resStr();
  // A cut at 4 would split the pair, so its lead byte becomes a blank. At 5 the pair fits whole.
  mix.addSpc("abc\xA4\xA4");  // 中 on bytes 4 and 5
  mix.setLen(4);
  mix.process();
  EXPECT_STREQ(mix.getStr(), "abc ");
  mix.setLen(5);
  mix.process();
  EXPECT_STREQ(mix.getStr(), "abc\xA4\xA4");
  faults.expectNoFault();
}

}  // namespace
