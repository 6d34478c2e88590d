// copy_expr_test.cpp: copying records between tables by field name, the
// global expression and one-off evaluation, and relations refreshed by hand.
#include <filesystem>

#include "dbtool/library_fixture.h"

namespace {

using dbtooltest::LibraryTest;
using dbtooltest::trimmed;

// A is 5 wide in SRC but 3 in DST, so copies are cut to "HEL". B is wider in DST. ONLY and X each
// exist in one table only.
TEST_F(LibraryTest, RecordCopiesGoByFieldName) {
  engine::Table* src = code.engine().create("SRC", {{"A", 'C', 5, 0}, {"B", 'N', 4, 0}, {"M", 'M', 4, 0}, {"ONLY", 'C', 2, 0}});
  engine::Table* dst = code.engine().create("DST", {{"B", 'N', 6, 0}, {"A", 'C', 3, 0}, {"M", 'M', 4, 0}, {"X", 'C', 2, 0}});
  ASSERT_NE(src, nullptr);
  ASSERT_NE(dst, nullptr);
  ASSERT_TRUE(src->appendStart().ok());
  src->blank();
  ASSERT_TRUE(src->field("A")->assign("HELLO").ok());
  ASSERT_TRUE(src->field("B")->assignLong(42).ok());
  ASSERT_TRUE(src->field("M")->assign("a long memo text").ok());
  ASSERT_TRUE(src->append().ok());

  // apd_rec2 appends a DST record holding the fields matched by name. Fields DST lacks raise no
  // error code, and the engine's fieldNameErrors switch is on again afterwards.
  apd_rec2(&code, dst, src);
  EXPECT_EQ(code.errorCode(), 0) << "fields the target lacks are no error";
  ASSERT_EQ(dst->recordCount(), 1u);
  ASSERT_TRUE(dst->go(1).ok());
  EXPECT_EQ(dst->field("A")->str(), "HEL");
  EXPECT_EQ(dst->field("B")->asLong(), 42);
  EXPECT_EQ(dst->field("M")->str(), "a long memo text");
  EXPECT_TRUE(code.engine().settings().fieldNameErrors) << "switch restored";

  ASSERT_TRUE(src->field("A")->assign("WORLD").ok());
  ASSERT_TRUE(src->field("B")->assignLong(7).ok());
  // rep_rec2 overwrites the current DST record. The trailing names, ended by nullptr, are fields
  // left out of the copy.
  rep_rec2(&code, dst, src, "B", "M", nullptr);
  EXPECT_EQ(dst->field("A")->str(), "WOR");
  EXPECT_EQ(dst->field("B")->asLong(), 42) << "excluded";
  rep_rec2(&code, dst, src);
  EXPECT_EQ(dst->field("B")->asLong(), 7);

  rep_fid2(dst, src, "ONLY", "X");
  rep_fid2(dst, src, "A", nullptr);
  EXPECT_EQ(dst->field("A")->str(), "WOR");
  // An unknown field name leaves the engine's field-name error code and writes c4err.log in the
  // test directory.
  rep_fid2(dst, src, "NOSUCH", nullptr);
  EXPECT_EQ(code.errorCode(), engine::kErrFieldName) << "reported by the engine";
  EXPECT_TRUE(std::filesystem::exists(dir.file("c4err.log"))) << "the engine's error log named by d0init";
}

TEST_F(LibraryTest, ExpressionsGiveTextAndLongValuesRaiseTheFault) {
  engine::Table* t = code.engine().create("EXP", {{"A", 'C', 60, 0}, {"B", 'C', 30, 0}});
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->appendStart().ok());
  t->blank();
  ASSERT_TRUE(t->field("A")->assign(std::string(60, 'a')).ok());
  ASSERT_TRUE(t->field("B")->assign("bc").ok());
  ASSERT_TRUE(t->append().ok());

  // e0parse2 stores the parsed expression in the global expr, and e0string evaluates it into the
  // global result. B is 30 wide plus one character for "!", so the value is 31 characters: "bc!"
  // and 28 blanks.
  e0parse2(t, "TRIM(B)+\"!\"");
  ASSERT_NE(expr, nullptr);
  // A character expression has a fixed length: TRIM's value is padded back.
  char* value = e0string();
  EXPECT_EQ(std::string(value), std::string("bc!") + std::string(28, ' '));
  EXPECT_EQ(result, value);
  // A failed parse clears expr, and e0string then gives an empty string.
  e0parse2(t, "NOSUCH+1");
  EXPECT_EQ(expr, nullptr);
  EXPECT_STREQ(e0string(), "");

  EXPECT_STREQ(e0eval2(t, "B"), (std::string("bc") + std::string(28, ' ')).c_str());
  EXPECT_TRUE(box.shown().empty());
  // A + B is 60 + 30 = 90 characters, more than the 80-byte buffer holds. The value is cut to 79
  // characters plus terminator, and a fault is reported.
  const std::string cut = e0eval2(t, "A+B");
  EXPECT_EQ(cut.size(), 79u) << "cut to the 80-byte buffer";
  EXPECT_TRUE(reportedFault("lens >= 80", "..\\P0old", 164));
}

// The slave has A, a deleted B, B and X. Master A finds slave record 1. Master B's seek meets
// deleted record 2 and p0relate steps to record 3. Master C matches nothing and leaves a blank
// buffer.
TEST_F(LibraryTest, ManualRelationRefreshFindsOrBlanksTheSlave) {
  dbtooltest::makeKeyTable("MST", {"A", "B", "C"});
  dbtooltest::makeKeyTable("SLV", {"A", "*B", "B", "X"}, {{"K", "K", "", false, false}});
  DATA4St* master = nullptr;
  DATA4St* slave = nullptr;
  TAG4St* tag = nullptr;
  ASSERT_EQ(net_use1(&code, &master, &tag, "MST", ".\\x", 1), 0);
  ASSERT_EQ(net_use1(&code, &slave, &tag, "SLV", ".\\x", 2), 0);
  ASSERT_TRUE(slave->openIndex("SLV").ok());
  TAG4St* slaveTag = order1(slave, 1);
  RELATE4St* relation = nullptr;
  ASSERT_EQ(x0relate(master, "K", slave, slaveTag, 0, &relation), 0);
  ASSERT_NE(relation, nullptr);

  const struct {
    std::uint32_t masterRecord;
    const char* slaveKey;  // "" = blank record
    std::uint32_t slaveRecord;
  } cases[] = {{1, "A", 1}, {2, "B", 3}, {3, "", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.masterRecord);
    ASSERT_TRUE(master->go(c.masterRecord).ok());
    // The slave stands where a seek puts it; p0relate does the rest.
    (void)slave->seek(trimmed(master->field("K")->str()));
    p0relate(relation);
    EXPECT_EQ(trimmed(slave->field("K")->str()), c.slaveKey);
    if (c.slaveRecord != 0) {
      EXPECT_EQ(slave->recordNumber(), c.slaveRecord) << "deleted slave record stepped over";
    } else {
      EXPECT_TRUE(slave->appending()) << "a blank buffer, never written";
    }
  }
  // Still four records, so the blank buffer was never written.
  ASSERT_TRUE(slave->top().ok());
  EXPECT_EQ(slave->recordCount(), 4u);
}

}  // namespace
