// obj_stru_test.cpp: saving which tables are open, their tags and
// positions, opening more, and putting everything back.
#include "dbtool/library_fixture.h"

namespace {

using dbtooltest::LibraryTest;

// AAA gets tag K and is opened in that order at record 3; BBB has no tags and is left at end of
// file; CCC has a tag named CCC. current and tag are the selection that ObjStru saves and
// restores.
class ObjStruTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    const std::vector<engine::TagSpec> byKey = {{"K", "K", "", false, false}};
    dbtooltest::makeKeyTable("AAA", {"E", "D", "C", "B", "A"}, byKey);
    dbtooltest::makeKeyTable("BBB", {"X"});
    dbtooltest::makeKeyTable("CCC", {"Q", "P"}, {{"CCC", "K", "", false, false}});
    ASSERT_EQ(net_use1(&code, &a, &tag, "AAA", ".\\x", 1), 0);
    ASSERT_TRUE(a->openIndex("AAA").ok());
    aTag = order1(a, 1);
    go1(a, 3, ".\\x", 2);
    ASSERT_EQ(net_use1(&code, &b, &tag, "BBB", ".\\x", 3), 0);
    ASSERT_TRUE(b->goEof().ok());
    current = a;
    tag = aTag;
  }
  DATA4St* a = nullptr;
  DATA4St* b = nullptr;
  TAG4St* aTag = nullptr;
  DATA4St* current = nullptr;
  TAG4St* tag = nullptr;
};

TEST_F(ObjStruTest, OpenNewThenRestorePutsEverythingBack) {
  {
    ObjStru state;
    state.saveData(&code, &current, &tag);
    // openNew opens CCC, makes it current and selects its own tag.
    ASSERT_EQ(state.openNew("ccc"), 0);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->alias(), "CCC");
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->name(), "CCC");
    EXPECT_EQ(current->selected(), tag) << "in the order of its own tag";

    // BBB is already open, so no third open happens: it is only made current, and three tables
    // stay open.
    ASSERT_EQ(state.openNew("BBB"), 0) << "an open table is only made current";
    EXPECT_EQ(current, b);
    EXPECT_EQ(code.engine().openTables().size(), 3u);

    // Order and position changes made after the save, which the destructor must undo.
    a->select(nullptr);
    ASSERT_TRUE(a->go(5).ok());
    ASSERT_TRUE(b->top().ok());
    // closeNew on AAA, a table open at save time, leaves it open and makes it current.
    state.closeNew("AAA");
    EXPECT_EQ(code.engine().openTables().size(), 3u) << "a table open at save time is never closed";
    EXPECT_EQ(current, a);
    // The destructor restores.
  }
  // Leaving the scope closes only CCC, the table openNew opened. AAA gets back tag and record 3,
  // and BBB is at end of file again.
  EXPECT_EQ(code.engine().openTables().size(), 2u) << "CCC closed";
  EXPECT_EQ(a->selected(), aTag);
  EXPECT_EQ(a->recordNumber(), 3u);
  EXPECT_TRUE(b->eof());
  EXPECT_EQ(current, a);
  EXPECT_EQ(tag, aTag);
  EXPECT_TRUE(box.shown().empty());
}

// CCC starts with 2 records. After record 2 is deleted and packed, only 1 is left, so
// restoreData(1) cannot go to the saved record 2. The table stays at record 1 and the saved state
// is dropped.
TEST_F(ObjStruTest, PositionBeyondTheRecordsLeavesTheTableWhereItStands) {
  DATA4St* excl = nullptr;
  ASSERT_EQ(d0use_excl(&code, &excl, "CCC"), 0);
  ASSERT_TRUE(excl->go(2).ok());
  ObjStru state;
  state.saveData(&code, &current, &tag);
  excl->markDeleted();
  ASSERT_TRUE(excl->pack().ok());
  ASSERT_TRUE(excl->go(1).ok());
  state.restoreData(1);
  EXPECT_EQ(excl->recordNumber(), 1u);
  EXPECT_FALSE(state.hasSavedState());
}

TEST_F(ObjStruTest, RestoreWithoutPositionsAndMisuse) {
  ObjStru state;
  // resOrder with nothing saved reports a fault.
  state.resOrder();
  EXPECT_TRUE(reportedFault("has_save != 1", "..\\P0objstr", 126));
  dbtool::resetFaultCount();

  state.saveData(&code, &current, &tag);
  a->select(nullptr);
  state.resOrder();
  EXPECT_EQ(a->selected(), aTag);
  a->select(nullptr);
  ASSERT_TRUE(a->go(1).ok());
  // restoreData(0) puts back the order but leaves record positions as they are.
  state.restoreData(0);
  EXPECT_EQ(a->selected(), aTag);
  EXPECT_EQ(a->recordNumber(), 1u) << "positions stay";

  state.saveData(&code, &current, &tag);
  ASSERT_EQ(state.openNew("CCC"), 0);
  // freeOrder closes the table openNew opened and returns current to a; selectCur reselects the
  // saved tag.
  state.freeOrder();
  EXPECT_EQ(code.engine().openTables().size(), 2u);
  EXPECT_EQ(current, a);
  a->select(nullptr);
  state.selectCur();
  EXPECT_EQ(a->selected(), aTag);
}

}  // namespace
