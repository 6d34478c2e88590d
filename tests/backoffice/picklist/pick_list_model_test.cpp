// pick_list_model_test.cpp: the pick list's window of rows: which records it
// holds around the cursor at the top, middle and end of the view, that it
// leaves the cursor where it was, and that it is a well-behaved model.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include "backoffice/shell/picklist/pick_list_model.h"
#include "picklist_fixture.h"

namespace {

using backoffice::picklist::PickListColumn;
using backoffice::picklist::PickListModel;

// Reads column c's display text for each row the model holds, top to bottom, so a whole window can
// be compared as one vector.
std::vector<QString> column(const PickListModel& model, int c) {
  std::vector<QString> out;
  for (int r = 0; r < model.rowCount(); ++r) out.push_back(model.data(model.index(r, c)).toString());
  return out;
}

class PickListModelTest : public picklisttest::PickListTest {
 protected:
  // Built after the fixture's constructor has opened the drivers cursor; the columns D_NO then
  // D_NAME put codes in column 0 and names in column 1.
  PickListModel model{drivers, {{"D_NO", QStringLiteral("編號")}, {"D_NAME", QStringLiteral("姓名")}}};
  // Declared after model, so it checks a finished model; Fatal mode stops the test at the first
  // model rule broken, during reloads too.
  QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(PickListModelTest, HoldsAWindowAroundTheCursor) {
  model.setWindowRows(4);
  struct Case {
    const char* name;
    const char* seek;  // nullptr = last()
    int preferredRow;
    std::vector<QString> rows;
    int currentRow;
  };
  // A seek lands on the first code at or after its text, the preferred row is clamped into the
  // window, and near the end the window fills from above: 100 asked on row 0 has only 500 below
  // it, so the rows are 020 050 100 500 and 100 sits on row 2.
  const Case cases[] = {
      {"top of the view", "0", 2, {"005", "010", "012", "013"}, 0},
      {"middle, kept on its row", "02", 2, {"012", "013", "020", "050"}, 2},
      {"row past the window is clamped", "013", 9, {"005", "010", "012", "013"}, 3},
      {"near the end fills from above", "100", 0, {"020", "050", "100", "500"}, 2},
      {"at the end", nullptr, 3, {"020", "050", "100", "500"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.seek != nullptr)
      drivers.findNearest({c.seek});
    else
      drivers.last();
    // Taken before reload so the checks below show that reload leaves the cursor's record and end
    // flag as they were.
    const std::uint32_t record = drivers.recordNumber();
    const bool atEnd = drivers.eof();
    model.reload(c.preferredRow);
    EXPECT_EQ(column(model, 0), c.rows);
    EXPECT_EQ(model.currentRow(), c.currentRow);
    EXPECT_EQ(drivers.recordNumber(), record);
    EXPECT_EQ(drivers.eof(), atEnd);
    EXPECT_EQ(model.recordNumberAt(model.currentRow()), record);
  }
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("司機020"));
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("姓名"));

  // A row picked in the window becomes the cursor's record.
  ASSERT_TRUE(model.moveCursorToRow(1));
  // Row 1 of the last window, which starts at 020, is 050.
  EXPECT_EQ(drivers.fieldText("D_NO"), "050");
  EXPECT_EQ(model.currentRow(), 1);
  // The window holds rows 0 to 3, so row 4 is refused.
  EXPECT_FALSE(model.moveCursorToRow(4));
}

TEST_F(PickListModelTest, AShortOrEmptyViewGivesFewerRows) {
  model.setWindowRows(20);
  model.reload(5);
  EXPECT_EQ(model.rowCount(), 8);
  EXPECT_EQ(model.currentRow(), 0);

  // The fixture creates VND_MAST but adds no records, so this cursor opens on an empty table.
  backoffice::data::TableCursor customers(db, "VND_MAST", "VND_MAST");
  customers.open();
  PickListModel empty(customers, {{"V_NO", QStringLiteral("編號")}});
  QAbstractItemModelTester emptyTester(&empty, QAbstractItemModelTester::FailureReportingMode::Fatal);
  empty.reload(0);
  EXPECT_EQ(empty.rowCount(), 0);
  // -1 marks no current row when the window is empty.
  EXPECT_EQ(empty.currentRow(), -1);
}

}  // namespace
