// list0_test.cpp: indexed access to a linked list through LIST0's cached
// cursor: every access pattern reaches the right node, from the nearest
// starting point, and a changed list is not read through an old cache.
#include <random>

#include "dbtool/library_fixture.h"

namespace {

using dbtooltest::LibraryTest;

struct Item : LINK4 {
  int value = 0;
};

class List0Test : public LibraryTest {
 protected:
  void fill(int n) {
    items.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      items[static_cast<std::size_t>(i)].value = i;
      list.add(&items[static_cast<std::size_t>(i)]);
    }
  }
  int valueAt(int index) {
    auto* item = static_cast<Item*>(cursor.l0seq(&list, index));
    return item == nullptr ? -1 : item->value;
  }
  std::vector<Item> items;
  List4 list;
  LIST0 cursor;
};

TEST_F(List0Test, AccessPatternsReachTheRightNode) {
  fill(20);
  std::vector<int> pattern;
  for (int i = 0; i < 20; ++i) pattern.push_back(i);
  for (int i = 19; i >= 0; --i) pattern.push_back(i);
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) pattern.push_back(static_cast<int>(random() % 20));
  for (int index : pattern) {
    ASSERT_EQ(valueAt(index), index);
    EXPECT_EQ(static_cast<Item*>(cursor.l0ptr(&list, index))->value, index);
  }
  EXPECT_TRUE(box.shown().empty());
}

TEST_F(List0Test, WalksStartFromTheNearestKnownNode) {
  fill(20);
  const struct {
    int index;
    int walked;
  } steps[] = {
      {18, 1},   // fresh cache at the last node: one back
      {2, 2},    // nearer the first node than the cache (18)
      {4, 2},    // forward from the cache
      {3, 1},    // back from the cache
      {17, 2},   // beyond the middle of cache and end: back from the last node
      {17, 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.index);
    ASSERT_EQ(valueAt(s.index), s.index);
    EXPECT_EQ(cursor.lastWalkLength(), s.walked);
  }
}

TEST_F(List0Test, ChangedListsAndIndexesOutOfRange) {
  fill(1);
  EXPECT_EQ(valueAt(0), 0);
  Item extra;
  extra.value = 99;
  list.add(&extra);
  EXPECT_EQ(valueAt(1), 99) << "a new count refills the cache";
  EXPECT_EQ(valueAt(0), 0);
  EXPECT_EQ(cursor.l0seq(&list, 2), nullptr);
  EXPECT_TRUE(reportedFault("list->n_link <= item", "..\\P0l0seq", 25));
}

}  // namespace
