// table_cursor_test.cpp: the table component: its view (order, ends, keys,
// ranges ascending and descending, locate, master-detail), its place in the
// view for a scroll bar, bookmarks, edits and what two stations on one file
// see of each other.
#include <gtest/gtest.h>

#include <cmath>

#include "backoffice/data/data_error.h"
#include "backoffice/data/database.h"
#include "backoffice/data/table_cursor.h"
#include "data_fixture.h"

namespace {

using namespace backoffice::data;
using datatest::big5;

std::vector<std::string> walk(TableCursor& cursor, std::string_view field) {
  std::vector<std::string> out;
  if (cursor.isEmpty()) return out;
  cursor.first();
  do {
    out.push_back(cursor.fieldText(field));
  } while (cursor.next());
  return out;
}

class TableCursorTest : public ::testing::Test {
 protected:
  TableCursorTest() : dir({"VND_MAST", "SAH_MAST", "SAL_MAST"}), db(dir.path()) {
    dir.add("VND_MAST", {{"V_NO", "A100"}, {"V_NAME", "晴禾早餐"}, {"V_OTEL", "0223"}});
    dir.add("VND_MAST", {{"V_NO", "B300"}, {"V_NAME", "美而美"}, {"V_OTEL", "0211"}});
    dir.add("VND_MAST", {{"V_NO", "A200"}, {"V_NAME", "麥味登"}, {"V_OTEL", "0299"}});
    dir.add("VND_MAST", {{"V_NO", "B100"}, {"V_NAME", "拉亞"}, {"V_OTEL", "0255"}});
    for (const char* no : {"20100203001", "20100203002", "20100204001"})
      dir.add("SAH_MAST", {{"SAL_NO", no}, {"V_NO", "V1"}});
    dir.add("SAH_MAST", {{"SAL_NO", "20100203003"}, {"V_NO", "V2"}});
    dir.add("SAL_MAST", {{"SAL_NO", "20100203001"}, {"SEQ_NO", "02"}, {"P_NO", "P2"}});
    dir.add("SAL_MAST", {{"SAL_NO", "20100203002"}, {"SEQ_NO", "01"}, {"P_NO", "P9"}});
    dir.add("SAL_MAST", {{"SAL_NO", "20100203001"}, {"SEQ_NO", "01"}, {"P_NO", "P1"}});
  }

  datatest::DataDir dir;
  Database db;
};

TEST_F(TableCursorTest, WalksTheTagWithTheEndsOfTheOriginalComponents) {
  TableCursor customers(db, "VND_MAST", "VND_MAST");
  int scrolls = 0;
  customers.setAfterScroll([&](TableCursor&) { ++scrolls; });
  customers.open();
  EXPECT_EQ(walk(customers, "V_NO"), (std::vector<std::string>{"A100", "A200", "B100", "B300"}));
  // Past the end the cursor stays on the last record with eof set, and back.
  EXPECT_TRUE(customers.eof());
  EXPECT_EQ(customers.fieldText("V_NO"), "B300");
  EXPECT_FALSE(customers.next());
  EXPECT_TRUE(customers.prior());
  EXPECT_FALSE(customers.eof());
  EXPECT_EQ(customers.fieldString("V_NAME"), QStringLiteral("拉亞"));
  customers.first();
  EXPECT_TRUE(customers.bof());
  EXPECT_FALSE(customers.prior());
  EXPECT_EQ(customers.fieldText("V_NO"), "A100");
  scrolls = 0;
  customers.last();
  EXPECT_TRUE(customers.eof());
  EXPECT_FALSE(customers.bof());
  EXPECT_EQ(scrolls, 1);

  // Another order on the same records, and record order without a tag.
  customers.setIndexTag("VND_OTEL");
  EXPECT_EQ(walk(customers, "V_NO"), (std::vector<std::string>{"B300", "A100", "B100", "A200"}));
  customers.setIndexTag("");
  EXPECT_EQ(walk(customers, "V_NO"), (std::vector<std::string>{"A100", "B300", "A200", "B100"}));

  TableCursor empty(db, "GLO_MAST");
  EXPECT_THROW(empty.open(), DataError);  // not made in this directory
  TableCursor noLines(db, "SAL_MAST", "SAL_MAST");
  noLines.open();
  noLines.setRange({"2099"}, {"2099"});
  EXPECT_TRUE(noLines.isEmpty());
  EXPECT_TRUE(noLines.eof() && noLines.bof());
  EXPECT_FALSE(noLines.next());
  EXPECT_EQ(noLines.recordNumber(), 0u);
  EXPECT_THROW(noLines.edit(), DataError);

  // A one-record view walked both ways has both ends reached, and its record.
  customers.setIndexTag("VND_MAST");
  customers.setRange({"A2"}, {"A2"});
  EXPECT_TRUE(customers.bof() && !customers.eof());
  EXPECT_FALSE(customers.next());
  EXPECT_TRUE(customers.bof() && customers.eof() && !customers.isEmpty());
  EXPECT_FALSE(customers.prior());
  EXPECT_TRUE(customers.bof() && customers.eof());
  EXPECT_EQ(customers.fieldText("V_NO"), "A200");
  // A cancelled append goes back to the record and the ends it had.
  customers.append();
  customers.cancel();
  EXPECT_TRUE(customers.bof() && customers.eof() && !customers.isEmpty());
  EXPECT_EQ(customers.fieldText("V_NO"), "A200");
}

TEST_F(TableCursorTest, FindsKeysExactlyOrNearestAndLocatesOnFields) {
  TableCursor customers(db, "VND_MAST", "VND_MAST");
  customers.open();
  customers.findNearest({"B"});
  ASSERT_EQ(customers.fieldText("V_NO"), "B100");
  // A prefix is no exact key; a failed search leaves the cursor where it was.
  EXPECT_FALSE(customers.findKey({"A1"}));
  EXPECT_EQ(customers.fieldText("V_NO"), "B100");
  EXPECT_TRUE(customers.findKey({"A200"}));
  customers.findNearest({"A1"});
  EXPECT_EQ(customers.fieldText("V_NO"), "A100");
  customers.findNearest({"B2"});
  EXPECT_EQ(customers.fieldText("V_NO"), "B300");
  customers.findNearest({"C"});  // beyond the last key: the last record, at the end
  EXPECT_EQ(customers.fieldText("V_NO"), "B300");
  EXPECT_TRUE(customers.eof());

  struct Case {
    std::vector<std::string> fields, values;
    LocateOptions options;
    const char* found;  // nullptr: not found
  } cases[] = {
      {{"V_NAME"}, {big5(QStringLiteral("麥味登"))}, {}, "A200"},              // walks the view
      {{"V_NO"}, {"B100"}, {}, "B100"},                                       // seeks the tag
      {{"V_NO"}, {"b1"}, {true, true}, "B100"},                                // partial, any case
      {{"V_NO"}, {"B1"}, {}, nullptr},
      {{"V_NO", "V_OTEL"}, {"A100", "0223"}, {}, "A100"},
      {{"V_NO", "V_OTEL"}, {"A100", "0299"}, {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values.front());
    customers.findKey({"B300"});
    EXPECT_EQ(customers.locate(c.fields, c.values, c.options), c.found != nullptr);
    EXPECT_EQ(customers.fieldText("V_NO"), c.found != nullptr ? c.found : "B300");
  }
}

TEST_F(TableCursorTest, RangesFollowTheTagOrderAscendingAndDescending) {
  TableCursor customers(db, "VND_MAST", "VND_MAST");
  customers.open();
  customers.setRange({"A"}, {"A"});
  EXPECT_EQ(walk(customers, "V_NO"), (std::vector<std::string>{"A100", "A200"}));
  customers.last();
  EXPECT_EQ(customers.fieldText("V_NO"), "A200");
  EXPECT_FALSE(customers.findKey({"B100"}));  // outside the range
  customers.findNearest({"B"});
  EXPECT_EQ(customers.fieldText("V_NO"), "A200");
  customers.setRange({"A2"}, {"B1"});
  EXPECT_EQ(walk(customers, "V_NO"), (std::vector<std::string>{"A200", "B100"}));
  customers.cancelRange();
  EXPECT_EQ(walk(customers, "V_NO").size(), 4u);

  // SAH_VNOS runs V_NO+SAL_NO from the highest down: a customer's latest order first.
  TableCursor orders(db, "SAH_MAST", "SAH_VNOS");
  orders.open();
  orders.setRange({"V1"}, {"V1"});
  EXPECT_EQ(walk(orders, "SAL_NO"), (std::vector<std::string>{"20100204001", "20100203002", "20100203001"}));
  orders.last();
  EXPECT_EQ(orders.fieldText("SAL_NO"), "20100203001");
  orders.setRange({"V2"}, {"V1"});  // bounds in tag order: V2 comes first
  EXPECT_EQ(walk(orders, "SAL_NO").size(), 4u);
  orders.setRange({"V9"}, {"V9"});
  EXPECT_TRUE(orders.isEmpty());
  orders.cancelRange();
  orders.findNearest({"V1"});
  EXPECT_EQ(orders.fieldText("SAL_NO"), "20100204001");
}

TEST_F(TableCursorTest, DetailFollowsItsMasterAndNewDetailRecordsBelongToIt) {
  TableCursor headers(db, "SAH_MAST", "SAH_MAST");
  TableCursor lines(db, "SAL_MAST", "SAL_MAST");
  lines.setMasterSource(&headers, "SAL_NO");
  headers.open();
  lines.open();
  int lineScrolls = 0;
  lines.setAfterScroll([&](TableCursor&) { ++lineScrolls; });
  EXPECT_EQ(walk(lines, "P_NO"), (std::vector<std::string>{"P1", "P2"}));
  lineScrolls = 0;
  headers.next();
  EXPECT_GE(lineScrolls, 1);
  EXPECT_EQ(walk(lines, "P_NO"), (std::vector<std::string>{"P9"}));
  headers.next();
  EXPECT_TRUE(lines.isEmpty());
  EXPECT_EQ(lines.linkFields(), (std::vector<std::string>{"SAL_NO"}));

  lines.append();
  EXPECT_EQ(lines.fieldText("SAL_NO"), "20100203003");
  lines.setFieldText("SEQ_NO", "01");
  lines.setFieldText("P_NO", "P5");
  lines.post();
  headers.first();
  headers.findKey({"20100203003"});
  EXPECT_EQ(walk(lines, "P_NO"), (std::vector<std::string>{"P5"}));
  headers.append();  // a header being added has no lines yet
  EXPECT_TRUE(lines.isEmpty());
  headers.cancel();
  EXPECT_EQ(walk(lines, "P_NO"), (std::vector<std::string>{"P5"}));
}

// Four customers in one index page: their places are exactly 0, 1/3, 2/3, 1.
TEST_F(TableCursorTest, PositionPlacesTheCursorInTheViewAndStepsOverHiddenRecords) {
  TableCursor customers(db, "VND_MAST", "VND_MAST");
  int scrolls = 0;
  customers.setAfterScroll([&](TableCursor&) { ++scrolls; });
  customers.open();
  std::vector<double> places;
  customers.first();
  do {
    places.push_back(customers.position());
  } while (customers.next());
  ASSERT_EQ(places.size(), 4u);
  for (std::size_t i = 0; i < places.size(); ++i) EXPECT_DOUBLE_EQ(places[i], i / 3.0);

  const struct {
    double fraction;
    const char* lands;
  } kJumps[] = {{0.6, "B100"}, {0.2, "A200"}, {1, "B300"}, {0, "A100"}, {7, "B300"}, {-7, "A100"}};
  for (const auto& jump : kJumps) {
    SCOPED_TRACE(jump.fraction);
    scrolls = 0;
    customers.setPosition(jump.fraction);
    EXPECT_EQ(customers.fieldText("V_NO"), jump.lands);
    EXPECT_EQ(scrolls, 1);
    EXPECT_FALSE(customers.eof() || customers.bof());
  }
  EXPECT_THROW(customers.setPosition(std::nan("")), DataError);

  // Record order: A100 B300 A200 B100. Deleted records keep their share of
  // the scale, and a jump onto one goes on to the next record, else back.
  customers.setIndexTag("");
  ASSERT_TRUE(customers.goToRecord(3));
  customers.deleteRecord();
  customers.setPosition(0.6);
  EXPECT_EQ(customers.fieldText("V_NO"), "B100");
  EXPECT_DOUBLE_EQ(customers.position(), 1);
  customers.deleteRecord();
  for (double fraction : {0.6, 1.0}) {
    SCOPED_TRACE(fraction);
    customers.setPosition(fraction);
    EXPECT_EQ(customers.fieldText("V_NO"), "B300");
    EXPECT_DOUBLE_EQ(customers.position(), 1 / 3.0);
  }

  TableCursor noLines(db, "SAL_MAST", "SAL_MAST");
  noLines.open();
  noLines.setRange({"2099"}, {"2099"});
  scrolls = 0;
  noLines.setAfterScroll([&](TableCursor&) { ++scrolls; });
  EXPECT_EQ(noLines.position(), 0);
  noLines.setPosition(0.5);
  EXPECT_TRUE(noLines.isEmpty());
  EXPECT_EQ(scrolls, 0);
}

// A range or a master link is a part of the tag: its first record is at 0
// and its last at 1, and asking leaves the cursor where it was.
TEST_F(TableCursorTest, PositionMapsRangesAndMasterLinksOntoTheWholeScale) {
  TableCursor customers(db, "VND_MAST", "VND_MAST");
  customers.open();
  customers.setRange({"A"}, {"B1"});  // A100 A200 B100 of the four
  int scrolls = 0;
  customers.setAfterScroll([&](TableCursor&) { ++scrolls; });
  const struct {
    double fraction;
    const char* lands;
    double place;
  } kJumps[] = {{1, "B100", 1}, {0.4, "A200", 0.5}, {0, "A100", 0}, {0.8, "B100", 1}};
  for (const auto& jump : kJumps) {
    SCOPED_TRACE(jump.fraction);
    customers.setPosition(jump.fraction);
    EXPECT_EQ(customers.fieldText("V_NO"), jump.lands);
    scrolls = 0;
    EXPECT_DOUBLE_EQ(customers.position(), jump.place);
    EXPECT_EQ(customers.fieldText("V_NO"), jump.lands);
    EXPECT_EQ(scrolls, 0);
  }
  // Editing: the place last given, without visiting the ends (which would
  // post the edit).
  customers.setPosition(0.5);
  EXPECT_DOUBLE_EQ(customers.position(), 0.5);
  customers.edit();
  customers.setFieldString("V_NAME", QStringLiteral("改名"));
  EXPECT_DOUBLE_EQ(customers.position(), 0.5);
  EXPECT_TRUE(customers.isModified());
  customers.cancel();

  // SAH_VNOS runs from the highest down: V1's latest order is at 0.
  TableCursor orders(db, "SAH_MAST", "SAH_VNOS");
  orders.open();
  orders.setRange({"V1"}, {"V1"});
  orders.setPosition(1);
  EXPECT_EQ(orders.fieldText("SAL_NO"), "20100203001");
  EXPECT_DOUBLE_EQ(orders.position(), 1);
  orders.setPosition(0);
  EXPECT_EQ(orders.fieldText("SAL_NO"), "20100204001");
  EXPECT_DOUBLE_EQ(orders.position(), 0);

  TableCursor headers(db, "SAH_MAST", "SAH_MAST");
  TableCursor lines(db, "SAL_MAST", "SAL_MAST");
  lines.setMasterSource(&headers, "SAL_NO");
  headers.open();
  lines.open();  // order 20100203001: lines 01 and 02 of three
  lines.setPosition(1);
  EXPECT_EQ(lines.fieldText("SEQ_NO"), "02");
  EXPECT_DOUBLE_EQ(lines.position(), 1);
  headers.next();  // one line: it is the first
  EXPECT_DOUBLE_EQ(lines.position(), 0);
}

TEST_F(TableCursorTest, EditsWriteThroughAndRefuseWhatTheFieldCannotHold) {
  TableCursor customers(db, "VND_MAST", "VND_MAST");
  customers.open();
  EXPECT_THROW(customers.setFieldText("V_NAME", "x"), DataError);  // browsing
  customers.append();
  customers.setFieldText("V_NO", "C100");
  customers.setFieldString("V_NAME", QStringLiteral("豆漿大王"));
  customers.post();
  EXPECT_EQ(customers.fieldText("V_NO"), "C100");

  customers.findKey({"A100"});
  customers.edit();
  customers.setFieldString("V_NAME", QStringLiteral("改名"));
  customers.cancel();
  EXPECT_EQ(customers.fieldString("V_NAME"), QStringLiteral("晴禾早餐"));

  struct Case {
    const char* field;
    QString text;
    DataErrorKind kind;
  } refused[] = {
      {"V_NAME", QStringLiteral("這個名字實在是太長了"), DataErrorKind::FieldTooLong},  // 20 bytes into 14
      {"V_NAME", QStringLiteral("门市"), DataErrorKind::NotInCodePage},
  };
  customers.edit();
  for (const auto& c : refused) {
    SCOPED_TRACE(c.field);
    try {
      customers.setFieldString(c.field, c.text);
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      EXPECT_EQ(e.kind(), c.kind);
      EXPECT_EQ(e.fieldName(), c.field);
    }
  }
  customers.setFieldString("V_NAME", QStringLiteral("早安美芝城"));
  customers.post();
  EXPECT_EQ(dir.rows("VND_MAST")[0].at("V_NAME"), QStringLiteral("早安美芝城"));

  TableCursor orders(db, "SAH_MAST", "SAH_MAST");
  orders.open();
  orders.edit();
  try {
    orders.setFieldNumber("E_TOT_SUM", 1234567);
    ADD_FAILURE() << "accepted";
  } catch (const DataError& e) {
    EXPECT_EQ(e.kind(), DataErrorKind::NumberTooWide);
  }
  orders.setFieldText("E_TOT_SUM", " 1050 ");
  EXPECT_DOUBLE_EQ(orders.fieldNumber("E_TOT_SUM"), 1050);
  EXPECT_THROW(orders.setFieldText("E_TOT_SUM", "12x"), DataError);
  orders.post();

  customers.findKey({"A200"});
  customers.deleteRecord();
  EXPECT_EQ(customers.fieldText("V_NO"), "B100");  // on to the next record
  EXPECT_EQ(walk(customers, "V_NO"), (std::vector<std::string>{"A100", "B100", "B300", "C100"}));
  customers.checkInvariants();
}

TEST_F(TableCursorTest, BookmarksTellWhatBecameOfTheirRecord) {
  TableCursor customers(db, "VND_MAST", "VND_MAST");
  customers.open();
  customers.findKey({"B100"});
  const Bookmark b100 = customers.bookmark();
  customers.findKey({"A200"});
  const Bookmark a200 = customers.bookmark();
  customers.first();
  EXPECT_EQ(customers.goToBookmark(b100), BookmarkOutcome::Same);
  EXPECT_EQ(customers.fieldText("V_NO"), "B100");

  {  // another station renumbers B100 and deletes A200
    Database other(dir.path());
    TableCursor theirs(other, "VND_MAST", "VND_MAST");
    theirs.open();
    ASSERT_TRUE(theirs.findKey({"B100"}));
    theirs.edit();
    theirs.setFieldText("V_NO", "B150");
    theirs.post();
    ASSERT_TRUE(theirs.findKey({"A200"}));
    theirs.deleteRecord();
  }
  EXPECT_EQ(customers.goToBookmark(b100), BookmarkOutcome::KeyChanged);
  EXPECT_EQ(customers.fieldText("V_NO"), "B150");
  EXPECT_EQ(customers.goToBookmark(a200), BookmarkOutcome::Deleted);
  EXPECT_TRUE(customers.isCurrentRecordDeleted());
  customers.first();
  EXPECT_EQ(customers.goToBookmark(Bookmark{}), BookmarkOutcome::Missing);
  EXPECT_EQ(customers.goToBookmark(Bookmark{99, {}}), BookmarkOutcome::Missing);
  EXPECT_EQ(customers.fieldText("V_NO"), "A100");
}

TEST_F(TableCursorTest, TwoStationsSeeEachOthersChangesAndNeverOverwriteThem) {
  Database otherDb(dir.path());
  otherDb.engine().settings().lockAttempts = 1;
  db.engine().settings().lockAttempts = 1;
  TableCursor mine(db, "VND_MAST", "VND_MAST");
  TableCursor theirs(otherDb, "VND_MAST", "VND_MAST");
  mine.open();
  theirs.open();

  // A change made at the other station is seen after a reload.
  theirs.edit();
  theirs.setFieldString("V_NAME", QStringLiteral("他站改名"));
  theirs.post();
  EXPECT_EQ(mine.fieldString("V_NAME"), QStringLiteral("晴禾早餐"));
  mine.refresh();
  EXPECT_EQ(mine.fieldString("V_NAME"), QStringLiteral("他站改名"));

  // An edit begun before the other station's change is refused at post.
  mine.edit();
  theirs.refresh();
  theirs.edit();
  theirs.setFieldText("V_OTEL", "0888");
  theirs.post();
  mine.setFieldString("V_NAME", QStringLiteral("我站改名"));
  try {
    mine.post();
    ADD_FAILURE() << "overwrote the other station's change";
  } catch (const DataError& e) {
    EXPECT_EQ(e.kind(), DataErrorKind::RecordChanged);
  }
  EXPECT_EQ(mine.state(), CursorState::Edit);
  EXPECT_EQ(mine.fieldString("V_NAME"), QStringLiteral("我站改名"));  // the typing is kept on screen
  mine.cancel();
  EXPECT_EQ(mine.fieldText("V_OTEL"), "0888");
  EXPECT_EQ(dir.rows("VND_MAST")[0].at("V_NAME"), QStringLiteral("他站改名"));

  // A delete of a record changed since it was read is refused the same way.
  theirs.edit();
  theirs.setFieldText("V_OTEL", "0999");
  theirs.post();
  EXPECT_THROW(mine.deleteRecord(), DataError);
  EXPECT_EQ(mine.fieldText("V_OTEL"), "0999");  // re-read by the refusal

  // An edit that keeps its lock from edit to post keeps the other station out.
  mine.edit(EditLock::FromEditToPost);
  theirs.refresh();
  theirs.edit();
  theirs.setFieldText("V_OTEL", "0123");
  try {
    theirs.post();
    ADD_FAILURE() << "posted under another station's lock";
  } catch (const DataError& e) {
    EXPECT_EQ(e.kind(), DataErrorKind::Locked);
  }
  mine.setFieldText("V_OTEL", "0456");
  mine.post();
  theirs.cancel();
  EXPECT_EQ(theirs.fieldText("V_OTEL"), "0456");
  theirs.edit();
  theirs.setFieldText("V_OTEL", "0123");
  theirs.post();

  // A record deleted elsewhere: its mark is read from the file, and looking
  // at another record's mark keeps the position.
  mine.findKey({"B100"});
  const std::uint32_t b100 = mine.recordNumber();
  theirs.findKey({"B100"});
  theirs.deleteRecord();
  mine.first();
  EXPECT_TRUE(mine.isRecordDeleted(b100));
  EXPECT_EQ(mine.fieldText("V_NO"), "A100");
  EXPECT_FALSE(mine.isCurrentRecordDeleted());
  ASSERT_TRUE(mine.goToRecord(b100));
  EXPECT_TRUE(mine.isCurrentRecordDeleted());
  mine.refresh();  // the deleted record leaves the view: on to the next
  EXPECT_EQ(mine.fieldText("V_NO"), "B300");
}

}  // namespace
