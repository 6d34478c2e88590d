// standing_window_test.cpp: the standing orders window, the generation of a
// day's orders and the order window's copy of the latest order, inside the
// real main window and worked from the keyboard. The data directory is the
// order window's with the standing orders' tables added, and C001's latest
// order is a later one holding a toast line bought at an older price.
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QDateEdit>
#include <QTableView>

#include "backoffice/sales/window/generate_orders_window.h"
#include "backoffice/sales/window/tsth_mast.h"
#include "engine/engine.h"
#include "order_window_fixture.h"
#include "schema/table_schema.h"

namespace ordertest {
namespace {

using backoffice::sales::GenerateOrdersWindow;
using backoffice::sales::TSTH_MAST;
using officetest::press;
using officetest::type;

// Fixture for the standing-order tests, built on the order window fixture. Every test gets empty
// standing-order tables and a C001 order dated 20100202 that is later than the fixture's own
// orders, so Ctrl+K in either window copies from it.
class StandingWindowTest : public OrderWindowTest {
 protected:
  // Creates the standing-order header and line tables from their schema definitions with a
  // separate engine, which is closed again before any window opens them. A failed create is
  // recorded with ADD_FAILURE and the engine's last error message, and setup continues so the
  // later assertions also report.
  StandingWindowTest() {
    engine::Engine e;
    for (std::string_view name : {"STH_MAST", "STL_MAST"}) {
      const schema::TableDefinition* def = schema::findTable(name);
      if (e.create(dir.table(name), def->fields, def->tags) == nullptr) ADD_FAILURE() << e.lastErrorMessage();
    }
    (void)e.closeAll();
    // C001's latest order: a toast line (then 28) and hamburgers.
    dir.add("SAH_MAST", {{"SAL_NO", "20100202008"}, {"S_DATE", "20100202"}, {"V_NO", "C001"}, {"D_NO", "D1"},
                         {"V_SORT", "1"}, {"E_TOT_SUM", "810"}, {"E_MST_SUM", "810"}, {"ACC_OK", "1"}});
    // The toast line: 20 at 28 is 560. Its four split fields hold 5, 3, 10 and 2, which add up to
    // the same 20. The order window test later expects these split fields to come back on copy.
    dir.add("SAL_MAST", {{"SAL_NO", "20100202008"}, {"SEQ_NO", "01"}, {"P_NO", "T1"}, {"S_PRICE", "28"},
                         {"S_AMOUNT", "20"}, {"S_SUM", "560"}, {"P_SORT", "2"}, {"S_S1", "5"}, {"S_S2", "3"},
                         {"S_S3", "10"}, {"S_S4", "2"}});
    // The hamburger line: 10 at 25 is 250. With the toast's 560 this gives the 810 stored in the
    // header's two totals.
    dir.add("SAL_MAST", {{"SAL_NO", "20100202008"}, {"SEQ_NO", "02"}, {"P_NO", "H1"}, {"S_PRICE", "25"},
                         {"S_AMOUNT", "10"}, {"S_SUM", "250"}, {"P_SORT", "1"}});
  }

  // Opens a work window the way the menu does, by triggering the action named "A_" plus the kind.
  // processEvents lets the main window create the sub-window before it is looked up. Returns null
  // when no frame exists for the kind or when its widget is not of type Window.
  template <typename Window>
  Window* openKind(const char* kind) {
    main->findChild<QAction*>(QStringLiteral("A_") + QString::fromLatin1(kind))->trigger();
    QCoreApplication::processEvents();
    QMdiSubWindow* frame = main->workWindow(QString::fromLatin1(kind));
    return frame == nullptr ? nullptr : qobject_cast<Window*>(frame->widget());
  }
  // The window's clock is replaced by one that returns clockMs plus 1000 more on every call, so
  // successive readings always differ and always increase.
  TSTH_MAST* openStanding() {
    auto* window = openKind<TSTH_MAST>("STH_MAST");
    if (window != nullptr) window->setClock([this] { return clockMs += 1000; });
    return window;
  }
  // Returns the text of the newest status line. With no status lines it returns an empty string,
  // so a comparison fails instead of reading past an empty list.
  static QString status(backoffice::forms::TFBaseForm7* window) {
    const auto& lines = window->statusList().lines();
    return lines.empty() ? QString() : lines.back().text;
  }
  // Looks a line edit up by its object name. The result is null when the window has no edit of
  // that name.
  static QLineEdit* edit(QWidget* window, const char* name) {
    return window->findChild<QLineEdit*>(QString::fromLatin1(name));
  }
  // The stored rows of `table` matching every given field.
  std::vector<std::map<std::string, QString>> rowsWith(const char* table, const datatest::Values& match) {
    std::vector<std::map<std::string, QString>> out;
    for (const auto& row : dir.rows(table)) {
      bool all = true;
      // Every field in `match` must be present in each stored row, because `at` throws for a
      // missing field. An empty `match` selects every row. Matching rows keep the order in which
      // they are stored.
      for (const auto& [field, value] : match) all = all && row.at(field) == value;
      if (all) out.push_back(row);
    }
    return out;
  }
  // Writes a standing order straight into both tables, bypassing the window: one header and one
  // line numbered 01. Empty `from` and `to` store a header with no pause.
  void addStanding(const char* customer, const char* day, const char* product, const char* quantity,
                   const char* from = "", const char* to = "") {
    dir.add("STH_MAST", {{"V_NO", customer}, {"W_DAY", day}, {"PAUSE_FR", from}, {"PAUSE_TO", to}});
    dir.add("STL_MAST", {{"V_NO", customer}, {"W_DAY", day}, {"SEQ_NO", "01"}, {"P_NO", product}, {"S_AMOUNT", quantity}});
  }
  // A new standing order's header typed from the customer to the pause's end.
  void typeHeader(const char* customer, const char* day, const char* from = "", const char* to = "") {
    // Ctrl+A puts the window in add state with the focus on the customer edit. Each typed value
    // below is followed by Enter to move on to the next header field.
    press("Ctrl+A");
    type(QString::fromLatin1(customer));
    enter();
    type(QString::fromLatin1(day));
    enter(2);  // the run left blank
    type(QString::fromLatin1(from));
    enter();
    type(QString::fromLatin1(to));
  }
};

// Builds a two-line standing order by keys only, then checks the stored lines and the list entry
// that appears once add state is left.
TEST_F(StandingWindowTest, AStandingOrderIsTypedWithTheKeysAndListedByCustomerAndWeekday) {
  TSTH_MAST* window = openStanding();
  ASSERT_NE(window, nullptr);
  typeHeader("C001", "3");
  EXPECT_EQ(edit(window, "DBEdit1")->text(), QStringLiteral("美而美")) << "the name once the edit is left";
  enter();  // into the lines
  auto* grid = window->detailGrid();
  ASSERT_EQ(QApplication::focusWidget(), grid);
  // Enter from the last header field lands in the grid's product column, which is column 1.
  EXPECT_EQ(grid->currentIndex().column(), 1);
  type(QStringLiteral("T1"));
  enter();
  EXPECT_EQ(grid->currentIndex().column(), 3) << "the name column is passed over";
  type(QStringLiteral("20"));
  enter();  // a breakfast shop's toast: the thick part is next
  EXPECT_EQ(grid->currentIndex().column(), 4);
  type(QStringLiteral("5"));
  enter();
  type(QStringLiteral("3"));
  // After the second split value, two Enters bring the cursor to the next line's product column,
  // where H1 is typed.
  enter(2);
  type(QStringLiteral("H1"));
  enter();
  type(QStringLiteral("12"));
  // The product's name is filled into column 2 from the product code T1.
  EXPECT_EQ(window->detailModel()->index(0, 2).data().toString(), QStringLiteral("白土司"));
  press("Ctrl+W");
  EXPECT_EQ(status(window), QStringLiteral("存檔完成ＯＫ！"));
  // Lines come back in stored order, so the toast line numbered 01 comes first and the hamburger
  // line second.
  const auto lines = rowsWith("STL_MAST", {{"V_NO", "C001"}, {"W_DAY", "3"}});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].at("SEQ_NO"), QStringLiteral("01"));
  EXPECT_EQ(lines[0].at("S_S1"), QStringLiteral("5"));
  EXPECT_EQ(lines[0].at("S_S2"), QStringLiteral("3"));
  EXPECT_EQ(lines[1].at("P_NO"), QStringLiteral("H1"));
  EXPECT_EQ(lines[1].at("S_AMOUNT"), QStringLiteral("12"));
  // The Yes is queued before Ctrl+E so that the question asked on leaving add state is answered.
  questions.answer(true);
  press("Ctrl+E");  // leave add state
  // The list shows the customer in column 0 and the weekday in column 1. Weekday 3 is shown as a
  // character, not as the digit.
  QAbstractItemModel* list = window->list().grid()->model();
  EXPECT_EQ(list->index(0, 0).data().toString() + QLatin1Char(' ') + list->index(0, 1).data().toString(),
            QStringLiteral("C001 三"));
}

// Each header mistake is reported on save, and the window stays in add state. Nothing reaches the
// tables.
TEST_F(StandingWindowTest, HeaderMistakesAreRefusedAndNothingIsStored) {
  addStanding("C002", "1", "H1", "4");
  struct Case {
    const char* day;
    const char* from;
    const char* to;
    const char* said;
  };
  // The cases, in order: weekday 1 duplicates the seeded C002 header; a pause that ends before it
  // starts; a month of 13 with a day of 40; and an end date of only six digits.
  const Case cases[] = {
      {"1", "", "", "資料已存在!"},
      {"2", "20100210", "20100205", "暫停迄不可早於暫停起。"},
      {"2", "20101340", "", "暫停起日期錯誤，請輸入年月日8位數字或留空白。"},
      {"2", "", "201002", "暫停迄日期錯誤，請輸入年月日8位數字或留空白。"},
  };
  TSTH_MAST* window = openStanding();
  ASSERT_NE(window, nullptr);
  // Each case types a complete one-line order so that only the header can cause the refusal. The
  // typed order is then abandoned with a Yes to Ctrl+E's question, so the next case starts from a
  // clean add state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    typeHeader("C002", c.day, c.from, c.to);
    enter();
    type(QStringLiteral("H1"));
    enter();
    type(QStringLiteral("4"));
    press("Ctrl+W");
    EXPECT_TRUE(status(window).contains(QString::fromUtf8(c.said))) << qPrintable(status(window));
    EXPECT_EQ(window->editState(), backoffice::framework::EditState::Add);
    questions.answer(true);  // abandon what was typed
    press("Ctrl+E");
  }
  // Only the seeded header and its line are stored after all four refusals.
  EXPECT_EQ(dir.rows("STH_MAST").size(), 1u);
  EXPECT_EQ(dir.rows("STL_MAST").size(), 1u);

  // Weekday 8 is refused as soon as it is entered: the edit is emptied and the status names the
  // allowed range.
  typeHeader("C002", "8");
  EXPECT_EQ(edit(window, "DBEdit2")->text(), QString()) << "no weekday 8";
  EXPECT_TRUE(status(window).startsWith(QStringLiteral("星期請輸入1到7"))) << qPrintable(status(window));
}

// Ctrl+K needs a customer that has sales orders. From the weekday's edit it fills the lines from
// that customer's newest order and keeps the typed weekday.
TEST_F(StandingWindowTest, CtrlKMakesTheLinesFromTheCustomersLatestOrder) {
  TSTH_MAST* window = openStanding();
  ASSERT_NE(window, nullptr);
  press("Ctrl+A");
  press("Ctrl+K");
  // With no customer typed yet, Ctrl+K only reports a message.
  EXPECT_EQ(status(window), QStringLiteral("請先輸入客戶編號，再由上次訂單建立。"));
  type(QStringLiteral("C002"));
  press("Ctrl+K");
  EXPECT_EQ(status(window), QStringLiteral("客戶 C002 沒有銷售單，無法由上次訂單建立。"));
  // Selecting all the text lets the typed C001 replace C002.
  edit(window, "DBEdit1")->selectAll();
  type(QStringLiteral("C001"));
  enter();
  type(QStringLiteral("5"));
  press("Ctrl+K");  // from the weekday's edit, whose own Ctrl+K would cut the text
  EXPECT_EQ(edit(window, "DBEdit2")->text(), QStringLiteral("5"));
  // The two lines of order 20100202008 are copied in.
  EXPECT_EQ(window->detail()->displayRowCount(), 2);
  press("Ctrl+W");
  EXPECT_EQ(status(window), QStringLiteral("存檔完成ＯＫ！"));
  const auto lines = rowsWith("STL_MAST", {{"V_NO", "C001"}, {"W_DAY", "5"}});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].at("P_NO"), QStringLiteral("T1"));
  EXPECT_EQ(lines[0].at("S_AMOUNT"), QStringLiteral("20"));
  // The split fields and the quantities come over from the copied order unchanged.
  EXPECT_EQ(lines[0].at("S_S4"), QStringLiteral("2"));
  EXPECT_EQ(lines[1].at("P_NO"), QStringLiteral("H1"));
  EXPECT_EQ(lines[1].at("S_AMOUNT"), QStringLiteral("10"));
  // The same command is also reachable from the window's own menu.
  EXPECT_NE(window->ownMenu()->actions().indexOf(window->fillFromOrderAction()), -1);
}

// A pause saved on one weekday's header is written to all of that customer's headers. Saving only
// a day's lines does not spread the pause again.
TEST_F(StandingWindowTest, APauseSavedOnOneDayPausesTheCustomersWholeWeek) {
  addStanding("C001", "1", "H1", "3");
  addStanding("C001", "2", "H1", "3");
  addStanding("C001", "6", "H1", "3");
  addStanding("C002", "2", "H1", "3");
  TSTH_MAST* window = openStanding();
  ASSERT_NE(window, nullptr);
  // The list is ordered by customer and weekday, so the first entry is C001 Monday.
  press("Ctrl+M");  // the first in the list: C001, Monday
  ASSERT_EQ(window->editState(), backoffice::framework::EditState::Modify);
  // The focus is set directly on the pause-start edit, then Enter moves it to the pause end.
  edit(window, "DBEdit4")->setFocus();
  type(QStringLiteral("20100208"));
  enter();
  type(QStringLiteral("20100214"));
  EXPECT_EQ(edit(window, "DBEdit4")->text(), QStringLiteral("2010/02/08")) << "shown as a date once left";
  press("Ctrl+W");
  EXPECT_EQ(status(window), QStringLiteral("存檔完成ＯＫ！"));
  // Days 1, 2 and 6 all get the pause, although only Monday was edited.
  for (const char* day : {"1", "2", "6"}) {
    SCOPED_TRACE(day);
    const auto header = rowsWith("STH_MAST", {{"V_NO", "C001"}, {"W_DAY", day}});
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(header[0].at("PAUSE_FR"), QStringLiteral("20100208"));
    EXPECT_EQ(header[0].at("PAUSE_TO"), QStringLiteral("20100214"));
  }
  EXPECT_EQ(rowsWith("STH_MAST", {{"V_NO", "C002"}})[0].at("PAUSE_FR"), QString()) << "another customer keeps its week";

  // Changing only a day's lines leaves the week's pause alone.
  dir.add("STH_MAST", {{"V_NO", "C001"}, {"W_DAY", "7"}});
  press(Qt::Key_Down);  // C001 Tuesday
  press("Ctrl+M");
  window->detailGrid()->setFocus();
  // The quantity cell of Tuesday's only line is changed, so the header is not touched.
  window->detailGrid()->setCurrentIndex(window->detailModel()->index(0, 3));
  type(QStringLiteral("9"));
  press("Ctrl+W");
  EXPECT_EQ(status(window), QStringLiteral("存檔完成ＯＫ！"));
  // Had saving the lines spread the week's pause, the day-7 header would now carry 20100208.
  EXPECT_EQ(rowsWith("STH_MAST", {{"V_NO", "C001"}, {"W_DAY", "7"}})[0].at("PAUSE_FR"), QString());
}

// Generation for one date makes an order for each due customer and skips paused customers and
// customers that already have an order. It reports one line per customer, then a summary line.
TEST_F(StandingWindowTest, GenerationMakesTheDaysOrdersOnceAndSaysWhatItDidForEachCustomer) {
  // 2010-02-08 is a Monday.
  addStanding("C001", "1", "T1", "20");
  // C002's Monday pause runs from 20100201 to 20100210, which covers 20100208.
  addStanding("C002", "1", "H1", "4", "20100201", "20100210");
  // C002's Tuesday order is not due on a Monday, so it never appears in the results.
  addStanding("C002", "2", "H1", "6");
  auto* window = openKind<GenerateOrdersWindow>("GEN_ORDR");
  ASSERT_NE(window, nullptr);
  // The date picker starts on tomorrow.
  EXPECT_EQ(window->datePicker()->date(), QDate::currentDate().addDays(1));
  window->datePicker()->setDate(QDate(2010, 2, 8));
  window->datePicker()->setFocus();
  press("Ctrl+Return");
  QListWidget* results = window->resultList();
  ASSERT_EQ(results->count(), 3);
  // The new order's number is the date followed by a three-digit count starting at 001.
  EXPECT_TRUE(results->item(0)->text().contains(QStringLiteral("已建立 20100208001"))) << qPrintable(results->item(0)->text());
  EXPECT_TRUE(results->item(1)->text().contains(QStringLiteral("暫停中"))) << qPrintable(results->item(1)->text());
  EXPECT_EQ(results->item(2)->text(), QStringLiteral("建立 1 張，略過 1 位"));
  EXPECT_EQ(stored("SAH_MAST", "SAL_NO", "20100208001", "V_NO"), QStringLiteral("C001"));
  // The price is taken when the order is generated: 20 at T1's current price of 30 gives 600. The
  // quantity comes from the standing order.
  EXPECT_EQ(stored("SAL_MAST", "SAL_NO", "20100208001", "S_SUM"), QStringLiteral("600")) << "today's price";

  // Again, with Enter through the conditions: nothing new.
  window->datePicker()->setFocus();
  // Four Enters walk from the date through the condition fields and start a second run.
  enter(4);
  ASSERT_EQ(results->count(), 3);
  EXPECT_TRUE(results->item(0)->text().contains(QStringLiteral("已有訂單 20100208001")));
  // On the second run both customers are skipped: C001 because it already has an order, C002
  // because it is paused.
  EXPECT_EQ(results->item(2)->text(), QStringLiteral("建立 0 張，略過 2 位"));
  EXPECT_EQ(rowsWith("SAH_MAST", {{"S_DATE", "20100208"}}).size(), 1u);
  // Once the run returns, the window is no longer running and the generate button is enabled
  // again.
  EXPECT_FALSE(window->isRunning());
  EXPECT_TRUE(window->generateButton()->isEnabled());

  // F4 in the driver edit: the drivers' pick list near what was typed; only
  // that driver's customers are taken.
  QTest::keyClicks(window->driverEdit(), QStringLiteral("D2"));
  // Replaces the pick dialog's modal run. The dialog is shown, gets 10 ms, and then receives
  // Return on its focused widget (or on the dialog itself). Its result is returned, so the entry
  // nearest to "D2" is taken.
  window->setDialogRunner([](QDialog& dialog) {
    dialog.show();
    QTest::qWait(10);
    QTest::keyClick(dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog, Qt::Key_Return);
    return dialog.result();
  });
  QTest::keyClick(window->driverEdit(), Qt::Key_F4);
  EXPECT_EQ(window->driverEdit()->text(), QStringLiteral("D2"));
  QTest::keyClick(window->driverEdit(), Qt::Key_Return, Qt::ControlModifier);
  // With the driver filter only one customer is considered: one line for that customer plus the
  // summary.
  ASSERT_EQ(results->count(), 2);
  EXPECT_TRUE(results->item(0)->text().contains(QStringLiteral("暫停中"))) << qPrintable(results->item(0)->text());
}

// Cancel takes effect between two orders, so the order already made stays stored. A second run
// skips that order and makes the rest.
TEST_F(StandingWindowTest, CancelStopsTheGenerationBetweenOrdersAndARerunMakesTheRest) {
  addStanding("C001", "2", "H1", "2");
  addStanding("C002", "2", "H1", "3");
  auto* window = openKind<GenerateOrdersWindow>("GEN_ORDR");
  ASSERT_NE(window, nullptr);
  window->datePicker()->setDate(QDate(2010, 2, 9));
  // The click waits in the event queue; the generation lets it through after its first order.
  QMetaObject::invokeMethod(window->cancelButton(), "click", Qt::QueuedConnection);
  // generate() runs synchronously. The queued click is only delivered when generation processes
  // events after its first order.
  window->generate();
  ASSERT_EQ(window->outcomes().size(), 1u);
  // The summary is the last item, and it counts only the one order made before the cancel.
  EXPECT_EQ(window->resultList()->item(window->resultList()->count() - 1)->text(), QStringLiteral("建立 1 張，略過 0 位"));
  EXPECT_EQ(rowsWith("SAH_MAST", {{"S_DATE", "20100209"}}).size(), 1u);
  window->generate();
  ASSERT_EQ(window->outcomes().size(), 2u);
  // The list is rebuilt for each run. On the second run C001 is skipped because it already has an
  // order and C002 is created, which puts the summary at index 2.
  EXPECT_EQ(window->resultList()->item(2)->text(), QStringLiteral("建立 1 張，略過 1 位"));
  EXPECT_EQ(rowsWith("SAH_MAST", {{"S_DATE", "20100209"}}).size(), 2u);
}

// In the order window, Ctrl+K works only in add state and only once a customer is typed. It copies
// the newest order's lines, repricing each line at the product's current price.
TEST_F(StandingWindowTest, CtrlKInANewOrderTypesTheLatestOrdersLinesAtTodaysPrices) {
  TSAL_MAST* window = open();
  ASSERT_NE(window, nullptr);
  press("Ctrl+K");
  EXPECT_EQ(lastStatus(window), QStringLiteral("新增銷售單時，才能複製上次訂單。"));
  press("Ctrl+A");
  press("Ctrl+K");
  EXPECT_EQ(lastStatus(window), QStringLiteral("請先輸入客戶編號，再複製上次訂單。"));
  // Two Enters move from the first header field to the customer edit, which is DBEdit3.
  enter(2);
  type(QStringLiteral("C002"));
  press("Ctrl+K");
  EXPECT_EQ(lastStatus(window), QStringLiteral("客戶 C002 沒有上次訂單可複製。"));
  edit(window, "DBEdit3")->selectAll();
  type(QStringLiteral("C001"));
  press("Ctrl+K");
  // The message names the copied order and its line count.
  EXPECT_EQ(lastStatus(window), QStringLiteral("已複製上次訂單 20100202008（2 列）。"));
  EXPECT_EQ(edit(window, "DBEdit9")->text(), QStringLiteral("850")) << "20 x 30 + 10 x 25";
  // The No is queued for the print question that the save asks.
  questions.answer(false);  // 是否列印?
  press("Ctrl+W");
  EXPECT_EQ(lastStatus(window), QStringLiteral("存檔完成ＯＫ！"));
  const auto toast = rowsWith("SAL_MAST", {{"SAL_NO", "20100203001"}, {"P_NO", "T1"}});
  ASSERT_EQ(toast.size(), 1u);
  // The stored price is 30, where the copied line had 28.
  EXPECT_EQ(toast[0].at("S_PRICE"), QStringLiteral("30"));
  EXPECT_EQ(toast[0].at("S_S1"), QStringLiteral("5"));
  EXPECT_EQ(toast[0].at("S_S3"), QStringLiteral("10")) << "the plain part split again";
  EXPECT_EQ(toast[0].at("S_S4"), QStringLiteral("2"));
}

}  // namespace
}  // namespace ordertest
