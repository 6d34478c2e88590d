// buffer_fault_test.cpp: misuse of the static result buffers. An input that
// is the buffer being written, and a result longer than its buffer, are
// reported as internal faults (condition, source name and line as the fault
// report shows them); the call still gives a usable result and never writes
// past the buffer (the AddressSanitizer build checks the latter).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dbtool/legacy_text.h"
#include "internal_fault_recorder.h"

namespace {

using dbtooltest::InternalFaultRecorder;

TEST(BufferFaults, InputThatIsTheResultBufferIsReportedAndStillWorks) {
  InternalFaultRecorder faults;

  space(3);
  EXPECT_STREQ(replicate(string1, 2), "      ");
  faults.expectOneFault("str1==string1", "..\\P0str", 70);

  std::strcpy(string1, "AB");
  const std::string expected = {static_cast<char>(159 - 'A'), static_cast<char>(159 - 'B')};
  EXPECT_EQ(std::string(descend(string1)), expected);
  faults.expectOneFault("str1==string1", "..\\P0str", 134);

  std::strcpy(string1, "1234");
  EXPECT_STREQ(pic_num(string1, -1), "1,234");
  faults.expectOneFault("str1==string1", "..\\P0str", 201);

  std::strcpy(string1, "abcdef");
  EXPECT_STREQ(sub_str(string1, 3, 2), "cd");
  faults.expectOneFault("str1==string1", "..\\P0str", 201);

  std::strcpy(string2, "  xy");
  EXPECT_STREQ(ltrim(string2), "xy");
  faults.expectOneFault("str1==string2", "..\\P0str", 109);
}

TEST(BufferFaults, ConcatenationOver254BytesIsReportedAfterTheCopy) {
  InternalFaultRecorder faults;
  const std::string half(127, 'a');
  EXPECT_EQ(std::strlen(add_str(half.c_str(), half.c_str(), nullptr)), 254u);
  faults.expectNoFault();

  const std::string longer(128, 'b');
  EXPECT_EQ(std::string(add_str(half.c_str(), longer.c_str(), nullptr)), half + longer);
  faults.expectOneFault("strlen(str1) >= 255", "..\\P0str1", 94);

  // Past the 520-byte buffer: cut to 519 bytes, still one report.
  const std::string big(400, 'c');
  EXPECT_EQ(std::strlen(add_str(big.c_str(), big.c_str(), nullptr)), 519u);
  faults.expectOneFault("strlen(str1) >= 255", "..\\P0str1", 94);
}

struct OverlongCase {
  const char* name;
  std::size_t (*call)();  // returns the result's length
  std::size_t keptLength;
  const char* condition;
};

TEST(BufferFaults, OverlongResultsAreCutAtTheBufferAndReported) {
  static const std::string kLong(1000, 'x');
  const OverlongCase cases[] = {
      {"space", [] { return std::strlen(space(1000)); }, 303, "strlen(string1) >= 304"},
      {"replicate", [] { return std::strlen(replicate("ab", 200)); }, 303, "strlen(string1) >= 304"},
      {"descend", [] { return std::strlen(descend(kLong.c_str())); }, 303, "strlen(string1) >= 304"},
      {"sub_str", [] { return std::strlen(sub_str(kLong.c_str(), 1, 500)); }, 303, "strlen(string1) >= 304"},
      {"pic_num", [] { return std::strlen(pic_num(std::string(250, '9').c_str(), -1)); }, 303,
       "strlen(string1) >= 304"},
      {"ltrim", [] { return std::strlen(ltrim(kLong.c_str())); }, 303, "strlen(string2) >= 304"},
      {"to_dup", [] { return std::strlen(to_dup(std::string(200, 'A').c_str())); }, 254, "strlen(dup_str) >= 256"},
      {"to_dup1", [] { return std::strlen(to_dup1(std::string(300, 'A').c_str())); }, 254, "strlen(dup1_str) >= 256"},
      {"get_dbfpath", [] { return std::strlen(get_dbfpath(kLong.c_str())); }, 271, "strlen(path_buf) >= 272"},
      {"CenterStr",
       [] {
         CenterStr centre;
         centre.assign(kLong.c_str());
         return std::strlen(centre.process());
       },
       79, "strlen(str1) >= 80"},
  };
  InternalFaultRecorder faults;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), c.keptLength);
    ASSERT_EQ(faults.conditions().size(), 1u);
    EXPECT_EQ(faults.conditions()[0], c.condition);
    faults.forget();
  }
}

TEST(BufferFaults, FullWidthCutNeverSplitsACharacter) {
  InternalFaultRecorder faults;
  // 400 bytes of forms: a plain cut at 255 bytes would keep half of the
  // 128th form.
  const char* wide = to_dup(std::string(200, 'A').c_str());
  EXPECT_EQ(std::strlen(wide), 254u);
  EXPECT_EQ(chkDBCSstr(wide, 253), 2);
  EXPECT_EQ(faults.conditions().size(), 1u);
  faults.forget();
}

TEST(BufferFaults, OneCallReportsAtMostOnce) {
  // Aliasing and overflow in one call: a second report would end the
  // program, so only the aliasing is reported.
  InternalFaultRecorder faults;
  space(200);
  EXPECT_EQ(std::strlen(replicate(string1, 2)), 303u);
  faults.expectOneFault("str1==string1", "..\\P0str", 70);
}

TEST(BufferFaults, MixStr00HoldsTheWorkTextAndTargetLengthTo80) {
  InternalFaultRecorder faults;
  mixStr00 mix;
  const std::string seventy(70, 'a');
  mix.addSpc(seventy.c_str());
  mix.addSpc("bbbbbbbbbbbbbbbbbbbb");  // 90 bytes composed
  mix.setLen(80);
  mix.process();
  faults.expectOneFault("len1 > 80", "..\\P0mixstr", 15);
  EXPECT_EQ(std::string(mix.getStr()), seventy + std::string(10, 'b'));

  mix.resStr();
  mix.addSpc("abc");
  mix.setLen(120);
  mix.process();
  faults.expectOneFault("len > 80", "..\\P0mixstr", 20);
  EXPECT_EQ(std::string(mix.getStr()), "abc" + std::string(77, ' '));
}

}  // namespace
