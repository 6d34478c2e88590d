// order_window_test.cpp: the order window inside the real main window,
// worked from the keyboard as a clerk works it.
#include <QApplication>
#include <QTableView>

#include "order_window_fixture.h"

namespace ordertest {

using officetest::press;
using officetest::type;

// Walks one add from the menu to a stored order, checking where each Enter lands. The stored
// number 20100203001 is the fixed today of open() followed by 001.
TEST_F(OrderWindowTest, AnOrderIsTypedThroughHeaderAndLinesWithEnterAndSavedWithCtrlW) {
  TSAL_MAST* window = open();
  ASSERT_NE(window, nullptr);
  press("Ctrl+A");
  EXPECT_EQ(edit(window, "DBEdit1")->text(), QStringLiteral("自動給號"));
  EXPECT_EQ(QApplication::focusWidget(), edit(window, "DBEdit1"));
  enter(2);
  type(QStringLiteral("C001"));
  // 850 is the E_TOT_SUM of C001's seeded order 20100202007. It is carried into the new header as
  // soon as the customer number is typed, before any Enter.
  EXPECT_EQ(window->masterData().fieldByName("E_YET_SUM").asInteger(), 850);
  enter(7);  // breakfast flag, driver, route, carried, run, cash: into the lines
  auto* grid = window->detailGrid();
  ASSERT_EQ(QApplication::focusWidget(), grid) << qPrintable(QApplication::focusWidget()->objectName());
  EXPECT_EQ(grid->currentIndex().column(), 1) << "the product column";
  type(QStringLiteral("H1"));
  enter();
  EXPECT_EQ(grid->currentIndex().column(), 2);
  enter();
  type(QStringLiteral("10"));
  // 10 at H1's price of 25: the line amount of 250 is shown while typing, before Enter leaves the
  // cell.
  EXPECT_EQ(edit(window, "DBEdit9")->text(), QStringLiteral("250")) << "the amount follows the keys";
  enter();  // the next line
  EXPECT_EQ(grid->currentIndex().row(), 1);
  EXPECT_EQ(grid->currentIndex().column(), 1);
  type(QStringLiteral("T1"));
  // Two Right presses from the product column reach the quantity column 3, stepping over column 2
  // instead of confirming it with Enter.
  press(Qt::Key_Right);
  press(Qt::Key_Right);
  type(QStringLiteral("20"));
  EXPECT_EQ(grid->currentIndex().column(), 3);
  enter();  // a toast line of a breakfast shop: the thick part is next
  EXPECT_EQ(grid->currentIndex().column(), 6);
  type(QStringLiteral("5"));
  enter();
  type(QStringLiteral("3"));
  enter(2);  // whole wheat left at 0; a new line starts and stays empty
  EXPECT_EQ(edit(window, "DBEdit10")->text(), QStringLiteral("1,700"));
  questions.answer(false);  // 是否列印? No
  press("Ctrl+W");
  EXPECT_EQ(lastStatus(window), QStringLiteral("存檔完成ＯＫ！"));
  ASSERT_FALSE(questions.asked().empty());
  EXPECT_EQ(QString::fromStdString(questions.asked().back()), QStringLiteral("是否列印?"));
  // These checks read the rows in the data directory rather than the window, so they prove that
  // the save reached the tables.
  EXPECT_EQ(stored("SAH_MAST", "SAL_NO", "20100203001", "E_MST_SUM"), QStringLiteral("1700"));
  EXPECT_EQ(stored("GLO_MAST", "SAL_NO", "20100203001", "S3"), QStringLiteral("12"));
  // The count of 3 is the row seeded in the fixture for 20100202007 plus the two typed lines.
  EXPECT_EQ(dir.rows("SAL_MAST").size(), 3u) << "the empty trailing line is not stored";
  EXPECT_EQ(edit(window, "DBEdit1")->text(), QStringLiteral("自動給號")) << "ready for the next order";
}

}  // namespace ordertest

namespace ordertest {

using officetest::press;
using officetest::type;

TEST_F(OrderWindowTest, ModifyingAPostedLineMovesTheAmountWhileTypingAndTheStockFollows) {
  TSAL_MAST* window = open();
  ASSERT_NE(window, nullptr);
  const QString number = addOrder(window, "C002", "H1", "10");
  // The seeded order is dated 20100202, so the first order of the fixed day 20100203 gets 001.
  ASSERT_EQ(number, QStringLiteral("20100203001"));
  // H1's stock is seeded at 50; minus the 10 sold, that leaves 40.
  EXPECT_EQ(stored("PRD_MAST", "P_NO", "H1", "P_AMOUNT"), QStringLiteral("40"));
  EXPECT_EQ(window->editState(), backoffice::framework::EditState::Browse);
  press("Ctrl+M");
  enter(8);  // date … cash, into the lines
  auto* grid = window->detailGrid();
  ASSERT_EQ(QApplication::focusWidget(), grid);
  press(Qt::Key_Right);
  press(Qt::Key_Right);
  EXPECT_EQ(grid->currentIndex().column(), 3);
  type(QStringLiteral("1"));
  // The first key makes the quantity 1, so 1 × 25 = 25. The second makes it 12, so 12 × 25 = 300:
  // the amount is recomputed on every keystroke.
  EXPECT_EQ(edit(window, "DBEdit9")->text(), QStringLiteral("25"));
  type(QStringLiteral("2"));
  EXPECT_EQ(edit(window, "DBEdit9")->text(), QStringLiteral("300"));
  press("Ctrl+W");
  EXPECT_EQ(window->editState(), backoffice::framework::EditState::Browse);
  EXPECT_EQ(stored("SAL_MAST", "SAL_NO", number, "S_AMOUNT"), QStringLiteral("12"));
  // 38 is 50 less the new 12, so the modify replaces the old 10 instead of adding to it.
  EXPECT_EQ(stored("PRD_MAST", "P_NO", "H1", "P_AMOUNT"), QStringLiteral("38"));
  EXPECT_EQ(stored("GLO_MAST", "SAL_NO", number, "H"), QStringLiteral("12"));
  // The single ask is the one made during addOrder's save, answered No there.
  EXPECT_EQ(timesAsked("是否列印?"), 1) << "no print question after a modify";

  questions.answer(true);  // 確定刪除?
  press("Ctrl+D");
  // Deleting gives the 12 back, so stock returns to the seeded 50, and the order's GLO_MAST and
  // SAL_MAST rows are gone.
  EXPECT_EQ(stored("PRD_MAST", "P_NO", "H1", "P_AMOUNT"), QStringLiteral("50"));
  EXPECT_EQ(stored("GLO_MAST", "SAL_NO", number, "H"), QStringLiteral("<none>"));
  EXPECT_EQ(stored("SAL_MAST", "SAL_NO", number, "S_AMOUNT"), QStringLiteral("<none>"));
}

}  // namespace ordertest

namespace ordertest {

TEST_F(OrderWindowTest, ThePrintQuestionFollowsAStoredAddAndThePrinterIsAskedOncePerWindow) {
  TSAL_MAST* window = open();
  ASSERT_NE(window, nullptr);
  press("Ctrl+A");
  enter(2);
  type(QStringLiteral("C001"));
  enter(7);
  type(QStringLiteral("H1"));
  enter(2);
  type(QStringLiteral("4"));
  questions.answer(true);  // 是否列印? Yes
  press("Ctrl+W");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].printer, QStringLiteral("前台印表機"));
  // The chooser ran for this first print and answered 前台印表機.
  EXPECT_EQ(printerDialogs, 1);
  // A refused add (a toast split past its quantity) stores nothing and asks nothing.
  const std::size_t asked = questions.asked().size();
  // After a stored add the window stays in add state, so Enter walks straight into a new order's
  // header.
  enter(2);
  type(QStringLiteral("C001"));
  enter(7);
  type(QStringLiteral("T1"));
  enter(2);
  type(QStringLiteral("5"));
  enter();
  // A split of 6 out of a quantity of 5 makes the save be refused.
  type(QStringLiteral("6"));
  press("Ctrl+W");
  EXPECT_EQ(lastStatus(window), QStringLiteral("土司處理數量，有誤。"));
  EXPECT_EQ(questions.asked().size(), asked) << "no print question without a stored order";
  // The 2 rows are the seeded order and the one stored above; the refused order adds none.
  EXPECT_EQ(dir.rows("SAH_MAST").size(), 2u);
  // The print action in browse prints the order in the list, without asking the printer again.
  questions.answer(true);  // abandon the refused order
  press("Ctrl+E");
  press("Ctrl+P");
  ASSERT_EQ(printed.size(), 2u);
  // Still 1: the printer chosen for the first print is reused by this window without asking.
  EXPECT_EQ(printerDialogs, 1);
  EXPECT_EQ(lastStatus(window), QStringLiteral("銷售單 20100203001 已列印。"));
}

TEST_F(OrderWindowTest, RefusedInputIsExplainedOnTheStatusLine) {
  TSAL_MAST* window = open();
  ASSERT_NE(window, nullptr);
  press("Ctrl+A");
  enter(2);
  type(QStringLiteral("C001"));
  enter(7);
  type(QStringLiteral("T1"));
  enter(2);
  type(QStringLiteral("20"));
  enter();
  type(QStringLiteral("15"));
  // 15 goes into the thick part; enter(2) passes the next part untouched and lands on whole wheat.
  enter(2);
  type(QStringLiteral("9"));  // whole wheat 9: 15 + 9 > 20
  enter();
  EXPECT_EQ(lastStatus(window), QStringLiteral("土司處理數量，有誤。"));
  EXPECT_EQ(window->detailGrid()->currentIndex().row(), 0) << "the line stays";
  // The cash flag takes blank or 1.
  QLineEdit* cash = edit(window, "DBEdit11");
  cash->setFocus();
  QCoreApplication::processEvents();
  // Focus alone puts the hint on the status line, before any key is typed.
  EXPECT_EQ(lastStatus(window), QStringLiteral("1或空白"));
  type(QStringLiteral("2"));
  EXPECT_EQ(lastStatus(window), QStringLiteral("請輸入空白或1"));
  // The refused key leaves the flag blank rather than holding the 2.
  EXPECT_EQ(cash->text(), QString());
}

TEST_F(OrderWindowTest, InquiryAndTheLookUpByPhoneFindStoredOrders) {
  TSAL_MAST* window = open();
  ASSERT_NE(window, nullptr);
  const QString first = addOrder(window, "C002", "H1", "1");
  const QString second = addOrder(window, "C001", "H1", "2");
  EXPECT_EQ(window->view().fieldString("SAL_NO"), second);
  press("Ctrl+I");
  type(first);
  press("Ctrl+W");
  EXPECT_EQ(window->view().fieldString("SAL_NO"), first);
  // 小吃店 is the name of C002, the customer of the first order.
  EXPECT_EQ(edit(window, "DBEdit3")->text(), QStringLiteral("小吃店"));

  // In inquiry the sale date starts blank: digits typed into its mask keep
  // their places.
  press("Ctrl+I");
  enter();
  ASSERT_EQ(QApplication::focusWidget(), edit(window, "DBEdit2")) << QApplication::focusWidget()->objectName().toStdString();
  type(QStringLiteral("20100203"));
  EXPECT_EQ(window->masterData().fieldByName("S_DATE").asString(), QStringLiteral("20100203"));
  // Only the digits are typed. The slashes come from the edit's mask, while the field keeps
  // 20100203 without them.
  EXPECT_EQ(edit(window, "DBEdit2")->displayText(), QStringLiteral("2010/02/03"));
  questions.answer(true);  // 是否放棄?
  press("Ctrl+E");
  EXPECT_EQ(window->editState(), backoffice::framework::EditState::Browse);

  // In add state, "查詢" on the number edit opens the orders by phone; the
  // order chosen there is shown and the typing is dropped.
  window->setDialogRunner([&](QDialog& dialog) {
    auto* lookup = dynamic_cast<backoffice::sales::TSAL_MASTB*>(&dialog);
    if (lookup == nullptr) return int(QDialog::Rejected);
    QTest::keyClicks(lookup->phoneEdit(), QStringLiteral("0225550001"));
    return lookup->orderCursor().fieldString("SAL_NO") == second ? int(QDialog::Accepted) : int(QDialog::Rejected);
  });
  press("Ctrl+A");
  // The stray x in the number edit is the typing that must be dropped once the chosen order is
  // shown.
  type(QStringLiteral("x"));
  ASSERT_EQ(QApplication::focusWidget(), edit(window, "DBEdit1"));
  // The action is run directly, without a key, to reach the lookup from add state.
  window->runAction(backoffice::framework::FrameworkAction::ElseInquiry);
  EXPECT_EQ(window->editState(), backoffice::framework::EditState::Browse);
  EXPECT_EQ(window->view().fieldString("SAL_NO"), second);
}

TEST_F(OrderWindowTest, ChangingTheCustomerInModifyKeepsTheCarriedBalance) {
  TSAL_MAST* window = open();
  ASSERT_NE(window, nullptr);
  const QString number = addOrder(window, "C001", "H1", "2");  // carries 850
  press("Ctrl+M");
  enter();  // the customer edit
  QLineEdit* customer = edit(window, "DBEdit3");
  ASSERT_EQ(QApplication::focusWidget(), customer);
  customer->selectAll();
  type(QStringLiteral("C002"));
  press("Ctrl+W");
  // E_YET_SUM keeps the 850 carried from C001, while D_NO D2 and the blank V_SORT come from C002's
  // customer row, which sets no V_SORT.
  EXPECT_EQ(stored("SAH_MAST", "SAL_NO", number, "E_YET_SUM"), QStringLiteral("850"));
  EXPECT_EQ(stored("SAH_MAST", "SAL_NO", number, "D_NO"), QStringLiteral("D2"));
  EXPECT_EQ(stored("SAH_MAST", "SAL_NO", number, "V_SORT"), QString());
  EXPECT_EQ(stored("SAL_MAST", "SAL_NO", number, "V_NO"), QStringLiteral("C002")) << "the lines follow the header";
}

}  // namespace ordertest
