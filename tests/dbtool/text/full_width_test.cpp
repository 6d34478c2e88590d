// full_width_test.cpp: to_dup/to_haf (and the padded to_dup1/to_haf1) in
// both code pages: every printable ASCII character goes to a distinct
// double-byte form and back, the fixed forms of each table, and double-byte
// characters (whose second byte may look like ASCII) passing unchanged.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dbtool/code_page.h"
#include "dbtool/legacy_text.h"
#include "dbtool/text/double_byte.h"
#include "internal_fault_recorder.h"

namespace {

using dbtooltest::InternalFaultRecorder;

class FullWidth : public ::testing::TestWithParam<int> {
 protected:
  InternalFaultRecorder m_faults{GetParam()};
};

TEST_P(FullWidth, EveryPrintableAsciiCharacterRoundTrips) {
  std::set<std::string> forms;
  std::string all;
  for (char c = ' '; c <= '~'; ++c) {
    SCOPED_TRACE(std::string(1, c));
    const char single[2] = {c, '\0'};
    const std::string form = to_dup(single);
    ASSERT_EQ(form.size(), 2u);
    EXPECT_TRUE(dbtool::text::isLeadByte(static_cast<unsigned char>(form[0])));
    EXPECT_STREQ(to_haf(form.c_str()), single);
    forms.insert(form);
    all += c;
  }
  EXPECT_EQ(forms.size(), 95u) << "two characters share a full-width form";
  const std::string wide = to_dup(all.c_str());
  EXPECT_EQ(wide.size(), 190u);
  EXPECT_EQ(std::string(to_haf(wide.c_str())), all);
  m_faults.expectNoFault();
}

TEST_P(FullWidth, DoubleByteCharactersAndOtherBytesPassUnchanged) {
  // 許 in Big5 (B3 5C) ends in "\"; the GBK reading of the same bytes is a
  // character too. Neither byte may be converted.
  const std::string text =
      "\xB3\x5C"
      "a\t";
  const std::string wide = to_dup(text.c_str());
  EXPECT_EQ(wide.substr(0, 2), "\xB3\x5C");
  EXPECT_EQ(wide.back(), '\t');
  EXPECT_EQ(std::string(to_haf(wide.c_str())), text);
  EXPECT_STREQ(to_haf("\xA4\xA4"), "\xA4\xA4");  // not a full-width form
}

TEST_P(FullWidth, PaddedFormsKeepTheInputsLength) {
  const std::string wideAb = to_dup("AB");
  EXPECT_EQ(std::string(to_dup1("AB  ")), wideAb);
  EXPECT_EQ(std::string(to_dup1("ABC ")), wideAb) << "cut to 4 bytes at a character boundary";
  EXPECT_EQ(std::string(to_dup1("ABC  ")), wideAb + " ") << "a half character becomes a blank";
  EXPECT_STREQ(to_haf1((wideAb + "  ").c_str()), "AB    ");
  EXPECT_STREQ(to_dup1(""), "");
}

INSTANTIATE_TEST_SUITE_P(CodePages, FullWidth, ::testing::Values(950, 936),
                         [](const auto& info) { return info.param == 950 ? "Big5" : "Gbk"; });

struct FormCase {
  char ascii;
  const char* form;
};

TEST(FullWidthTables, Big5Forms) {
  InternalFaultRecorder faults(950);
  const FormCase cases[] = {
      {'0', "\xA2\xAF"}, {'9', "\xA2\xB8"},  {'A', "\xA2\xCF"}, {'Z', "\xA2\xE8"}, {'a', "\xA2\xE9"},
      {'v', "\xA2\xFE"}, {'w', "\xA3\x40"},  {'z', "\xA3\x43"}, {' ', "\xA1\x40"}, {'\\', "\xA2\x40"},
      {'"', "\xC8\xD0"}, {'\'', "\xC8\xCF"}, {'^', "\xC6\xD9"}, {'~', "\xA1\xE3"}, {'@', "\xA2\x49"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.ascii));
    const char single[2] = {c.ascii, '\0'};
    EXPECT_STREQ(to_dup(single), c.form);
  }
}

TEST(FullWidthTables, GbkForms) {
  InternalFaultRecorder faults(936);
  const FormCase cases[] = {
      {'0', "\xA3\xB0"}, {'A', "\xA3\xC1"}, {'z', "\xA3\xFA"}, {'!', "\xA3\xA1"}, {' ', "\xA1\xA1"},
      {'$', "\xA1\xE7"}, {'~', "\xA1\xAB"}, {'*', "\xA3\xAA"}, {'.', "\xA3\xAE"}, {'"', "\xA3\xA2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.ascii));
    const char single[2] = {c.ascii, '\0'};
    EXPECT_STREQ(to_dup(single), c.form);
  }
  // The GBK forms read as the full-width characters.
  EXPECT_EQ(dbtool::toUtf8(to_dup("A1 $")), "Ａ１　＄");
}

}  // namespace
