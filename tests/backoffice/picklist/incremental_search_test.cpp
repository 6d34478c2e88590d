// incremental_search_test.cpp: the pick list's search as keys arrive: the
// one-second pause rule, narrowing, backspace, a key past the last code, a
// character the code page cannot hold, and code-page order on the tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backoffice/shell/picklist/incremental_search.h"
#include "picklist_fixture.h"

namespace {

using backoffice::picklist::IncrementalSearch;
using Outcome = IncrementalSearch::Outcome;

struct Key {
  QString typed;  // "\b" = backspace
  std::int64_t atMs;
};

struct SearchCase {
  const char* name;
  std::vector<Key> keys;
  const char* landsOn;  // D_NO of the cursor's record afterwards
  QString searchText;
  Outcome lastOutcome;
};

class IncrementalSearchTest : public picklisttest::PickListTest {};

TEST_F(IncrementalSearchTest, TypedKeysMoveTheCursorToTheNearestCode) {
  const SearchCase cases[] = {
      {"quick keys append", {{"0", 0}, {"1", 100}, {"2", 200}}, "012", "012", Outcome::Positioned},
      // Exactly one second is a pause: the 5 starts a new search.
      {"a pause starts afresh", {{"0", 0}, {"1", 100}, {"2", 200}, {"5", 1200}}, "500", "5", Outcome::Positioned},
      {"just under a second appends", {{"0", 0}, {"1", 999}}, "010", "01", Outcome::Positioned},
      {"between two codes: the next", {{"0", 0}, {"1", 10}, {"4", 20}}, "020", "014", Outcome::Positioned},
      {"past the last code: at the end", {{"9", 0}}, "500", "9", Outcome::AtEnd},
      {"backspace widens the search", {{"0", 0}, {"1", 10}, {"4", 20}, {"\b", 30}}, "010", "01", Outcome::Positioned},
      {"backspace to nothing stays", {{"0", 0}, {"5", 10}, {"\b", 20}, {"\b", 30}}, "005", "", Outcome::Unchanged},
      {"a character outside Big5 is not taken", {{"0", 0}, {"5", 10}, {"们", 20}}, "050", "05",
       Outcome::NotInCodePage},
      {"control characters are ignored", {{"1", 0}, {"\r", 10}}, "100", "1", Outcome::Unchanged},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    drivers.first();
    IncrementalSearch search(drivers);
    Outcome outcome = Outcome::Unchanged;
    for (const Key& key : c.keys)
      outcome = key.typed == "\b" ? search.eraseCharacter(key.atMs) : search.typeText(key.typed, key.atMs);
    EXPECT_EQ(outcome, c.lastOutcome);
    EXPECT_EQ(drivers.fieldText("D_NO"), c.landsOn);
    EXPECT_EQ(search.searchText(), c.searchText);
    EXPECT_EQ(drivers.eof(), c.lastOutcome == Outcome::AtEnd);
  }
}

TEST_F(IncrementalSearchTest, SearchesInTheTagsCodePageOrderOnAnyTag) {
  dir.add("VND_MAST", {{"V_NO", "A01"}, {"V_OTEL", "0223"}});
  dir.add("VND_MAST", {{"V_NO", "甲01"}, {"V_OTEL", "0211"}});
  dir.add("VND_MAST", {{"V_NO", "乙01"}, {"V_OTEL", "0299"}});
  backoffice::data::TableCursor customers(db, "VND_MAST", "VND_MAST");
  customers.open();
  IncrementalSearch search(customers);

  // Big5 puts 乙 (A441) before 丙 (A4FE) before 甲 (A5D2); Unicode would put 丙 first.
  EXPECT_EQ(search.typeText(QStringLiteral("丙"), 0), Outcome::Positioned);
  EXPECT_EQ(customers.fieldString("V_NO"), QStringLiteral("甲01"));
  EXPECT_EQ(search.typeText(QStringLiteral("乙"), 5000), Outcome::Positioned);
  EXPECT_EQ(customers.fieldString("V_NO"), QStringLiteral("乙01"));

  // The company-phone tag, as the phone look-up orders the customers.
  customers.setIndexTag("VND_OTEL");
  search.reset();
  search.typeText("0", 0);
  search.typeText("2", 10);
  EXPECT_EQ(search.typeText("2", 20), Outcome::Positioned);
  EXPECT_EQ(customers.fieldText("V_OTEL"), "0223");
}

TEST_F(IncrementalSearchTest, AnEmptyTableLeavesTheSearchAtTheEnd) {
  backoffice::data::TableCursor customers(db, "VND_MAST", "VND_MAST");
  customers.open();
  IncrementalSearch search(customers);
  EXPECT_EQ(search.typeText("A", 0), Outcome::AtEnd);
  EXPECT_TRUE(customers.isEmpty());
}

}  // namespace
