// twinlist_test.cpp: the pick list window driven by keys and the mouse on
// the offscreen platform: what each way of choosing or leaving returns, and
// the window's width and place.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QCursor>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "backoffice/shell/picklist/twinlist.h"
#include "picklist_fixture.h"

namespace {

using backoffice::picklist::TWINLIST;

class TwinlistTest : public picklisttest::PickListTest {
 protected:
  // Positions the fixture's cursor before the window is built, since the window opens on the
  // caller's record, then shows it so key and mouse events reach the grid.
  std::unique_ptr<TWINLIST> openList(const char* nearCode) {
    drivers.findNearest({nearCode});
    auto list = std::make_unique<TWINLIST>(
        drivers, std::vector<backoffice::picklist::PickListColumn>{{"D_NO", QStringLiteral("編號")},
                                                                   {"D_NAME", QStringLiteral("姓名")}});
    // Every key within the same second unless a case moves the clock.
    list->setClock([this] { return nowMs; });
    list->show();
    return list;
  }
  static QTableView* grid(TWINLIST& list) { return list.findChild<QTableView*>("DBGrid1"); }

 public:
  // Public so the case lambdas, which receive the fixture as TwinlistTest&, can move the clock
  // between keys.
  std::int64_t nowMs = 0;  // the window's clock; the cases move it
};

TEST_F(TwinlistTest, EachWayOfChoosingOrLeavingReturnsWhatTheCallerReads) {
  struct Case {
    const char* name;
    const char* nearCode;  // where the caller positioned the table
    // Plays the user's keys or clicks on the shown window; it gets the fixture too, so a case can
    // advance nowMs.
    std::function<void(TwinlistTest&, TWINLIST&)> user;
    int result;
    QString chosen;  // also the cursor's D_NO afterwards when accepted
  };
  // Builds a user action that types a string into the grid and ends with one key.
  const auto keys = [](const char* typed, Qt::Key end) {
    return [typed, end](TwinlistTest&, TWINLIST& list) {
      QTest::keyClicks(grid(list), QString::fromUtf8(typed));
      QTest::keyClick(grid(list), end);
    };
  };
  // Typed text finds the nearest code at or after it: "9" passes every code, so the last, 500, is
  // chosen; "014" lands on 020, and a backspace leaves "01", which lands on 010.
  const Case cases[] = {
      {"typing then Enter", "0", keys("012", Qt::Key_Return), QDialog::Accepted, "012"},
      {"past the last code, Enter still chooses", "0", keys("9", Qt::Key_Enter), QDialog::Accepted, "500"},
      {"a pause restarts the search", "0",
       [](TwinlistTest& t, TWINLIST& list) {
         QTest::keyClicks(grid(list), "01");
         // A second later by the window's clock, so the next key starts a new search: "5" alone
         // lands on 500, where "015" would have landed on 020.
         t.nowMs += 1000;
         QTest::keyClicks(grid(list), "5");
         QTest::keyClick(grid(list), Qt::Key_Return);
       },
       QDialog::Accepted, "500"},
      {"backspace then Enter", "0", keys("014\b", Qt::Key_Return), QDialog::Accepted, "010"},
      {"arrows move from the caller's place", "012",
       [](TwinlistTest&, TWINLIST& list) {
         // From 012, two rows down and one up leave the cursor on 013.
         QTest::keyClick(grid(list), Qt::Key_Down);
         QTest::keyClick(grid(list), Qt::Key_Down);
         QTest::keyClick(grid(list), Qt::Key_Up);
         QTest::keyClick(grid(list), Qt::Key_Return);
       },
       QDialog::Accepted, "013"},
      {"last then first by the actions", "050",
       [](TwinlistTest&, TWINLIST& list) {
         // btnTAL moves to the last row and btnHED to the first; SpeedButton1 then accepts the row
         // under the cursor, 005.
         list.findChild<QToolButton*>("btnTAL")->click();
         EXPECT_EQ(grid(list)->currentIndex().data().toString(), "500");
         list.findChild<QToolButton*>("btnHED")->click();
         list.findChild<QToolButton*>("SpeedButton1")->click();
       },
       QDialog::Accepted, "005"},
      {"double click on a row", "0",
       [](TwinlistTest&, TWINLIST& list) {
         QTableView* view = grid(list);
         // With the table sought at "0", row 2 of the window is 012; the single click selects it
         // before the double click accepts it.
         const QPoint at = view->visualRect(view->model()->index(2, 1)).center();
         QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
         QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
       },
       QDialog::Accepted, "012"},
      {"Esc cancels", "0", keys("012", Qt::Key_Escape), QDialog::Rejected, ""},
      {"the exit button cancels", "0",
       [](TwinlistTest&, TWINLIST& list) { list.findChild<QToolButton*>("btnEXIT")->click(); }, QDialog::Rejected,
       ""},
      {"the close box cancels", "0", [](TwinlistTest&, TWINLIST& list) { list.close(); }, QDialog::Rejected, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with the clock at zero and a fresh window on the fixture's cursor.
    nowMs = 0;
    auto list = openList(c.nearCode);
    c.user(*this, *list);
    // Choosing and cancelling alike must hide the window.
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(list->result(), c.result);
    EXPECT_EQ(list->chosen(), c.chosen);
    if (c.result == QDialog::Accepted) {
      EXPECT_EQ(drivers.fieldString("D_NO"), c.chosen);
      // One value per column, code then name, read from the chosen record.
      EXPECT_EQ(list->chosenValues(), (QStringList{c.chosen, QStringLiteral("司機") + c.chosen}));
    } else {
      EXPECT_TRUE(list->chosenValues().isEmpty());
    }
  }
}

TEST_F(TwinlistTest, OpensOnTheCallersRecordUnderThePointerAndWideEnoughForItsColumns) {
  // The pointer is placed before opening so that the window's x can be compared with it.
  QCursor::setPos(240, 100);
  auto list = openList("013");
  QTableView* view = grid(*list);
  EXPECT_EQ(view->currentIndex().data().toString(), "013");
  EXPECT_EQ(list->windowTitle(), QStringLiteral("選取視窗"));
  // Never narrower than the button row, which two short columns do not fill.
  EXPECT_EQ(list->width(),
            std::max(50 + view->columnWidth(0) + view->columnWidth(1), list->minimumSizeHint().width()));
  // Widening column 1 past the button row and showing again makes the width follow the columns: 50
  // plus both column widths.
  view->setColumnWidth(1, 300);
  list->hide();
  list->show();
  EXPECT_EQ(list->width(), 50 + view->columnWidth(0) + 300);
  EXPECT_EQ(list->x(), QCursor::pos().x());
  // The grid shows a page of rows, not the table.
  EXPECT_LE(list->model().rowCount(), list->model().windowRows());
}

}  // namespace
