// phone_lookup_test.cpp: the sales order window's look-ups by company phone
// on the offscreen platform, worked key by key as a clerk works them:
// TSAL_MASTC (a customer) and TSAL_MASTB (one of a customer's orders).
// The customers' phones are chosen so that a search lands on a phone that
// begins with the digits typed, on the next phone when none does, and past
// the last one; customer "0003" (a short number, no orders) is the leading
// part of "00031" (one order), so its order list shows whether the range
// holds one customer's orders exactly.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "backoffice/data/data_fixture.h"
#include "backoffice/data/database.h"
#include "backoffice/sales/lookup/tsal_mastb.h"
#include "backoffice/sales/lookup/tsal_mastc.h"
#include "backoffice/shell/picklist/list_position_bar.h"
#include "support/qt_application.h"

namespace {

using backoffice::data::Database;
using backoffice::forms::CustomerPhoneLookup;
using backoffice::sales::TSAL_MASTB;
using backoffice::sales::TSAL_MASTC;

// Marks a cursor that has run past the last record in the expectations below. The angle brackets
// keep it apart from every customer number the fixture writes, and kOrdersOf maps it to no orders.
const QString kAtEnd = QStringLiteral("<end>");

// Each customer's orders as the list must show them: newest first.
const std::map<QString, QStringList> kOrdersOf = {
    {"00001", {"20240402001", "20240315002", "20240301001"}},
    {"00002", {"20240310001"}},
    {"00003", {"20240312001", "20240311001"}},
    {"00004", {"20240313001"}},
    {"00031", {"20240314001"}},
    {"0003", {}},
    {kAtEnd, {}},
};

// Each test gets a fresh data directory holding VND_MAST and SAH_MAST, filled in the constructor
// before the Database is opened on it.
class PhoneLookupTest : public ::testing::Test {
 protected:
  PhoneLookupTest() : dir({"VND_MAST", "SAH_MAST"}) {
    // The application object must exist before any dialog widget is built.
    testsupport::qtApplication();
    // Number order: 00001 00002 00003 00004 0003 00031.
    // Phone order:  00001 00004 00002 00031 00003 0003.
    customer("00001", "美而美中正店", "0223456789");
    customer("00002", "福利麵包", "0227771111");
    customer("00003", "晨間廚房", "0312345678");
    customer("00004", "早安山丘", "0227000000");
    customer("00031", "晨光早點", "0288888888");
    // As text, "0003" sorts after "00004" and before "00031". Its phone 0500000000 is the highest,
    // so typing "05" lands on it and "06" runs past the end.
    customer("0003", "新開的店", "0500000000");
    // Written oldest first for 00001, out of order for 00003.
    order("20240301001", "20240301", "00001", "1234");
    // The amounts 0, 123456 and -5000 here, and 999 and 1000 below, give the grid test a zero, a
    // six-digit, a negative and both sides of a thousand to format.
    order("20240315002", "20240315", "00001", "0");
    order("20240402001", "20240402", "00001", "123456");
    order("20240310001", "20240310", "00002", "-5000");
    // Has a blank date, which the grid must show as an empty cell; kOrdersOf still lists this
    // order before 20240311001.
    order("20240312001", "", "00003", "999");
    order("20240311001", "20240311", "00003", "1000");
    order("20240313001", "20240313", "00004", "88");
    order("20240314001", "20240314", "00031", "777");
    // Opened last, after every row above has been added to the directory.
    db = std::make_unique<Database>(dir.path());
  }

  void customer(const char* number, const char* name, const char* phone) {
    // The names are narrow UTF-8 literals, so they are converted explicitly into QString.
    dir.add("VND_MAST", {{"V_NO", number}, {"V_NAME", QString::fromUtf8(name)}, {"V_OTEL", phone}});
  }
  void order(const char* number, const char* date, const char* customer, const char* amount) {
    dir.add("SAH_MAST", {{"SAL_NO", number}, {"S_DATE", date}, {"V_NO", customer}, {"E_TOT_SUM", amount}});
  }

  template <class Dialog>
  std::unique_ptr<Dialog> open() {
    // Built over the fixture's database, then shown and made active. EXPECT is used rather than
    // ASSERT because gtest's ASSERT macros only work in functions returning void; a window that
    // never activates is reported and the test goes on with it.
    auto dialog = std::make_unique<Dialog>(*db);
    dialog->show();
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    return dialog;
  }

  datatest::DataDir dir;
  std::unique_ptr<Database> db;
};

// The widget holding keyboard focus application-wide, or null when none has it.
QWidget* focus() { return QApplication::focusWidget(); }

// A double click as the platform delivers it: a click, then the second press.
void doubleClickRow(QTableView* grid, int row) {
  // The centre of the row's first cell, in viewport coordinates, which is where both mouse helpers
  // below deliver their events.
  const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// The customer under the cursor, or kAtEnd.
QString customerOf(CustomerPhoneLookup& dialog) {
  // eof() is tested first, so fieldString is only read while a record is under the cursor.
  return dialog.cursor().eof() ? kAtEnd : dialog.cursor().fieldString("V_NO");
}

// The texts of one column of a grid, top to bottom.
QStringList column(const QTableView* grid, int c) {
  QStringList out;
  // Reads every model row as display text, not only the rows scrolled into view.
  for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, c).data().toString();
  return out;
}

// The selected row shows the cursor's record; nothing is selected at the end.
void expectSelectionFollows(const QTableView* grid, const QString& shownNumber, int numberColumn) {
  // Gives the number-column index of each fully selected row, so data() yields that record's
  // number.
  const QModelIndexList rows = grid->selectionModel()->selectedRows(numberColumn);
  if (shownNumber == kAtEnd) {
    EXPECT_TRUE(rows.isEmpty());
    return;
  }
  // ASSERT so that front() below is never read on an empty list.
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.front().data().toString(), shownNumber);
}

void expectOrdersOf(TSAL_MASTB& dialog, const QString& customer) {
  // kOrdersOf.at throws for a customer missing from the map, so every expected customer needs an
  // entry; the streamed number labels a failure.
  EXPECT_EQ(column(dialog.orderGrid(), 0), kOrdersOf.at(customer)) << customer.toStdString();
  const QStringList& orders = kOrdersOf.at(customer);
  // The newest order, in the first row, must be selected; a customer with no orders must leave
  // nothing selected.
  expectSelectionFollows(dialog.orderGrid(), orders.isEmpty() ? kAtEnd : orders.front(), 0);
}

// Typing a phone key by key: after each key the customer whose phone begins
// with the text, else the next phone in order, else the end; Backspace widens.
template <class Dialog>
void typePhoneKeyByKey(std::unique_ptr<Dialog> dialog) {
  struct Step {
    Qt::Key key;
    QString text;  // Edit1 afterwards
    QString customer;
  };
  // Traced in phone order: "0227" matches 0227000000 (00004) and 0227771111 (00002) and takes the
  // first. "022779" matches none and lands on the next phone, 0288888888 (00031). "06" sorts after
  // 0500000000 and so ends past the last phone.
  const std::vector<Step> steps = {
      {Qt::Key_0, "0", "00001"},        {Qt::Key_2, "02", "00001"},        {Qt::Key_2, "022", "00001"},
      {Qt::Key_7, "0227", "00004"},     {Qt::Key_7, "02277", "00002"},     {Qt::Key_9, "022779", "00031"},
      {Qt::Key_Backspace, "02277", "00002"}, {Qt::Key_1, "022771", "00002"},  // 0227771111 is next
      {Qt::Key_Backspace, "02277", "00002"}, {Qt::Key_Backspace, "0227", "00004"},
      {Qt::Key_Backspace, "022", "00001"},   {Qt::Key_Backspace, "02", "00001"},
      {Qt::Key_Backspace, "0", "00001"},     {Qt::Key_3, "03", "00003"},
      {Qt::Key_Backspace, "0", "00001"},     {Qt::Key_6, "06", kAtEnd},  // past the last phone
  };
  QLineEdit* edit = dialog->phoneEdit();
  // Keys are sent to the edit directly, but the window must also give the edit focus when it
  // opens.
  ASSERT_EQ(focus(), edit) << "the search box has the keys when the window opens";
  for (const Step& step : steps) {
    QTest::keyClick(edit, step.key);
    SCOPED_TRACE(step.text.toStdString());
    // ASSERT ends the walk on a wrong text, since every later step builds on the text before it.
    ASSERT_EQ(edit->text(), step.text);
    // After any key the customer cursor must be in phone order.
    EXPECT_EQ(dialog->cursor().indexTag(), "VND_OTEL");
    EXPECT_EQ(customerOf(*dialog), step.customer);
    // Column 2 of the customer grid holds the customer number.
    expectSelectionFollows(dialog->grid(), step.customer, 2);
    // if constexpr drops this call when the template is instantiated for TSAL_MASTC, which is
    // never passed to expectOrdersOf.
    if constexpr (std::is_same_v<Dialog, TSAL_MASTB>) expectOrdersOf(*dialog, step.customer);
  }
}

TEST_F(PhoneLookupTest, TypingAPhoneMovesToTheNearestCustomer) {
  // Each dialog is moved into the helper and destroyed when it returns, so the second walk starts
  // on a fresh window with an empty search box.
  typePhoneKeyByKey(open<TSAL_MASTC>());
  typePhoneKeyByKey(open<TSAL_MASTB>());
}

TEST_F(PhoneLookupTest, CustomerLookUpChoosesWithEnterOrADoubleClick) {
  auto dialog = open<TSAL_MASTC>();
  EXPECT_EQ(dialog->objectName(), "SAL_MASTC");
  EXPECT_EQ(dialog->windowTitle(), "公司電話查客戶");
  EXPECT_EQ(dialog->phoneEdit()->text(), "");
  // The lowest phone is 0223456789, so the phone-ordered list opens on 00001.
  EXPECT_EQ(customerOf(*dialog), "00001");  // phone order, first customer

  QTest::keyClicks(dialog->phoneEdit(), "06");
  QTest::keyClick(dialog->phoneEdit(), Qt::Key_Return);
  // "06" leaves the cursor past the last phone, and Return then does not close the window.
  EXPECT_TRUE(dialog->isVisible()) << "no customer under the cursor";

  // Cleared so the digits below are not appended to "06".
  dialog->phoneEdit()->clear();
  QTest::keyClicks(dialog->phoneEdit(), "0312");
  QTest::keyClick(dialog->phoneEdit(), Qt::Key_Return);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // "0312" matches 0312345678, so Return accepts with customer 00003 under the cursor.
  EXPECT_EQ(dialog->cursor().fieldText("V_NO"), "00003");

  // Reassigning destroys the accepted dialog and opens a new one at the top of the list.
  dialog = open<TSAL_MASTC>();
  // Row 1 in phone order is 0227000000, which belongs to customer 00004.
  doubleClickRow(dialog->grid(), 1);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->cursor().fieldText("V_NO"), "00004");

  dialog = open<TSAL_MASTC>();
  QTest::keyClick(dialog->phoneEdit(), Qt::Key_Escape);
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(PhoneLookupTest, OrderLookUpStartsInNumberOrderWithNoOrders) {
  auto dialog = open<TSAL_MASTB>();
  EXPECT_EQ(dialog->objectName(), "SAL_MASTB");
  EXPECT_EQ(dialog->windowTitle(), "公司電話出貨單");
  // Unlike the phone walk, this list opens in number order, where "0003" sorts before "00031".
  EXPECT_EQ(dialog->cursor().indexTag(), "VND_MAST");
  EXPECT_EQ(column(dialog->grid(), 2), (QStringList{"00001", "00002", "00003", "00004", "0003", "00031"}));
  EXPECT_EQ(customerOf(*dialog), "00001");
  // The cursor is on 00001, yet no orders are read until the customers are moved.
  EXPECT_EQ(dialog->orderGrid()->model()->rowCount(), 0);
  EXPECT_TRUE(dialog->orderCursor().isEmpty());
  QTest::keyClick(dialog->phoneEdit(), Qt::Key_Return);
  // With no order to choose, Return keeps the window open.
  EXPECT_TRUE(dialog->isVisible());
}

// Each way a clerk moves the customer list reads that customer's orders at once.
TEST_F(PhoneLookupTest, EveryMoveOfTheCustomersShowsTheirOrdersNewestFirst) {
  struct Move {
    const char* name;
    std::function<void(TSAL_MASTB&)> act;
    QString customer;
  };
  const auto rowCenter = [](TSAL_MASTB& d, int row) {
    return d.grid()->visualRect(d.grid()->model()->index(row, 0)).center();
  };
  // Every move starts on 00001 in number order. Down gives 00002. One wheel notch of three rows
  // from row 0 reaches row 3, which is 00004. The bar's single step adds one row, giving 00002.
  const std::vector<Move> moves = {
      {"Down in the search box", [](TSAL_MASTB& d) { QTest::keyClick(d.phoneEdit(), Qt::Key_Down); }, "00002"},
      {"Down, Down, Up in the customer list",
       [](TSAL_MASTB& d) {
         d.grid()->setFocus();
         for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) QTest::keyClick(d.grid(), key);
       },
       "00002"},
      {"PageDown then PageUp in the search box",
       [](TSAL_MASTB& d) {
         QTest::keyClick(d.phoneEdit(), Qt::Key_Down);
         QTest::keyClick(d.phoneEdit(), Qt::Key_PageDown);  // past the last: no customer
         QTest::keyClick(d.phoneEdit(), Qt::Key_PageUp);
       },
       "00001"},
      {"click on the fourth row",
       [&](TSAL_MASTB& d) { QTest::mouseClick(d.grid()->viewport(), Qt::LeftButton, {}, rowCenter(d, 3)); },
       "00004"},
      {"wheel a notch down (three rows)",
       [&](TSAL_MASTB& d) {
         const QPoint at = rowCenter(d, 0);
         // An angle delta of -120 on y is one notch downward. The pixel delta is empty, there are
         // no buttons, modifiers or scroll phase, and the event is not inverted.
         QWheelEvent wheel(at, d.grid()->viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
         // Delivered synchronously to the viewport, as a wheel turned over the list would be.
         QApplication::sendEvent(d.grid()->viewport(), &wheel);
       },
       "00004"},
      {"the position bar's arrow",
       [](TSAL_MASTB& d) {
         // The bar is looked up among the children of the grid's parent widget.
         auto* bar = d.grid()->parentWidget()->findChild<backoffice::picklist::ListPositionBar*>();
         bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
       },
       "00002"},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    // A fresh dialog for each move, so each one starts on 00001 with no orders read.
    auto dialog = open<TSAL_MASTB>();
    move.act(*dialog);
    EXPECT_EQ(customerOf(*dialog), move.customer);
    expectSelectionFollows(dialog->grid(), move.customer, 2);
    expectOrdersOf(*dialog, move.customer);
  }
}

TEST_F(PhoneLookupTest, CustomerWithoutOrdersKeepsTheWindowOpenAndEnterChoosesTheNewest) {
  auto dialog = open<TSAL_MASTB>();
  auto* ok = dialog->findChild<QPushButton*>("Button1");
  QTest::keyClicks(dialog->phoneEdit(), "05");
  // "05" lands on 0500000000, which belongs to customer 0003.
  ASSERT_EQ(customerOf(*dialog), "0003");
  // A range that matched "0003" as the leading part of a customer number would also pick up
  // 00031's order 20240314001.
  EXPECT_EQ(dialog->orderGrid()->model()->rowCount(), 0) << "not the orders of 00031";
  QTest::keyClick(dialog->phoneEdit(), Qt::Key_Return);
  // Both Return and the button leave the window open without accepting, since there is no order to
  // choose.
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_NE(dialog->result(), QDialog::Accepted);

  // Backspace turns "05" into "0", and typing "3" makes "03", which lands on 0312345678, customer
  // 00003.
  QTest::keyClick(dialog->phoneEdit(), Qt::Key_Backspace);
  QTest::keyClicks(dialog->phoneEdit(), "3");
  ASSERT_EQ(customerOf(*dialog), "00003");
  // The keypad Enter also accepts, leaving the newest of 00003's orders, 20240312001, under the
  // order cursor.
  QTest::keyClick(dialog->phoneEdit(), Qt::Key_Enter);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->orderCursor().fieldText("SAL_NO"), "20240312001");
}

TEST_F(PhoneLookupTest, TabReachesTheOrdersWhereTheArrowsMoveThem) {
  auto dialog = open<TSAL_MASTB>();
  QTest::keyClicks(dialog->phoneEdit(), "0223");
  // Tab is pressed at most six times, so a focus chain that never reaches the order grid still
  // ends the loop and fails the ASSERT below.
  for (int presses = 0; presses < 6 && focus() != dialog->orderGrid(); ++presses)
    QTest::keyClick(focus(), Qt::Key_Tab);
  ASSERT_EQ(focus(), dialog->orderGrid());

  // Starting on row 0 (20240402001): Down goes to row 1, Down to row 2, and Up back to row 1,
  // which is 20240315002. The customer stays 00001 throughout.
  QTest::keyClick(focus(), Qt::Key_Down);
  QTest::keyClick(focus(), Qt::Key_Down);
  QTest::keyClick(focus(), Qt::Key_Up);
  EXPECT_EQ(customerOf(*dialog), "00001");
  EXPECT_EQ(dialog->orderCursor().fieldText("SAL_NO"), "20240315002");
  expectSelectionFollows(dialog->orderGrid(), "20240315002", 0);

  // Row 2 holds the oldest order, 20240301001, and the double click accepts with it.
  doubleClickRow(dialog->orderGrid(), 2);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->orderCursor().fieldText("SAL_NO"), "20240301001");
}

TEST_F(PhoneLookupTest, OrdersShowTheDateWithSlashesAndTheAmountGrouped) {
  struct Case {
    const char* phone;
    std::vector<QStringList> rows;  // 銷售單號, 銷售日期, 本次金額
  };
  // Dates are shown as yyyy/mm/dd, and a blank date stays blank. Amounts are grouped by thousands,
  // 0 stays "0", and the sign is kept on -5,000.
  const std::vector<Case> cases = {
      {"0223",
       {{"20240402001", "2024/04/02", "123,456"},
        {"20240315002", "2024/03/15", "0"},
        {"20240301001", "2024/03/01", "1,234"}}},
      {"02277", {{"20240310001", "2024/03/10", "-5,000"}}},
      {"0312", {{"20240312001", "", "999"}, {"20240311001", "2024/03/11", "1,000"}}},
  };
  auto dialog = open<TSAL_MASTB>();
  // Read once and reused for every case below.
  const QAbstractItemModel* orders = dialog->orderGrid()->model();
  EXPECT_EQ(orders->headerData(1, Qt::Horizontal).toString(), "銷售日期");
  EXPECT_EQ(orders->headerData(2, Qt::Horizontal).toString(), "本次金額");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phone);
    // Cleared so each phone is typed into an empty box.
    dialog->phoneEdit()->clear();
    QTest::keyClicks(dialog->phoneEdit(), c.phone);
    std::vector<QStringList> shown;
    for (int r = 0; r < orders->rowCount(); ++r)
      shown.push_back({orders->index(r, 0).data().toString(), orders->index(r, 1).data().toString(),
                       orders->index(r, 2).data().toString()});
    EXPECT_EQ(shown, c.rows);
  }
}

}  // namespace
