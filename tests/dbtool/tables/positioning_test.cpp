// positioning_test.cpp: top1/bottom1/skip1 step over deleted records in
// record order and in tag order; seek1's prefix rules; rel_skip2.
#include "dbtool/library_fixture.h"

namespace {

using dbtooltest::keyOf;
using dbtooltest::LibraryTest;

// Keys in record order; '*' marks deleted records. In key order the table
// reads the same, so both orders give the same expectations.
const std::vector<std::string> kKeys = {"*A", "B", "*C", "*D", "E", "*F"};

// false runs in record order. true opens the DEL index and selects tag K, so every test runs in
// both orders.
class DeletedSkipping : public LibraryTest, public ::testing::WithParamInterface<bool> {
 protected:
  DATA4St* open(const std::vector<std::string>& keys) {
    dbtooltest::makeKeyTable("DEL", keys, {{"K", "K", "", false, false}});
    DATA4St* t = nullptr;
    TAG4St* tag = nullptr;
    EXPECT_EQ(net_use1(&code, &t, &tag, "DEL", ".\\x", 1), 0);
    if (GetParam()) {
      EXPECT_TRUE(t->openIndex("DEL").ok());
      EXPECT_NE(order1(t, "K"), nullptr);
    }
    return t;
  }
};

// The live keys are B (record 2) and E (record 5). top1 skips A, skip1 1 passes C and D to E, and
// 0 stays put. -1 goes back to B, and another -1 passes deleted A to the beginning. bottom1 skips
// F.
TEST_P(DeletedSkipping, TopBottomAndSkipLandOnLiveRecords) {
  DATA4St* t = open(kKeys);
  top1(t, ".\\x", 10);
  EXPECT_EQ(keyOf(t), "B");
  EXPECT_STREQ(cur_file, ".\\x");
  EXPECT_EQ(cur_line, 10u);
  skip1(&code, t, 1, ".\\x", 11);
  EXPECT_EQ(keyOf(t), "E");
  skip1(&code, t, 0, ".\\x", 12);
  EXPECT_EQ(keyOf(t), "E");
  skip1(&code, t, -1, ".\\x", 13);
  EXPECT_EQ(keyOf(t), "B");
  skip1(&code, t, -1, ".\\x", 14);
  EXPECT_TRUE(t->bof());
  bottom1(t, ".\\x", 15);
  EXPECT_EQ(keyOf(t), "E");
  skip1(&code, t, 1, ".\\x", 16);
  EXPECT_TRUE(t->eof());
  go1(t, 3, ".\\x", 17);
  EXPECT_EQ(keyOf(t), "C") << "go1 goes where it is told, deleted or not";
  EXPECT_TRUE(box.shown().empty());
}

// With every record deleted, top1 walks forward to the last record, C, and bottom1 walks back to
// the first, A.
TEST_P(DeletedSkipping, AllDeletedTopEndsOnTheLastRecord) {
  DATA4St* t = open({"*A", "*B", "*C"});
  top1(t, ".\\x", 1);
  EXPECT_EQ(keyOf(t), "C");
  bottom1(t, ".\\x", 2);
  EXPECT_EQ(keyOf(t), "A") << "stops at the beginning";
}

INSTANTIATE_TEST_SUITE_P(RecordAndTagOrder, DeletedSkipping, ::testing::Bool());

// From the cases, seek1 returns 0 when the key is a prefix of the key found, 2 when it stands on
// the following key, and 3 at end of file. A found deleted record is stepped over, and an empty
// key gives A1B because A0 is deleted.
TEST_F(LibraryTest, SeekMatchesTheKeyAsAPrefix) {
  dbtooltest::makeKeyTable("SK", {"*A0", "A1B", "A2", "*A3", "A4"}, {{"K", "K", "", false, false}});
  DATA4St* t = nullptr;
  TAG4St* tag = nullptr;
  ASSERT_EQ(net_use1(&code, &t, &tag, "SK", ".\\x", 1), 0);
  ASSERT_TRUE(t->openIndex("SK").ok());
  order1(t, 1);
  const struct {
    const char* key;
    int result;
    const char* standsOn;
  } cases[] = {
      {"A1", 0, "A1B"},     // prefix of the found key
      {"A1B", 0, "A1B"},
      {"A1C", 2, "A2"},     // positioned after
      {"A3", 2, "A4"},      // found a deleted record: stepped over it to another key
      {"A5", 3, "<eof>"},
      {"", 0, "A1B"},       // empty key: first live record
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(seek1(t, c.key, ".\\chk_add", 48), c.result);
    EXPECT_EQ(keyOf(t), c.standsOn);
    EXPECT_STREQ(debug_info, " ");
  }
  // Where seek1 would stand on the next key, rel_seek1 goes to end of file.
  EXPECT_EQ(rel_seek1(t, "A1C", ".\\x", 2), 2);
  EXPECT_TRUE(t->eof()) << "a relation finds nothing";
  EXPECT_TRUE(box.shown().empty());

  // With no tag selected, seek1 returns kErrSeek and the fault names the caller's file and line.
  order1(t, 0);
  EXPECT_EQ(seek1(t, "A1", ".\\chk_add", 50), engine::kErrSeek);
  EXPECT_TRUE(reportedFault("cur_tag==NULL", ".\\chk_add", 50)) << "reported at the caller's location";
}

// Records are A1, A1, a deleted A1 and A2. rel_skip2 returns 1 while the next live record still
// starts with the prefix. It returns 2 once A2 ends the prefix, leaving end of file, and again 2
// when called at end of file.
TEST_F(LibraryTest, RelSkipStepsThroughOneKeyPrefix) {
  dbtooltest::makeKeyTable("RS", {"A1", "A1", "*A1", "A2"}, {{"K", "K", "", false, false}});
  DATA4St* t = nullptr;
  TAG4St* tag = nullptr;
  ASSERT_EQ(net_use1(&code, &t, &tag, "RS", ".\\x", 1), 0);
  ASSERT_TRUE(t->openIndex("RS").ok());
  order1(t, 1);
  ASSERT_EQ(seek1(t, "A1", ".\\x", 2), 0);
  EXPECT_EQ(t->recordNumber(), 1u);
  EXPECT_EQ(rel_skip2(&code, t, "A1"), 1);
  EXPECT_EQ(t->recordNumber(), 2u);
  EXPECT_EQ(rel_skip2(&code, t, "A1"), 2) << "the deleted A1 is stepped over, A2 ends the prefix";
  EXPECT_TRUE(t->eof());
  EXPECT_EQ(rel_skip2(&code, t, "A1"), 2);

  // With no tag, rel_skip2 returns 2 and reports a fault.
  order1(t, 0);
  EXPECT_EQ(rel_skip2(&code, t, "A1"), 2);
  EXPECT_TRUE(reportedFault("cur_tag==NULL", "..\\p0mov", 223));
}

}  // namespace
